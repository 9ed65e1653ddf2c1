#pragma once
#include <QtGlobal>

namespace zvt {

// What a car's place is decided by.
struct RankEntry {
    int row = 0;          // board row: the order of equals
    int laps = 0;
    qint64 totalMs = 0;
    bool hasBest = false; // a best lap is told by its having one: it may take 0 ms
    qint64 bestMs = 0;
    bool disqualified = false; // behind every car that is not
};

// The one ranking rule of the board, the standings, live timing and the
// results: a race by laps, then the smaller total; a training by the best
// lap, cars without one last; a disqualified car behind all others. Equal
// cars keep the board's row order.
bool ranksAhead(const RankEntry &a, const RankEntry &b, bool training);
}
