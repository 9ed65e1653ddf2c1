#pragma once
#include <QVector>
#include <QtGlobal>
#include <array>
#include <optional>

namespace zvt {

// A lap the race director may want to look at. The watch only points at
// it: it never changes a count.
struct LapSuspicion {
    enum class Kind {
        Phantom,  // a lap under half the car's median: likely counted twice
        Missed,   // a lap of about two medians: a crossing likely not seen
        OffTrack, // no crossing for long while the others run
    };
    Kind kind = Kind::Phantom;
    int row = 0;          // board row 1..6
    int lap = 0;          // the car's lap number the flag is on (1-based, as counted); OffTrack: the lap it is on now (laps done + 1)
    qint64 lapMs = 0;     // the lap's time; OffTrack: time since its last crossing
    qint64 medianMs = 0;  // the car's median lap when flagged
    qint64 raceMs = 0;    // race time when flagged
};

// Watches each car's laps against its own median lap: the median of its
// last 15 judged laps that were not flagged. Nothing is flagged before a car
// has 5 of them. Phantom: lap < median / 2. Missed: 1.8 median <= lap <=
// 2.2 median. OffTrack: more than 3 medians since its last crossing while
// another car (out or not) crossed after that crossing; once per absence.
// Integer arithmetic throughout; no allocation on the lap path. Every call
// with a row outside 1..6 is ignored.
class LapSuspicionWatch {
public:
    static constexpr int kRows = 6;
    static constexpr int kWindow = 15;     // laps in the median
    static constexpr int kMinLaps = 5;     // laps before anything is flagged
    static constexpr int offTrackLaps = 3; // medians without a crossing

    void reset();                                   // a new race
    void crossed(int row, qint64 raceMs);           // a car's first crossing (it starts running)
    // A counted lap. judged=false for a lap across a pause, a hold, a resume
    // or a restart of the CU's clock: never flagged and kept out of the
    // median. Returns the flag for this lap, if any.
    std::optional<LapSuspicion> lap(int row, int lap, qint64 lapMs, qint64 raceMs, bool judged);
    // On every engine pass: a car with no crossing for more than
    // offTrackLaps medians while another car crossed in that time is likely
    // off the track. Each absence is flagged once (a new crossing re-arms
    // it). The caller passes race time, which stands while the race stands.
    QVector<LapSuspicion> check(qint64 raceMs);
    qint64 medianMs(int row) const;                 // 0 while too few laps
    void setOut(int row);                           // a car out of the race is no longer watched

private:
    struct Car {
        std::array<qint64, kWindow> window{}; // ring of judged, unflagged laps
        int count = 0;                        // laps in the ring, up to kWindow
        int next = 0;                         // ring slot the next lap goes to
        qint64 median = 0;                    // 0 while count < kMinLaps
        bool running = false;                 // crossed the line at least once
        bool out = false;
        bool absenceFlagged = false;
        int lapsDone = 0;
        qint64 lastCrossMs = 0;
    };

    Car *car(int row);
    const Car *car(int row) const;
    void trackLive(qint64 raceMs);
    void crossing(Car &c, qint64 raceMs);
    static void addLap(Car &c, qint64 lapMs);

    std::array<Car, kRows> m_cars{};
    bool m_anyCrossing = false;
    qint64 m_lastCrossMs = 0; // the newest crossing of any car, out or not
};
}
