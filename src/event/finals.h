#pragma once
#include "event/eventstandings.h"
#include "event/eventtypes.h"

#include <QVector>

namespace zvt {

// The finals after the heats, in running order (numbered from firstNumber,
// the lowest final first), from the standings in their order: the A final
// holds the first `lanes` drivers, the B final the next, then the C final
// (`finals` 1..3; a final that would hold fewer than two drivers is left
// out). With `promote`, the winner of each lower final moves up into the
// final above, which keeps its last lane for him (that seat's driver is 0
// and Heat::winnerFrom names the final until promoteWinners fills it): the
// A final then holds the first lanes - 1 drivers, the B final the next
// lanes - 1, the lowest final `lanes`. Lanes go by standing, the best on
// lane 1. Empty for lanes outside 1..6 or finals outside 1..3.
QVector<Heat> planFinals(const QVector<EventStanding> &afterHeats, int lanes, int finals, bool promote,
                         int firstNumber);

// Puts the winner of each lower final (by its results) into the seat kept
// for him; a seat whose final has no winner yet stays 0.
void promoteWinners(QVector<Heat> &finals, const QVector<HeatResult> &results);

// The event's end order: the A final's drivers by their places in it, then
// the B final's others (its winner, promoted, is in the A final), then the
// C final's, then the drivers in no final in their order after the heats.
// In a final: those placed by place, then those without a place, then the
// disqualified, then those without a result, each in their order after the
// heats. Every line keeps its figures from the heats, with `final` set and
// places 1.. again (drivers in no final who shared a place still do).
QVector<EventStanding> eventFinalOrder(const QVector<EventStanding> &afterHeats, const QVector<Heat> &finals,
                                       const QVector<HeatResult> &results);

}
