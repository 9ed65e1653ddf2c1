#pragma once
#include <QtGlobal>

namespace zvt {
// Monotonic time and the short blocking waits (fade steps, the pause after a
// port poll). Tests install a clock whose waits return at once and advance
// its time, so nothing in a test waits for real.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;   // monotonic milliseconds
    virtual void sleepMs(int ms) = 0;   // blocks, handles no events
};

Clock &clock();
// Installs a clock (not owned); nullptr restores the system clock.
void setClock(Clock *c);

// A clock for tests: time moves only when told to or when sleeping.
class ManualClock : public Clock {
public:
    qint64 nowMs() const override { return m_now; }
    void sleepMs(int ms) override { m_now += ms; m_slept += ms; }
    void advance(qint64 ms) { m_now += ms; }
    qint64 slept() const { return m_slept; }
private:
    qint64 m_now = 1000;
    qint64 m_slept = 0;
};
}
