#include "race/racecontrol.h"
#include "culink/cupoll.h"
#include "race/raceclock.h"
#include "shell/holders.h"
#include "shell/sound.h"

#include <memory>

namespace zvt {

class RaceController::EngineEvents : public RaceEngine::Listener {
public:
    explicit EngineEvents(RaceController *c) : m_c(c) {}
    void rowChanged(int row) override { emit m_c->rowChanged(row); }
    void lapCounted(int row, int car) override { emit m_c->lapCounted(row, car); }
    void fuelShown(int row, int level) override { emit m_c->fuelChanged(row, level); }
    void standingsChanged() override { emit m_c->standingsChanged(); }
private:
    RaceController *m_c;
};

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
    case LapClocks: return 1;
    case CuPoll: return 50;
    case Engine: return 10;
    default: return 0;
    }
}

RaceController::RaceController()
    : m_events(new EngineEvents(this))
{
    m_engine.setListener(m_events);
    attachPoller();
}

RaceController::~RaceController()
{
    auto &h = cupoller().hooks();
    h.showmenuitems = nullptr;
    h.setRaceActivities = nullptr;
    h.openStartLight = nullptr;
    m_engine.setListener(nullptr);
    delete m_events;
}

void RaceController::attachPoller()
{
    auto &h = cupoller().hooks();
    h.showmenuitems = [this](const QString &c) { showmenuitems(c); };
    h.setRaceActivities = [this](bool on) { setActivities(on ? AllActivities : 0); };
    h.openStartLight = [this] { emit startLightNeeded(); };
}

void RaceController::setActivities(int activities)
{
    if (activities == m_activities)
        return;
    m_activities = activities;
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
    const QString word = tempform().temp1.caption.section(QLatin1Char('\t'), 0, 0);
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
    m_params.restzeit = QString::number(m_sollrennzeit);
    m_engine.startRace(m_params.arcemode, m_params.sollrunden, RaceSettings::fromSettings(configform().setupdata));
    m_lastLeaderLaps = 0;
    emit lapCounterChanged();
    updateraceclock();
    updatelapclocks();
    showmenuitems(QStringLiteral("!01!03!04!06!08!10,AUS"));
    showmenuitems(QStringLiteral("!05,AN"));
    setActivities(AllActivities);
    m_running = true;
    playsound(QStringLiteral("start.wav"), 104);
    emit raceStarted(entry);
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
        break;
    case 6: // CONTINUE: the clocks go on from where they stopped
        flushcu();
        showmenuitems(QStringLiteral("!06!08,AUS"));
        showmenuitems(QStringLiteral("!05,AN"));
        setActivities(AllActivities);
        playsound(QStringLiteral("start.wav"), 104);
        break;
    case 8: // ABORT
        m_running = false;
        setActivities(m_activities & ~CuPoll);
        cupoller().abandonHold();
        emit startLightCloseRequested();
        showmenuitems(QStringLiteral("!01!03!06!10,AN"));
        showmenuitems(QStringLiteral("!05!06!08,AUS"));
        break;
    case 10: // RACE MENU, also while the CU link holds the race
        m_running = false;
        setActivities(m_activities & ~CuPoll);
        cupoller().abandonHold();
        emit startLightCloseRequested();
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
    emit raceClockChanged();
}

void RaceController::updatelapclocks()
{
    m_engine.updatelapclocks();
    emit lapClocksChanged();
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
        emit lapCounterChanged();
    }
    if (!over)
        return;
    m_running = false; // before the activities stop: listeners see the race over
    setActivities(0);
    showmenuitems(QStringLiteral("!05,AUS"));
    emit raceEnded();
    if (showResultCeremony)
        showResultCeremony();
    racecommand(8);
}
}
