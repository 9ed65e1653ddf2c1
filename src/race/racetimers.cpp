#include "race/racetimers.h"
#include "culink/cupoll.h"

namespace zvt {

RaceTimers::RaceTimers(RaceController &race, QObject *parent)
    : QObject(parent), m_race(race)
{
    m_clock.setInterval(RaceController::intervalMs(RaceController::RaceClock));
    m_poll.setInterval(RaceController::intervalMs(RaceController::CuPoll));
    m_engine.setSingleShot(true);
    for (QTimer *t : {&m_clock, &m_poll, &m_engine})
        t->setTimerType(Qt::PreciseTimer);
    connect(&m_clock, &QTimer::timeout, this, [this] { runStep(&m_clock, RaceController::RaceClock); });
    connect(&m_poll, &QTimer::timeout, this, [this] { runStep(&m_poll, RaceController::CuPoll); });
    connect(&m_engine, &QTimer::timeout, this, [this] { runStep(&m_engine, RaceController::Engine); });
    connect(&race, &RaceController::activitiesChanged, this, &RaceTimers::follow);
    follow(race.activities());
}

void RaceTimers::runStep(QTimer *timer, RaceController::Activity a)
{
    // A step may switch activities (a hold, the race's end); the step of an
    // activity switched off meanwhile is not run.
    if (!m_race.isActive(a))
        return;
    // The poll and the engine are off while they run: a modal message
    // inside them must not let the next tick in.
    const bool selfPausing = a != RaceController::RaceClock;
    if (selfPausing)
        timer->stop();
    // The step may close the race control screen, and these timers with it.
    const std::weak_ptr<int> alive = m_alive;
    switch (a) {
    case RaceController::RaceClock:
        m_race.updateraceclock();
        break;
    case RaceController::CuPoll:
        m_race.cupoll();
        break;
    case RaceController::Engine:
        m_engineSaw = m_race.poller().feed().revision();
        m_race.processlaps();
        break;
    default:
        break;
    }
    if (alive.expired())
        return;
    if (a == RaceController::CuPoll && m_race.isActive(a))
        m_poll.start();
    if (a != RaceController::RaceClock)
        scheduleEngine();
}

void RaceTimers::scheduleEngine()
{
    if (!m_race.isActive(RaceController::Engine))
        return;
    qint64 due = m_race.engine().msUntilDeadline();
    if (m_race.poller().feed().revision() != m_engineSaw)
        due = 0;
    if (due < 0)
        return;
    // An earlier pass already waiting stays.
    if (m_engine.isActive() && m_engine.remainingTime() <= due)
        return;
    m_engine.start(int(qMin<qint64>(due, 60000)));
}

void RaceTimers::follow(int activities)
{
    auto set = [activities](QTimer &t, RaceController::Activity a) {
        const bool on = (activities & a) != 0;
        if (on && !t.isActive())
            t.start();
        else if (!on)
            t.stop();
    };
    set(m_clock, RaceController::RaceClock);
    set(m_poll, RaceController::CuPoll);
    if (activities & RaceController::Engine) {
        // A first pass when the engine comes on (a race start, a pause
        // ended): the lap clocks' deadlines are worked out there.
        if (!m_engine.isActive())
            m_engine.start(RaceController::intervalMs(RaceController::Engine));
    } else {
        m_engine.stop();
    }
}
}
