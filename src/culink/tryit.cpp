/*
 * Copies the demo driver list from the shipped folder into the data folder, creating that folder
 * first. It does so only in try-it mode, when a shipped folder is known and no list exists yet.
 */
#include "culink/tryit.h"
#include "culink/commapping.h"
#include "shell/datafolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zvt {

bool seedTryItData()
{
    if (!tryItMode())
        return false;
    const QString shipped = shippedDataFolder();
    if (shipped.isEmpty())
        return false;
    const QString target = dataPath(QStringLiteral("DRIVER.LST"));
    if (QFileInfo::exists(target))
        return false;
    QDir().mkpath(dataFolder());
    return QFile::copy(shipped + QStringLiteral("/demo/DRIVER.LST"), target);
}
}
