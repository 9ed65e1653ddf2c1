#pragma once
#include "event/eventstandings.h"
#include "event/eventtypes.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

#include <optional>

namespace zvt {

// The finals an event ends with: none, or the A final (1), A and B (2), A, B
// and C (3), with the winner of a lower final moving up into the one above.
struct FinalsPlan {
    int count = 0;
    bool promote = true;
};

// An event as it goes: its drivers, the heats planned, each heat's results
// as they come, and the finals once every heat is run. Heats run in their
// order; the next is the first without results. A heat run again (aborted or
// cut off) gets its new results in place of the old. A driver who comes late
// or withdraws changes the heats not yet run (planned again, the heats run
// stay as they were); once a final is planned the field is fixed.
class EventRun {
public:
    // The event with its heats planned; nothing with *error for a field or
    // plan the planner refuses (2 to 64 drivers, lanes 1..6, ...).
    static std::optional<EventRun> plan(const QString &name, const QVector<EventDriver> &drivers,
                                        const EventPlan &plan, const EventScoring &scoring, const FinalsPlan &finals,
                                        QString *error = nullptr);

    const QString &name() const { return m_name; }
    const EventPlan &eventPlan() const { return m_plan; }
    const EventScoring &scoring() const { return m_scoring; }
    const FinalsPlan &finals() const { return m_finals; }
    // The drivers racing on (late ones included, the withdrawn left out).
    QVector<EventDriver> drivers() const;
    QVector<EventDriver> withdrawn() const;
    const EventDriver *driver(int id) const;

    const QVector<Heat> &heats() const { return m_heats; } // heats, then the finals once planned
    const QVector<HeatResult> &results() const { return m_results; }
    const Heat *heat(int number) const;
    const Heat *nextHeat() const; // nullptr: the event is over
    bool hasRun(int heatNumber) const;
    bool finished() const { return nextHeat() == nullptr; }
    int heatsRun() const;

    // A heat's results (in place of any it had); refused for a heat not in
    // the schedule, a driver not seated in it, a driver given twice, a final
    // whose promoted seat is still empty, or a heat after a final was run.
    bool record(int heatNumber, const QVector<HeatResult> &results, QString *error = nullptr);
    // Forgets a heat's results so it runs again; the finals not yet run go
    // (planned again from the new standings). Refused once a final was run,
    // unless the heat is that final.
    bool rerun(int heatNumber, QString *error = nullptr);
    bool addDriver(const EventDriver &d, QString *error = nullptr);
    bool withdraw(int driverId, QString *error = nullptr);

    // The event's standings now: after the heats run, every driver racing on;
    // with the finals run, in the event's end order; the withdrawn after all
    // others with what they raced.
    QVector<EventStanding> standings() const;

    QJsonObject toJson() const;
    // An event as toJson wrote it; nothing with *error for one that does not
    // hold together (unknown drivers in seats, results of unknown heats, ...).
    static std::optional<EventRun> fromJson(const QJsonObject &o, QString *error = nullptr);

private:
    bool replan(const QVector<EventDriver> &field, QString *error);
    void planFinalsWhenDue();
    QVector<Heat> finalsPlanned() const;
    QVector<HeatResult> resultsOf(bool finals) const;

    QString m_name;
    EventPlan m_plan;
    EventScoring m_scoring;
    FinalsPlan m_finals;
    QVector<EventDriver> m_drivers;
    QVector<int> m_withdrawn; // ids
    QVector<Heat> m_heats;
    QVector<HeatResult> m_results;
};
}
