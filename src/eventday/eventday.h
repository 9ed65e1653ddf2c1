#pragma once
#include "event/eventrun.h"
#include "eventday/evententrant.h"
#include "race/raceevents.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>
#include <utility>

namespace zvt {
class RaceArchive;

// How long each heat runs, as the race setup panel's boxes take it: the
// race time in minutes ("5", "2,5") and the laps (0: none, the heat runs on
// time).
struct HeatLength {
    QString minutes = QStringLiteral("5");
    QString laps = QStringLiteral("0");
    int breakMinutes = 2; // between a heat's end and the next heat (told, shown); 0: none
    bool overTime() const;
};

// The event the track runs tonight: its heats go onto the board one after
// the other, each race of a heat comes back as the heat's results, and the
// event is kept in the race archive (with its heats linked to their races)
// after every change. A listener on the race events like the archive; it
// hands the grid of a heat to the race control through `setGrid` and
// nothing here waits for the disk.
//
// A heat is "called" (callNextHeat): its grid goes to the race control, and
// the next race started is that heat. A race of the heat that ends gives
// its results; one left (ABORT) or cut off leaves the heat to run again,
// called as before (a cut-off race resumed still counts as the heat).
class EventDay : public QObject {
    Q_OBJECT
public:
    // archive: where the event is kept (none: in memory only, as in tools
    // and tests); archivePath: the same file, read to take up a running event.
    EventDay(RaceEvents &events, RaceArchive *archive, QString archivePath,
             std::function<void(const std::optional<QVector<RaceEntry>> &)> setGrid);
    ~EventDay() override;

    bool hasEvent() const { return m_run.has_value(); }
    const EventRun *run() const { return m_run ? &*m_run : nullptr; }
    const QVector<EventEntrant> &entrants() const { return m_entrants; }
    const EventEntrant *entrant(int id) const;
    const HeatLength &length() const { return m_length; }
    // The archive's id of the event (0 until the writer made its row).
    qint64 eventId() const;

    // A new event (the one before is closed as it stands): refused with the
    // planner's reason (2 to 64 drivers, ...).
    bool begin(const QString &name, const QVector<EventEntrant> &entrants, const EventPlan &plan,
               const EventScoring &scoring, const FinalsPlan &finals, const HeatLength &length,
               QString *error = nullptr);
    // Takes up the newest event the archive keeps as running (the program
    // was closed during an evening); false when there is none or it cannot
    // be read (*error says why).
    bool takeUpRunning(QString *error = nullptr);
    // Ends the event as it stands ("ended" when every heat is run, else
    // "abandoned"); the board races from the driver list again.
    void close();

    // The heat the next race runs as; 0: none called. calledHeat() stays
    // while that heat's race runs and until it has results.
    int calledHeat() const { return m_called; }
    // Calls the next heat (the first without results): its grid goes to the
    // race control. 0 when the event is over or there is none.
    int callNextHeat();
    // The grid of a heat, cars and flags as entered.
    QVector<RaceEntry> gridOf(const Heat &heat) const;
    // A race of the called heat is running.
    bool heatRunning() const { return m_racing != 0; }
    // Whether a heat's race ended since last asked (the board between heats
    // opens after its podium); asking clears it.
    bool takeHeatJustDone() { return std::exchange(m_justDone, false); }
    // When the next heat is due after a heat's end (the program's clock,
    // the break of HeatLength after it); 0: no break running.
    qint64 nextHeatDueMs() const { return m_racing == 0 && m_called != 0 ? m_nextDueMs : 0; }

    // As EventRun's, kept at once; a called heat no longer next is uncalled.
    bool rerun(int heat, QString *error = nullptr);
    bool addDriver(EventEntrant entrant, QString *error = nullptr);
    bool withdraw(int driverId, QString *error = nullptr);

    // The event as kept (EventRun's JSON with the entrants and the heat
    // length beside it).
    QJsonObject toJson() const;

signals:
    // Anything shown changed: a new event, a heat called, results, the field.
    void changed();
    void heatCalled(int heat);
    // A heat's race ended and its results are in.
    void heatDone(int heat);

private:
    void raceStarted(const RaceStart &start);
    void raceResumed(const RaceStart &start, qint64 raceMs, const ResumePoint &point);
    void raceEnded(const QVector<StandingLine> &standings, qint64 raceMs);
    void raceLeft();
    void keep();
    void uncall();
    bool changeable(QString *error) const;
    bool adopt(const QJsonObject &json, std::optional<EventRun> run, qint64 eventId, QString *error);

    RaceEvents &m_events;
    QPointer<RaceArchive> m_archive;
    QString m_archivePath;
    std::function<void(const std::optional<QVector<RaceEntry>> &)> m_setGrid;
    std::optional<EventRun> m_run;
    QVector<EventEntrant> m_entrants;
    HeatLength m_length;
    int m_token = 0;    // the archive's token of the event
    int m_called = 0;   // heat called onto the board
    int m_racing = 0;   // heat whose race runs
    bool m_justDone = false;
    qint64 m_nextDueMs = 0;
    QVector<LapCount> m_laps; // of the heat's race, for the fractions of a lap
    QSet<int> m_eliminated;   // rows of the heat's race out other than by finishing
    QVector<QMetaObject::Connection> m_connections;
};

// The event day the screens show (the program's race session's); none
// where no session runs.
EventDay *eventDay();
void installEventDay(EventDay *day);
}
