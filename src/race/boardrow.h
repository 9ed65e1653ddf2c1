#pragma once
#include <QString>
#include <QStringList>

namespace zvt {

// The no-lap sentinel: best lap "99999,999", larger than any real lap.
constexpr qint64 noLapSentinelMs = 99999999;

// One row of the race board and the state of its car (row r shows driver
// slot r - 1). Times are whole milliseconds; the text functions give the
// cells as the board shows them.
struct BoardRow {
    enum class Best { None, Sentinel, Set };

    bool occupied = false; // a driver sits in this row
    QString drivername;
    QString carname;
    QString id;           // controller label
    QString flagPath;     // flag picture file; empty for none
    int car = 0;          // leading number of the label, 0 for none ("A")

    bool out = false;     // finished or eliminated: name struck through
    bool started = false; // crossed the line once: laps "0"
    int laps = 0;
    qint64 lastMs = 0;
    bool lastAfterClockRestart = false; // the last lap spans a restart of the CU's clock
    bool lastAfterResume = false;       // the last lap spans a resumed race's gap
    bool totalSet = false; // "0" at race start for a row with a driver
    qint64 totalMs = 0;
    Best best = Best::None;
    qint64 bestMs = noLapSentinelMs;
    int flap = 0;          // lap of the best lap
    QStringList legende;   // every counted lap, "0003,456"; newest last
    int legendeRevision = 0; // grows when a decision rewrites the list (not only appends)

    bool lapStampSet = false;
    // Race time of the last crossing (pauses and holds excluded): the lap
    // clock's start, so the clock stands while the race does.
    qint64 lapStartRaceMs = 0;
    bool lapClockVisible = false;

    QString pos;
    QString penaltyMark;   // the race director's, beside the driver: "+10 s", "DSQ"; empty for none
    bool disqualified = false;
    bool flagged = false;  // a lap of it waits for the director's look
    int fuel = -1;         // the gauge's level; -1 before any
    QString gaspercent;

    bool hasDriver() const { return occupied; }

    QString lapsText() const;      // "" before the first crossing
    // "" / "0,000" / "3,456"; "3,456*" for a lap across a restart of the
    // CU's clock, whose time is only the clock's new reading.
    QString lasttimeText() const;
    QString geszeitText() const;   // total time, "57,456"; "" for no driver
    QString ftimeText() const;     // "" / "99999,999" / "3,456"
    bool ftimeVisible() const { return best == Best::Set; }
    QString flapText() const;
    // The board's best-lap text, empty while there is none.
    QString shownBestText() const { return ftimeVisible() ? ftimeText() : QString(); }
};

// Fuel level 0..15 as the gauge's percentage text: 7 -> "47%".
QString fuelPercentText(int level);

// The gap of a row to the car one place ahead, as the BY PLACE board shows
// it: a race by laps, then time at the line ("+0,412", "+1 L"); a training
// by the best lap. Empty where there is nothing to compare (no lap yet, or
// no best lap in a training).
QString gapToAheadText(const BoardRow &ahead, const BoardRow &row, bool training);
}
