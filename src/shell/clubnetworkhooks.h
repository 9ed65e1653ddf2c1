#pragma once
#include <QString>
#include <functional>

namespace zvt {

// The club link as the screens show it.
struct ClubNetworkStatus {
    bool on = false;   // asked for in setup.dat
    bool up = false;   // connected to the broker
    int waiting = 0;   // events kept, not yet confirmed
    QString where;     // the broker, HOST:PORT
    QString problem;   // in plain words; "" while none
};

// The club link as the screens reach it: set where the program is wired
// together; empty in a program without it (the screens then show nothing).
struct ClubNetworkHooks {
    std::function<ClubNetworkStatus()> status;
    // Starts, restarts or stops publishing as setup.dat (and the password
    // kept apart) now say.
    std::function<ClubNetworkStatus()> applySettings;
};
ClubNetworkHooks &clubNetworkHooks();

// The name the club broker's password is kept under (secretstore.h).
inline QString clubPasswordName()
{
    return QStringLiteral("club broker");
}
}
