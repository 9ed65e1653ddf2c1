/*
 * Keeps one due time per activity in kOrder's order, with -1 meaning off. follow tracks which
 * activities are on; the driving loop waits until nextDueMs and then calls runDue.
 */
#include "race/activityschedule.h"

namespace zvt {

void ActivitySchedule::follow(int activities, qint64 nowMs)
{
    for (size_t i = 0; i < kOrder.size(); ++i) {
        const bool on = (activities & kOrder[i]) != 0;
        if (!on)
            m_due[i] = -1;
        else if (m_due[i] < 0)
            m_due[i] = nowMs + RaceController::intervalMs(kOrder[i]);
    }
}

void ActivitySchedule::setDue(RaceController::Activity a, qint64 dueMs)
{
    for (size_t i = 0; i < kOrder.size(); ++i)
        if (kOrder[i] == a && m_due[i] >= 0)
            m_due[i] = dueMs;
}

qint64 ActivitySchedule::nextDueMs() const
{
    qint64 next = -1;
    for (qint64 d : m_due)
        if (d >= 0 && (next < 0 || d < next))
            next = d;
    return next;
}

void ActivitySchedule::runDue(qint64 nowMs, const RaceController &race, const Step &step,
                              const std::function<bool()> &done)
{
    for (size_t i = 0; i < kOrder.size(); ++i) {
        if (done && done())
            return;
        if (m_due[i] < 0 || m_due[i] > nowMs)
            continue;
        // Rescheduled from nowMs rather than from the old due time, and before the step, so a
        // setDue or follow() made by the step is not overwritten.
        m_due[i] = nowMs + RaceController::intervalMs(kOrder[i]);
        step(kOrder[i]);
        // A step that switched its own activity off and on again has made
        // it due afresh through follow().
        if (!race.isActive(kOrder[i]))
            m_due[i] = -1;
    }
}
}
