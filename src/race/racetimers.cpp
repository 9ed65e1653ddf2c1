#include "race/racetimers.h"
#include "race/racecontrol.h"

namespace zvt {

RaceTimers::RaceTimers(RaceController &race, QObject *parent)
    : QObject(parent), m_race(race)
{
    struct Binding {
        QTimer *timer;
        RaceController::Activity activity;
    };
    const Binding bindings[] = {
        {&m_clock, RaceController::RaceClock},
        {&m_poll, RaceController::CuPoll},
        {&m_engine, RaceController::Engine},
    };
    for (const Binding &b : bindings) {
        b.timer->setInterval(RaceController::intervalMs(b.activity));
        b.timer->setTimerType(Qt::PreciseTimer);
        const bool selfPausing = b.activity == RaceController::CuPoll || b.activity == RaceController::Engine;
        connect(b.timer, &QTimer::timeout, this, [this, b, selfPausing] {
            // A step may switch activities (a hold, the race's end); the
            // step of an activity switched off meanwhile is not run.
            if (!m_race.isActive(b.activity))
                return;
            // The poll and the engine are off while they run: a modal
            // message inside them must not let the next tick in.
            if (selfPausing)
                b.timer->stop();
            // The step may close the race control screen, and these timers
            // with it.
            const std::weak_ptr<int> alive = m_alive;
            runStep(b.activity);
            if (!alive.expired() && selfPausing && m_race.isActive(b.activity))
                b.timer->start();
        });
    }
    connect(&race, &RaceController::activitiesChanged, this, &RaceTimers::follow);
    follow(race.activities());
}

void RaceTimers::runStep(RaceController::Activity a)
{
    switch (a) {
    case RaceController::RaceClock:
        m_race.updateraceclock();
        break;
    case RaceController::CuPoll:
        m_race.cupoll();
        break;
    case RaceController::Engine:
        m_race.processlaps();
        break;
    default:
        break;
    }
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
    set(m_engine, RaceController::Engine);
}
}
