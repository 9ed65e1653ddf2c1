#include "shell/language.h"
#include "shell/datafolder.h"
#include "shell/fatalerror.h"
#include "shell/holders.h"
#include "shell/textfile.h"

#include <QDir>

namespace zvt {
namespace {
QString languageFileName(int setting)
{
    switch (setting) {
    case 1:
        return QStringLiteral("german.lan");
    case 3:
        return QStringLiteral("spanish.lan");
    default:
        // 2, and whatever a hand-edited settings file may hold.
        return QStringLiteral("english.lan");
    }
}

// The text of one line: the field between the first and the second TAB.
// A line without a TAB still takes its number, with an empty text.
QString textField(const QString &line)
{
    const int first = line.indexOf(QLatin1Char('\t'));
    if (first < 0)
        return QString();
    const int second = line.indexOf(QLatin1Char('\t'), first + 1);
    return second < 0 ? line.mid(first + 1) : line.mid(first + 1, second - first - 1);
}
}

void loadlanguage()
{
    ConfigForm &cf = configform();
    const QString file = languageFileName(cf.setupdata.intValue(11));
    QStringList texts{QStringLiteral("HEADER")};
    cf.langlist = texts;

    const TextReadResult r = readTextLines(dataPath(file));
    // A file without even its header line is as broken as a missing one.
    if (!r.ok || r.lines.isEmpty()) {
        const QString reason = r.ok ? QStringLiteral("The file is empty.") : r.error;
        fatalError(QStringLiteral("ZVT - language file missing"),
                   QStringLiteral("The language file \"%1\" cannot be read from the folder \"%2\".\n%3\n"
                                  "The program cannot run without it and ends now. "
                                  "Reinstall the program to restore the language files.")
                       .arg(file, QDir::toNativeSeparators(dataFolder()), reason));
        return;
    }
    for (int i = 1; i < r.lines.size(); ++i)
        texts.append(textField(r.lines.at(i)));
    cf.langlist = texts;
}

QString langtext(int number, const QString &)
{
    const QStringList &list = configform().langlist;
    if (number < 0 || number >= list.size())
        return QString();
    return list.at(number);
}
}
