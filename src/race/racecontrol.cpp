#include "race/racecontrol.h"
#include "culink/cupoll.h"
#include "race/raceclock.h"
#include "shell/holders.h"
#include "shell/sound.h"

#include <memory>

namespace zvt {

namespace {
std::unique_ptr<RaceController> g_race;
}

RaceController &racecontrol()
{
    if (!g_race)
        g_race = std::make_unique<RaceController>();
    return *g_race;
}

void resetRaceControl()
{
    g_race.reset();
    g_race = std::make_unique<RaceController>();
}

int RaceController::intervalMs(Activity a)
{
    switch (a) {
    case RaceClock: return 1000;
    case LapClocks: return 0; // no step: worked out when shown
    case CuPoll: return 50;
    case Engine: return 10;
    default: return 0;
    }
}

RaceController::RaceController()
{
    m_engine.setEvents(&m_raceEvents);
    attachPoller();
}

RaceController::~RaceController()
{
    auto &h = cupoller().hooks();
    h.showmenuitems = nullptr;
    h.setRaceActivities = nullptr;
    h.openStartLight = nullptr;
    m_engine.setEvents(nullptr);
}

void RaceController::attachPoller()
{
    auto &h = cupoller().hooks();
    h.showmenuitems = [this](const QString &c) { showmenuitems(c); };
    h.setRaceActivities = [this](bool on) {
        setActivities(on ? AllActivities : 0);
        if (on)
            emit m_raceEvents.holdEnded();
    };
    h.openStartLight = [this] {
        const auto hold = cupoller().hold();
        emit m_raceEvents.holdBegan(hold == CuPoller::Hold::Chaos      ? RaceEvents::Hold::CuStopped
                                    : hold == CuPoller::Hold::LinkLost ? RaceEvents::Hold::LinkLost
                                                                       : RaceEvents::Hold::CuOut);
        emit startLightNeeded();
    };
}

void RaceController::setActivities(int activities)
{
    if (activities == m_activities)
        return;
    m_activities = activities;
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
    if (entry == 0)
        return false;
    racecommand(entry);
    return true;
}

bool RaceController::startFromHandover()
{
    const QString word = tempform().raceHandover.section(QLatin1Char('\t'), 0, 0);
    const int entry = raceModeEntryOf(word);
    if (entry == 0)
        return false;
    racecommand(entry);
    return true;
}

void RaceController::startRace(int entry)
{
    attachPoller();
    flushcu();
    m_params.arcemode = raceModeWord(entry);
    m_modeTextNumber = raceModeTextNumber(entry);
    m_lfdzeit = 0;
    bool ok = false;
    m_sollrennzeit = m_params.sollrennzeit.trimmed().toLongLong(&ok);
    if (!ok)
        m_sollrennzeit = 0;
    m_engine.state().restzeit = m_sollrennzeit;
    m_engine.state().raceTimeMs = m_params.raceTimeMs;
    m_params.restzeit = QString::number(m_sollrennzeit);
    m_engine.startRace(m_params.arcemode, m_params.sollrunden, RaceSettings::fromSettings(configform().setupdata));
    m_lastLeaderLaps = 0;
    emit m_raceEvents.lapCounterChanged();
    updateraceclock();
    showmenuitems(QStringLiteral("!01!03!04!06!08!10,AUS"));
    showmenuitems(QStringLiteral("!05,AN"));
    setActivities(AllActivities);
    m_running = true;
    playsound(QStringLiteral("start.wav"), 104);
    RaceStart start;
    start.modeEntry = entry;
    start.modeWord = m_params.arcemode;
    start.targetLaps = qMax(0, m_engine.state().targetLaps);
    start.raceTimeMs = m_params.raceTimeMs > 0 ? m_params.raceTimeMs : qMax<qint64>(0, m_sollrennzeit - 1) * 1000;
    start.settings = m_engine.settings();
    start.entries = m_engine.entries();
    emit m_raceEvents.raceStarted(start);
}

void RaceController::leaveRace()
{
    const bool wasRunning = m_running;
    m_running = false;
    setActivities(m_activities & ~CuPoll);
    cupoller().abandonHold();
    emit startLightCloseRequested();
    if (wasRunning)
        emit m_raceEvents.raceAbandoned();
}

void RaceController::racecommand(int entry)
{
    switch (entry) {
    case 1:
    case 3:
    case 4:
        startRace(entry);
        break;
    case 5: // PAUSE
        setActivities(0);
        showmenuitems(QStringLiteral("!05,AUS"));
        showmenuitems(QStringLiteral("!06!08,AN"));
        playsound(QStringLiteral("bremse.wav"), 104);
        emit m_raceEvents.paused();
        break;
    case 6: // CONTINUE: the clocks go on from where they stopped
        flushcu();
        showmenuitems(QStringLiteral("!06!08,AUS"));
        showmenuitems(QStringLiteral("!05,AN"));
        setActivities(AllActivities);
        playsound(QStringLiteral("start.wav"), 104);
        emit m_raceEvents.resumed();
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

void RaceController::updateraceclock()
{
    ++m_lfdzeit;
    const qint64 rest = m_sollrennzeit - m_lfdzeit;
    m_engine.state().restzeit = rest;
    m_params.restzeit = QString::number(rest);
    if (rest >= 0)
        m_akttime = raceClockText(rest);
    emit m_raceEvents.raceClockChanged();
}

void RaceController::cupoll()
{
    cupoller().poll();
}

void RaceController::processlaps()
{
    const bool over = m_engine.processlaps();
    if (m_engine.state().leaderLaps != m_lastLeaderLaps) {
        m_lastLeaderLaps = m_engine.state().leaderLaps;
        emit m_raceEvents.lapCounterChanged();
    }
    if (!over)
        return;
    m_running = false; // before the activities stop: listeners see the race over
    setActivities(0);
    showmenuitems(QStringLiteral("!05,AUS"));
    emit m_raceEvents.raceEnded(m_engine.standings());
    if (showResultCeremony)
        showResultCeremony();
    racecommand(8);
}
}
