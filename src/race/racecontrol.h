#pragma once
#include "race/raceengine.h"
#include "race/racemenu.h"
#include "race/racesounds.h"
#include "race/racesettings.h"

#include <QObject>
#include <functional>
#include <optional>
#include <utility>

namespace zvt {
class CuPoller;

// The logic of the race control screen `racing`: starts races, runs the
// race menu (`racecommand`, function keys, `showmenuitems`), keeps the race
// clock, and switches the race activities on and off: the race clock (every
// second), the CU poll (every 50 ms), the engine pass (at most every 10 ms,
// see RaceTimers), and the running lap clocks, which have no step of their
// own (the engine works them out from the clock when they are shown). Whoever drives time (the
// screen through RaceTimers, the replay tool through simulated time) runs
// an activity's step while it is on. What happens in the race is told by
// events(); the screens are views over this object and those events.
class RaceController : public QObject {
    Q_OBJECT
public:
    enum Activity {
        RaceClock = 1,
        LapClocks = 2,
        CuPoll = 4,
        Engine = 8,
        AllActivities = RaceClock | LapClocks | CuPoll | Engine,
    };
    static int intervalMs(Activity a);

    // Runs races on the laps of this poller (not owned; it outlives the
    // controller) and installs itself as the poller's race.
    explicit RaceController(CuPoller &poller);
    ~RaceController() override;

    CuPoller &poller() { return m_poller; }
    const CuPoller &poller() const { return m_poller; }

    RaceEngine &engine() { return m_engine; }
    const RaceEngine &engine() const { return m_engine; }
    RaceEvents &events() { return m_raceEvents; }
    const RaceMenu &menu() const { return m_menu; }
    // Set by the setup panel when a race mode is chosen.
    RaceParameters &parameters() { return m_params; }

    int activities() const { return m_activities; }
    // A race was started and has neither ended nor been left (running,
    // paused or held by the CU link).
    bool running() const { return m_running; }
    bool isActive(Activity a) const { return (m_activities & a) != 0; }

    // Starts the race the setup panel handed over (raceHandover) ("TRAINING",
    // "SINGLE RACE" or "SERIAL RACE" before the first TAB). False when the
    // handover names no race mode: nothing is started.
    bool startFromHandover();
    // The grid the races started from now on run on (an event's heat: its
    // drivers on their rows and controllers) in place of the driver list's
    // first six; none: the driver list again.
    void setHeatGrid(const std::optional<QVector<RaceEntry>> &grid) { m_heatGrid = grid; }
    const std::optional<QVector<RaceEntry>> &heatGrid() const { return m_heatGrid; }
    // A cut-off race to go on with: the next startFromHandover resumes it
    // instead of starting the handed-over one.
    void setPendingResume(const ResumePoint &point);
    bool hasPendingResume() const { return m_pendingResume.has_value(); }
    // The race handed over starts as soon as the race board opens, without
    // the setup panel (an event's next heat); asking clears it.
    void setStartOnBoard(bool on) { m_startOnBoard = on; }
    bool takeStartOnBoard() { return std::exchange(m_startOnBoard, false); }
    // Goes on with a cut-off race where it was: rows, counter and race clock
    // as at point.raceMs, the CU's lap timers from each car's last crossing
    // (its next lap is measured against it, like any lap), and running.
    // overAGap: the program was away since (not a replay that reads the
    // trace again from the cut): each car's next lap spans the gap and is
    // marked afterResume.
    void resumeRace(const ResumePoint &point, bool overAGap = true);
    // The program closes: a running race is left cut off (raceCutOff), not
    // abandoned, so it can be resumed at the next start.
    void cutOff();
    // A race menu entry (1, 3, 4, 5, 6, 8, 10); any other number does nothing.
    void racecommand(int entry);
    // Function key F1..F10: runs its entry only while that entry is offered.
    bool functionKey(int fkey);
    // A button click; a hidden button cannot be clicked.
    bool clickEntry(int entry) { return functionKey(entry); }
    void showmenuitems(const QString &command);

    // The race director decides during the race (see RaceEngine::decide);
    // refused when no race runs (after it, decisions go to the archive).
    std::optional<Decision> decide(const Decision &d, QString *error = nullptr);

    // The activities' steps.
    void updateraceclock();
    void cupoll();
    void processlaps();

    // Race clock: seconds run (pauses excluded) and the board's clock text.
    qint64 lfdzeit() const { return m_lfdzeit; }
    QString akttime() const { return m_akttime; }
    // The race time set for this race, whole seconds; 0: none.
    qint64 raceTimeLimitSeconds() const { return m_sollrennzeit; }
    // Caption of the board's mode label during the race: language text number.
    int modeTextNumber() const { return m_modeTextNumber; }

    // A note for the person at the track that must not stop the race (the
    // race archive cannot keep it); empty: none. A new race clears it.
    void showNotice(const QString &text);
    QString notice() const { return m_notice; }

    // Shown modally when the race is over; ABORT follows when it returns.
    std::function<void()> showResultCeremony;

    // Installs this controller as the CU poller's race (menu, activities,
    // start light). Done on construction and at every race start.
    void attachPoller();

signals:
    void menuItemsChanged();
    void activitiesChanged(int activities);
    // The CU link holds the race: show the start light screen.
    void startLightNeeded();
    // ABORT or RACE MENU: close the start light screen if it is open.
    void startLightCloseRequested();
    // RACE MENU: the control screen fades out and the setup panel opens.
    void raceMenuRequested();
    void noticeChanged(const QString &text);

private:
    void setActivities(int activities);
    void leaveRace();
    void startRace(int entry);
    void setRaceParameters(int entry, const QString &lapsText, qint64 raceTimeMs);
    void startActivities();

    CuPoller &m_poller;
    RaceEngine m_engine;
    RaceMenu m_menu;
    RaceParameters m_params;
    int m_activities = 0;
    bool m_running = false;
    qint64 m_lfdzeit = 0;
    qint64 m_sollrennzeit = 0;
    QString m_akttime = QStringLiteral("00:00.00");
    int m_modeTextNumber = 0;
    int m_lastLeaderLaps = 0;
    RaceEvents m_raceEvents;
    RaceSounds m_sounds{m_raceEvents};
    std::optional<ResumePoint> m_pendingResume;
    std::optional<QVector<RaceEntry>> m_heatGrid;
    bool m_startOnBoard = false;
    QString m_notice;
};

// The race control the screens show: the program's race session's, or,
// where no session runs (the screens' own tests), one on the CU poller
// made on first use.
RaceController &racecontrol();
// The session's race control becomes the screens' (nullptr: none).
void installRaceControl(RaceController *race);
// A fresh stand-alone one (tests).
void resetRaceControl();
}
