#pragma once
#include <QString>

namespace zvt {
class EventDay;

// What the announcer says of an event, in the loaded language.
namespace eventspeech {
// "Heat 3 of 8: Anna, controller 1; Ben, controller 2; ..."; a final by
// its name. Empty for a heat the event does not have.
QString heatCall(const EventDay &day, int heat);
// "Event leader: Anna" after a heat; empty before any result.
QString leader(const EventDay &day);
// "Next heat in 2 minutes" after a heat, as the break says; empty when
// there is no break or no heat to come.
QString nextHeatIn(const EventDay &day);
}
}
