#pragma once
#include "race/racecontrol.h"

#include <QObject>
#include <QTimer>
#include <memory>

namespace zvt {

// Real-time driver of a race controller's activities for the race control
// screen, while each is on: the race clock every second, the CU poll every
// 50 ms, and the engine pass whenever it has something to do: right after a
// poll that brought news (a lap, a fuel level), and when a knock-out car's
// lap clock passes the maximum. An engine with nothing to do is not woken:
// a timer every 10 ms would wake the program 100 times a second for nothing.
class RaceTimers : public QObject {
    Q_OBJECT
public:
    explicit RaceTimers(RaceController &race, QObject *parent = nullptr);

private:
    void follow(int activities);
    void runStep(QTimer *timer, RaceController::Activity a);
    // The next engine pass: now when the CU brought news, else at the next
    // knock-out deadline, else none.
    void scheduleEngine();

    RaceController &m_race;
    // Gone with this object: a step that closed the screen can tell.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    QTimer m_clock;
    QTimer m_poll;
    QTimer m_engine;
    quint64 m_engineSaw = 0; // the CU feed's revision at the last engine pass
};
}
