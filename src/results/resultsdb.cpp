/*
 * Gives the archive's path in the data folder and keeps, as function statics, the values the
 * results screens share across screens.
 */
#include "results/resultsdb.h"
#include "shell/datafolder.h"

namespace zvt {

QString ResultsDb::path()
{
    return dataPath(QStringLiteral("races.db"));
}

std::function<qint64()> &archiveWriteErrors()
{
    static std::function<qint64()> count;
    return count;
}

qint64 &chosenRace()
{
    static qint64 id = 0;
    return id;
}

qint64 &pickingSeries()
{
    static qint64 id = 0;
    return id;
}
}
