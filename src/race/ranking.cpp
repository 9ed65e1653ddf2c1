/*
 * Decides whether car a ranks ahead of car b: disqualification first, then best lap in training or
 * laps and total in a race, then board row.
 */
#include "race/ranking.h"

namespace zvt {
bool ranksAhead(const RankEntry &a, const RankEntry &b, bool training)
{
    if (a.disqualified != b.disqualified)
        return b.disqualified;
    if (training) {
        if (a.hasBest != b.hasBest)
            return a.hasBest;
        if (a.hasBest && a.bestMs != b.bestMs)
            return a.bestMs < b.bestMs;
    } else {
        if (a.laps != b.laps)
            return a.laps > b.laps;
        if (a.totalMs != b.totalMs)
            return a.totalMs < b.totalMs;
    }
    return a.row < b.row;
}
}
