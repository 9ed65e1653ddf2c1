#pragma once
#include <QObject>
#include <QTimer>

namespace zvt {
class RaceController;

// Real-time driver of a race controller's activities for the race control
// screen: one timer per activity, running while the activity is on (race
// clock 1 s, lap clocks 1 ms, CU poll 50 ms, engine 10 ms).
class RaceTimers : public QObject {
    Q_OBJECT
public:
    explicit RaceTimers(RaceController &race, QObject *parent = nullptr);

private:
    void follow(int activities);

    RaceController &m_race;
    QTimer m_clock;
    QTimer m_lapClocks;
    QTimer m_poll;
    QTimer m_engine;
};
}
