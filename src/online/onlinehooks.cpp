/*
 * Keeps the replaceable system actions of the online screens in one static OnlineHooks object,
 * filled with the desktop defaults on first use, together with a flag that records that the
 * program is ending.
 */
#include "online/onlinehooks.h"
#include "online/bannerrules.h"
#include "online/onlineservice.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

namespace zvt {

namespace {
bool g_ending = false;

OnlineHooks defaults()
{
    OnlineHooks h;
    h.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    h.startProgram = [](const QString &path) {
        // The file itself is the program: no shell, no arguments.
        return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
    };
    h.endProgram = [] { QCoreApplication::exit(0); };
    return h;
}
}

OnlineHooks &onlineHooks()
{
    static OnlineHooks hooks = defaults();
    return hooks;
}

void resetOnlineHooks()
{
    onlineHooks() = defaults();
}

void endProgramNow()
{
    // Set before the hook runs, so code reached while the exit is under way already sees
    // programEnding().
    g_ending = true;
    if (onlineHooks().endProgram)
        onlineHooks().endProgram();
}

bool programEnding()
{
    return g_ending;
}

void clearProgramEnding()
{
    g_ending = false;
}

bool openBannerLink(const QString &link)
{
    if (!isWebLink(link) || !onlineHooks().openUrl)
        return false;
    // Trimmed as in isWebLink, so the address opened is the one that was checked.
    return onlineHooks().openUrl(QUrl(link.trimmed(), QUrl::StrictMode));
}

void installDownloadCursor()
{
    online().downloader().onBusy = [](bool busy) {
        // Outside a GUI application the cursor is left alone; otherwise each busy call pushes a
        // wait cursor and each idle call pops it.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return;
        if (busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    };
}
}
