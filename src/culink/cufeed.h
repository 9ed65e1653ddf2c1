#pragma once
#include <QtGlobal>
#include <array>
#include <optional>

namespace zvt {

// One lap as the CU reported it, in whole values.
struct CuLap {
    int port = 0;             // CU port index 1..8
    int car = 0;              // 1..8
    qint64 lapMs = 0;         // the lap's time, a pause taken off, capped
    qint64 cuTimerMs = 0;     // the CU's clock when the car crossed the line
    // The CU's clock went back since the car's previous crossing (the CU
    // was restarted): the lap carries the clock's new reading, the time from
    // the restart to the crossing, which is shorter than the lap driven.
    bool afterClockRestart = false;
    bool afterPause = false;  // a pause (the race's or the CU's) was taken off this lap
    // The first lap after the CU was away (silent, or its port lost): the
    // cars may have driven on, and the CU's time is the time driven.
    bool acrossHold = false;
    // The first lap after a resumed race's gap: measured from the crossing
    // stored before the program went, it spans laps nobody counted.
    bool afterResume = false;
};

// What the poller hands the race engine: each port's and car's newest
// untaken lap and its newest fuel level. A newer lap replaces an untaken
// one, as a new reading replaces the old on a display.
class CuFeed {
public:
    void putLap(const CuLap &lap);
    // The untaken lap of a port and car, taken away; empty when none waits.
    std::optional<CuLap> takeLap(int port, int car);
    bool hasLap(int port, int car) const;

    // Fuel 0..15 from the newest status; -1 before any.
    void putFuel(int port, int car, int level);
    int fuel(int port, int car) const;

    // Grows with every change, so a reader can tell at a glance whether
    // anything is new since it last looked.
    quint64 revision() const { return m_revision; }

    void clear();

private:
    static bool valid(int port, int car) { return port >= 1 && port <= 8 && car >= 1 && car <= 8; }
    std::array<std::array<std::optional<CuLap>, 9>, 9> m_laps{};
    std::array<std::array<int, 9>, 9> m_fuel = filledFuel();
    quint64 m_revision = 0;

    static std::array<std::array<int, 9>, 9> filledFuel();
};
}
