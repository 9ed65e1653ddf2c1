#pragma once
#include "race/racecontrol.h"

#include <QObject>
#include <QTimer>
#include <memory>

namespace zvt {

// Real-time driver of a race controller's activities for the race control
// screen: one timer per activity with a step, running while the activity
// is on (race clock 1 s, CU poll 50 ms, engine 10 ms).
class RaceTimers : public QObject {
    Q_OBJECT
public:
    explicit RaceTimers(RaceController &race, QObject *parent = nullptr);

private:
    void follow(int activities);
    void runStep(RaceController::Activity a);

    RaceController &m_race;
    // Gone with this object: a step that closed the screen can tell.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    QTimer m_clock;
    QTimer m_poll;
    QTimer m_engine;
};
}
