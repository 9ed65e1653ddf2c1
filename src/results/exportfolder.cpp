/*
 * Decides where exports go: the trimmed folder setting if set, else the data folder's EXPORT.
 * chooseExportFolder asks to confirm that folder; otherwise it calls a replaceable picker and
 * saves the choice when Windows-1252 can hold its name.
 */
#include "results/exportfolder.h"
#include "shell/cp1252.h"
#include "shell/datafolder.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/settings.h"

#include <QDir>
#include <QFileDialog>

namespace zvt {
namespace {
std::function<QString(const QString &)> &picker()
{
    // The default picker opens a folder dialog that starts at the current folder.
    static std::function<QString(const QString &)> p = [](const QString &current) {
        return QFileDialog::getExistingDirectory(nullptr, langtext(119, QStringLiteral("EXPORT")), current);
    };
    return p;
}
}

void setFolderPicker(std::function<QString(const QString &)> p)
{
    picker() = std::move(p);
}

QString exportFolder()
{
    const QString chosen = configform().setupdata[setting::ExportFolder].trimmed();
    return chosen.isEmpty() ? dataPath(QStringLiteral("EXPORT")) : chosen;
}

QString chooseExportFolder()
{
    const QString current = exportFolder();
    // When askchoice returns true, the current folder is used and the picker never opens.
    if (askchoice(langtext(119, QStringLiteral("EXPORT")),
                  langtext(128, QStringLiteral("EXPORT INTO %1?")).arg(QDir::toNativeSeparators(current)),
                  langtext(119, QStringLiteral("EXPORT")), langtext(129, QStringLiteral("OTHER FOLDER"))))
        return current;
    const QString picked = picker()(current);
    // A picker that gives nothing leaves the setting as it was.
    if (picked.isEmpty())
        return QString();
    // setup.dat holds Windows-1252: a name it cannot hold is used this once.
    if (fromCp1252(toCp1252(picked)) == picked) {
        configform().setupdata[setting::ExportFolder] = picked;
        savesettings();
    }
    return picked;
}
}
