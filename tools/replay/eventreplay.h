#pragma once
// zvt-replay --event: one heat of an event raced from a trace, on a race
// archive that keeps the event from one run to the next.
#include <QString>
#include <QStringList>

namespace zvt {
class EventDay;
class RaceSession;
struct EventPlanFile;

namespace eventreplay {

enum class Prepared {
    HeatCalled, // the heat's grid is on the race control
    Over,       // the archive's event of this plan is over: nothing to race
    Failed,     // the running event cannot be read, or the plan is refused
};

// The session's event day takes up the archive's running event; with none,
// it begins the plan's, unless the archive keeps an event of the plan's
// name as ended. *message: why it failed, why there is nothing to race, or
// a note (another event is running) for the user; empty otherwise.
Prepared prepare(RaceSession &session, const QString &archivePath, const EventPlanFile &plan, QString *message);

// The lines after the trace: HEAT lines of the heat whose race ended in it
// (0: none did; by place), STANDING lines of the standings now, then NEXT
// and the heat called, or EVENT OVER.
QStringList linesAfter(const EventDay &day, int heatDone);

// For the usage text.
QString usage();
}
}
