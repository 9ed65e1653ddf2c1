#pragma once
#include <QString>
#include <QUrl>
#include <functional>

namespace zvt {
// What the online screens ask of the system. Tests replace these.
struct OnlineHooks {
    // Opens an address in the web browser (default: QDesktopServices).
    std::function<bool(const QUrl &)> openUrl;
    // Starts a program file without a shell and without waiting for it.
    std::function<bool(const QString &)> startProgram;
    // Ends the program at once.
    std::function<void()> endProgram;
};
OnlineHooks &onlineHooks();
// Puts the system defaults back (tests).
void resetOnlineHooks();

// Ends the program through the hook; the start-up chain stops once this ran.
void endProgramNow();
bool programEnding();
void clearProgramEnding();

// Hands a banner's link to the web browser when it is an http or https
// address; anything else opens nothing. True when it was handed over.
bool openBannerLink(const QString &link);

// Shows the wait cursor while a download runs.
void installDownloadCursor();
}
