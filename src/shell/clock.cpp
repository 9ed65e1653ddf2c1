/*
 * Gives the program one clock: the installed one when set, else a system clock.
 */
#include "shell/clock.h"

#include <QElapsedTimer>
#include <QThread>

namespace zvt {
namespace {
class SystemClock : public Clock {
public:
    SystemClock() { m_timer.start(); }
    qint64 nowMs() const override { return m_timer.elapsed(); }
    void sleepMs(int ms) override
    {
        if (ms > 0)
            QThread::msleep(static_cast<unsigned long>(ms));
    }
private:
    QElapsedTimer m_timer;
};

Clock *g_clock = nullptr;
}

Clock &clock()
{
    // Made on the first call, so the system clock's milliseconds count from then.
    static SystemClock system;
    return g_clock ? *g_clock : system;
}

void setClock(Clock *c)
{
    g_clock = c;
}
}
