#include "race/racetimers.h"
#include "race/racecontrol.h"

namespace zvt {

RaceTimers::RaceTimers(RaceController &race, QObject *parent)
    : QObject(parent), m_race(race)
{
    struct Binding {
        QTimer *timer;
        RaceController::Activity activity;
        void (RaceController::*step)();
    };
    const Binding bindings[] = {
        {&m_clock, RaceController::RaceClock, &RaceController::updateraceclock},
        {&m_lapClocks, RaceController::LapClocks, &RaceController::updatelapclocks},
        {&m_poll, RaceController::CuPoll, &RaceController::cupoll},
        {&m_engine, RaceController::Engine, &RaceController::processlaps},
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
            (m_race.*(b.step))();
            if (selfPausing && m_race.isActive(b.activity))
                b.timer->start();
        });
    }
    connect(&race, &RaceController::activitiesChanged, this, &RaceTimers::follow);
    follow(race.activities());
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
    set(m_lapClocks, RaceController::LapClocks);
    set(m_poll, RaceController::CuPoll);
    set(m_engine, RaceController::Engine);
}
}
