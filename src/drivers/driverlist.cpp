#include "drivers/driverlist.h"
#include "drivers/driverrecord.h"
#include "shell/datafolder.h"
#include "shell/holders.h"
#include "shell/textfile.h"

#include <QFileInfo>

namespace zvt {
namespace {
// Set when the file existed but could not be read: saving then would
// replace the user's drivers with the empty list in memory.
bool g_unreadable = false;
}

QString driverListPath()
{
    return dataPath(QStringLiteral("DRIVER.LST"));
}

void loaddriverlist()
{
    QStringList &list = tempform().fahrerlist;
    list.clear();
    g_unreadable = false;
    const QString path = driverListPath();
    if (QFileInfo::exists(path)) {
        const TextReadResult r = readTextLines(path, driverSlotCount);
        if (r.ok) {
            // Only what is kept in memory is cut; the file stays as it is
            // until the user saves the list.
            for (const QString &line : r.lines)
                list.append(capDriverLine(line));
            return;
        }
        g_unreadable = true;
        for (int i = 0; i < driverSlotCount; ++i)
            list.append(QString());
        return;
    }
    for (int i = 0; i < driverSlotCount; ++i)
        list.append(QString());
    writeTextLines(path, list); // a failure here shows again at the next save
}

bool savedriverlist(QString *error)
{
    if (g_unreadable) {
        if (error)
            *error = QStringLiteral("%1 could not be read at start-up and was left unchanged.")
                         .arg(driverListPath());
        return false;
    }
    return writeTextLines(driverListPath(), tempform().fahrerlist, error);
}

QString driverSlot(int slot)
{
    return tempform().fahrerlist.value(slot);
}

void setDriverSlot(int slot, const QString &line)
{
    if (slot < 0 || slot >= driverSlotCount)
        return;
    QStringList &list = tempform().fahrerlist;
    while (list.size() < driverSlotCount)
        list.append(QString());
    list[slot] = line;
}

QString flagsFolder()
{
    return dataPath(QStringLiteral("_FLAGGEN"));
}

QString flagPath(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String("..")) || name.contains(QLatin1Char(':')) || name == QLatin1String("."))
        return QString();
    for (const QChar c : name) {
        if (c.unicode() < 0x20)
            return QString();
    }
    return dataPath(QStringLiteral("_FLAGGEN/") + name);
}

QString existingFlagPath(const QString &name)
{
    const QString path = flagPath(name);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}
}
