/*
 * Runs the race session: starts, resumes, pauses and leaves races, keeps the race clock, and
 * switches the race activities whose steps an outside timer calls. Through attachPoller it hooks
 * its own handlers into the CU poller, so the poller's menu commands, activity switches and
 * start-light requests reach this object; the destructor clears those hooks again. Lap processing
 * is delegated to RaceEngine, and everything that happens is sent out as RaceEvents signals.
 * racecontrol() hands screens either an installed controller or a lazily made stand-alone one.
 */
#include "race/racecontrol.h"
#include "culink/cupoll.h"
#include "race/raceclock.h"
#include "shell/holders.h"
#include "shell/sound.h"

#include <memory>

namespace zvt {

namespace {
// Owned fallback controller, made only when none is installed.
std::unique_ptr<RaceController> g_standAlone;
// Not owned; an installed controller takes precedence over the stand-alone one.
RaceController *g_installed = nullptr;
}

RaceController &racecontrol()
{
    if (g_installed)
        return *g_installed;
    if (!g_standAlone)
        g_standAlone = std::make_unique<RaceController>(cupoller());
    return *g_standAlone;
}

void installRaceControl(RaceController *race)
{
    g_installed = race;
}

void resetRaceControl()
{
    g_standAlone.reset();
    // Any earlier stand-alone controller is destroyed first, which also clears its poller hooks.
    g_standAlone = std::make_unique<RaceController>(cupoller());
}

int RaceController::intervalMs(Activity a)
{
    switch (a) {
    case RaceClock: return 1000;
    // The zero interval marks an activity with no periodic step, like any unknown activity.
    case LapClocks: return 0; // no step: worked out when shown
    case CuPoll: return 50;
    case Engine: return 10;
    default: return 0;
    }
}

RaceController::RaceController(CuPoller &poller) : m_poller(poller)
{
    // The engine reads crossings from the poller's feed and reports through this object's events;
    // the hooks are installed last.
    m_engine.setFeed(&poller.feed());
    m_engine.setEvents(&m_raceEvents);
    attachPoller();
}

RaceController::~RaceController()
{
    // The hook lambdas capture this, so they are cleared before the controller goes away.
    auto &h = m_poller.hooks();
    h.showmenuitems = nullptr;
    h.setRaceActivities = nullptr;
    h.openStartLight = nullptr;
    m_engine.setEvents(nullptr);
}

void RaceController::attachPoller()
{
    auto &h = m_poller.hooks();
    h.showmenuitems = [this](const QString &c) { showmenuitems(c); };
    h.setRaceActivities = [this](bool on) {
        setActivities(on ? AllActivities : 0);
        if (on) {
            // Switching on ends a hold; the early crossings are taken once, so each is reported as
            // a jump start only once.
            emit m_raceEvents.holdEnded(m_engine.raceMs());
            // The lights are out: who crossed the line before that jumped it.
            for (int car : m_poller.takeEarlyCrossings())
                m_engine.crossedBeforeLightsOut(car);
        }
    };
    h.openStartLight = [this] {
        const auto hold = m_poller.hold();
        // Maps the poller's hold reason to the event's; any reason other than the two named ones
        // is reported as CuOut.
        emit m_raceEvents.holdBegan(hold == CuPoller::Hold::Chaos      ? RaceEvents::Hold::CuStopped
                                    : hold == CuPoller::Hold::LinkLost ? RaceEvents::Hold::LinkLost
                                                                       : RaceEvents::Hold::CuOut,
                                    m_engine.raceMs());
        emit startLightNeeded();
    };
}

void RaceController::setActivities(int activities)
{
    // An unchanged mask emits nothing and leaves the engine's clocks alone.
    if (activities == m_activities)
        return;
    m_activities = activities;
    // The engine's lap clocks run exactly while the LapClocks bit is set.
    m_engine.setClocksRunning(isActive(LapClocks));
    emit activitiesChanged(m_activities);
}

void RaceController::showmenuitems(const QString &command)
{
    if (m_menu.apply(command))
        emit menuItemsChanged();
}

bool RaceController::functionKey(int fkey)
{
    const int entry = m_menu.entryForKey(fkey);
    // Entry 0 means the key offers no entry now.
    if (entry == 0)
        return false;
    racecommand(entry);
    return true;
}

bool RaceController::startFromHandover()
{
    // A pending resume wins over the handover and is consumed here, so it runs only once.
    if (m_pendingResume) {
        const ResumePoint point = *m_pendingResume;
        m_pendingResume.reset();
        resumeRace(point);
        return true;
    }
    // The mode word is the handover text before its first tab.
    const QString word = tempform().raceHandover.section(QLatin1Char('\t'), 0, 0);
    const int entry = raceModeEntryOf(word);
    if (entry == 0)
        return false;
    racecommand(entry);
    return true;
}

void RaceController::setPendingResume(const ResumePoint &point)
{
    m_pendingResume = point;
}

void RaceController::setRaceParameters(int entry, const QString &lapsText, qint64 raceTimeMs)
{
    m_params.arcemode = raceModeWord(entry);
    m_params.sollrunden = lapsText;
    m_params.raceTimeMs = raceTimeMs;
    // Whole seconds rounded up, plus one for the tick that updateraceclock adds at the start:
    // 90000 ms gives 91, and the first tick leaves 90 s, "00:01.30".
    m_params.sollrennzeit = QString::number((raceTimeMs + 999) / 1000 + 1);
    m_modeTextNumber = raceModeTextNumber(entry);
}

void RaceController::showNotice(const QString &text)
{
    if (text == m_notice)
        return;
    m_notice = text;
    emit noticeChanged(text);
}

void RaceController::startActivities()
{
    showNotice(QString());
    // Both menu commands run before the activities start and the start sound plays.
    showmenuitems(QStringLiteral("!01!03!04!06!08!10,AUS"));
    showmenuitems(QStringLiteral("!05,AN"));
    setActivities(AllActivities);
    m_running = true;
    playsound(QStringLiteral("start.wav"), 104);
}

void RaceController::startRace(int entry)
{
    attachPoller();
    // Flushing drops what the poller had queued before this race.
    m_poller.flush();
    m_poller.takeEarlyCrossings(); // of a countdown before this race: not its jump starts
    m_params.arcemode = raceModeWord(entry);
    m_modeTextNumber = raceModeTextNumber(entry);
    m_lfdzeit = 0;
    bool ok = false;
    // A text that does not parse leaves the race without a time limit (0).
    m_sollrennzeit = m_params.sollrennzeit.trimmed().toLongLong(&ok);
    if (!ok)
        m_sollrennzeit = 0;
    m_engine.state().restzeit = m_sollrennzeit;
    m_engine.state().raceTimeMs = m_params.raceTimeMs;
    m_params.restzeit = QString::number(m_sollrennzeit);
    m_engine.startRace(m_params.arcemode, m_params.sollrunden, RaceSettings::fromSettings(configform().setupdata),
                       m_heatGrid ? &*m_heatGrid : nullptr);
    // Reset so processlaps reports the first change of the leader's laps.
    m_lastLeaderLaps = 0;
    emit m_raceEvents.lapCounterChanged();
    // The first tick: m_lfdzeit goes from 0 to 1.
    updateraceclock();
    startActivities();
    RaceStart start;
    start.modeEntry = entry;
    start.modeWord = m_params.arcemode;
    start.targetLaps = qMax(0, m_engine.state().targetLaps);
    start.lapsText = m_params.sollrunden;
    // Without a millisecond race time, it is derived from the seconds limit minus the start tick.
    start.raceTimeMs = m_params.raceTimeMs > 0 ? m_params.raceTimeMs : qMax<qint64>(0, m_sollrennzeit - 1) * 1000;
    start.settings = m_engine.settings();
    start.entries = m_engine.entries();
    emit m_raceEvents.raceStarted(start);
}

void RaceController::resumeRace(const ResumePoint &point, bool overAGap)
{
    // No flush: what the CU reports now is a crossing after the cut, and is
    // measured against the car's last stored one.
    attachPoller();
    // An unknown stored mode entry falls back to entry 3; the race time is kept at least 1 ms.
    const int entry = isRaceModeEntry(point.start.modeEntry) ? point.start.modeEntry : 3;
    setRaceParameters(entry, point.start.lapsText, qMax<qint64>(1, point.start.raceTimeMs));
    m_sollrennzeit = m_params.sollrennzeit.toLongLong();
    // The race clock as its ticks left it (updateraceclock below adds the
    // resume's own): one at the start, one a second, pauses and holds
    // beginning a new second.
    m_lfdzeit = resumeTiming(point).raceClockTicks - 1;
    m_engine.state().raceTimeMs = m_params.raceTimeMs;
    m_engine.resumeRace(point, m_params.sollrunden);
    m_lastLeaderLaps = m_engine.state().leaderLaps;
    // Each car's next lap is measured from its last stored crossing.
    CuPoller &poller = m_poller;
    for (int r = 1; r <= RaceEngine::rowCount; ++r) {
        const BoardRow &row = m_engine.row(r);
        // Rows with no car or no known fuel (below 0) are not written back to the feed.
        if (row.car >= 1 && row.fuel >= 0)
            poller.feed().putFuel(1, row.car, row.fuel);
    }
    // Both started cars and cars with stored laps get their CU lap timers restored; the pause
    // taken off depends on whether the resume spans a gap.
    for (const ResumePoint::Started &s : point.started)
        poller.resumeCar(1, s.car, s.cuTimerMs, overAGap, pauseToTakeOff(point, s.row, !overAGap));
    for (const LapCount &lap : point.laps)
        poller.resumeCar(1, lap.car, lap.cuTimerMs, overAGap, pauseToTakeOff(point, lap.row, !overAGap));
    emit m_raceEvents.lapCounterChanged();
    updateraceclock();
    startActivities();
    RaceStart start = point.start;
    start.modeEntry = entry;
    emit m_raceEvents.raceResumed(start, point.raceMs, point);
}

void RaceController::leaveRace()
{
    const bool wasRunning = m_running;
    m_running = false;
    // Only the CU poll is switched off here; the other activities keep their state.
    setActivities(m_activities & ~CuPoll);
    m_poller.abandonHold();
    emit startLightCloseRequested();
    // raceAbandoned is sent only when a race was actually running.
    if (wasRunning)
        emit m_raceEvents.raceAbandoned(m_engine.raceMs());
}

void RaceController::cutOff()
{
    if (!m_running)
        return;
    m_running = false;
    // Read before the activities stop, so the event carries the time the race was cut.
    const qint64 raceMs = m_engine.raceMs();
    setActivities(0);
    m_poller.abandonHold();
    emit startLightCloseRequested();
    emit m_raceEvents.raceCutOff(raceMs);
}

void RaceController::racecommand(int entry)
{
    // Entries 1, 3 and 4 are the three race modes, all started the same way with their own entry.
    switch (entry) {
    case 1:
    case 3:
    case 4:
        startRace(entry);
        break;
    case 5: // PAUSE
        setActivities(0);
        m_poller.pauseRace();
        showmenuitems(QStringLiteral("!05,AUS"));
        showmenuitems(QStringLiteral("!06!08,AN"));
        playsound(QStringLiteral("bremse.wav"), 104);
        emit m_raceEvents.paused(m_engine.raceMs());
        break;
    case 6: // CONTINUE: the clocks go on from where they stopped
        m_poller.continueRace();
        m_poller.flush();
        showmenuitems(QStringLiteral("!06!08,AUS"));
        showmenuitems(QStringLiteral("!05,AN"));
        setActivities(AllActivities);
        playsound(QStringLiteral("start.wav"), 104);
        emit m_raceEvents.resumed(m_engine.raceMs());
        break;
    case 8: // ABORT
        leaveRace();
        showmenuitems(QStringLiteral("!01!03!06!10,AN"));
        showmenuitems(QStringLiteral("!05!06!08,AUS"));
        break;
    case 10: // RACE MENU, also while the CU link holds the race
        leaveRace();
        emit raceMenuRequested();
        break;
    default:
        break;
    }
}

std::optional<Decision> RaceController::decide(const Decision &d, QString *error)
{
    if (!m_running) {
        // The error text is written only when the caller passes somewhere to put it.
        if (error)
            *error = QStringLiteral("no race is running");
        return std::nullopt;
    }
    return m_engine.decide(d, error);
}

void RaceController::updateraceclock()
{
    ++m_lfdzeit;
    // The rest can go negative once the limit is passed; the engine and parameters see that value,
    // but the clock text keeps its last non-negative reading.
    const qint64 rest = m_sollrennzeit - m_lfdzeit;
    m_engine.state().restzeit = rest;
    m_params.restzeit = QString::number(rest);
    if (rest >= 0)
        m_akttime = raceClockText(rest);
    emit m_raceEvents.raceClockChanged();
}

void RaceController::cupoll()
{
    m_poller.poll();
}

void RaceController::processlaps()
{
    const bool over = m_engine.processlaps();
    // The lap counter event is sent only when the leader's laps changed in this pass.
    if (m_engine.state().leaderLaps != m_lastLeaderLaps) {
        m_lastLeaderLaps = m_engine.state().leaderLaps;
        emit m_raceEvents.lapCounterChanged();
    }
    if (!over)
        return;
    m_running = false; // before the activities stop: listeners see the race over
    // Captured before the activities stop, as in cutOff.
    const qint64 raceMs = m_engine.raceMs();
    setActivities(0);
    showmenuitems(QStringLiteral("!05,AUS"));
    // Decisions are closed before the result goes out, so raceEnded carries the final standings.
    m_engine.closeDecisions();
    emit m_raceEvents.raceEnded(m_engine.standings(), raceMs);
    if (showResultCeremony)
        showResultCeremony();
    // ABORT runs after the ceremony returns; m_running is already false, so leaveRace sends no
    // raceAbandoned.
    racecommand(8);
}
}
