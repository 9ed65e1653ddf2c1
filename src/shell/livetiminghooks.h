#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace zvt {

// What live timing is doing, for the screens that show it.
struct LiveTimingStatus {
    bool on = false;
    QStringList addresses; // the page's addresses for other devices
    QString error;         // why it is not on though it should be ("" when fine)
};

// Live timing as the screens reach it: set where the program is wired
// together; empty in a program without live timing (screens then show
// nothing of it).
struct LiveTimingHooks {
    std::function<LiveTimingStatus()> status;
    // Starts, restarts or stops it as setup.dat now says.
    std::function<LiveTimingStatus()> applySettings;
};
LiveTimingHooks &liveTimingHooks();

// Whether setup.dat asks for live timing: "0" on, "1" off; not chosen yet,
// on in try-it mode only.
bool liveTimingWanted(const QString &settingValue, bool tryIt);
}
