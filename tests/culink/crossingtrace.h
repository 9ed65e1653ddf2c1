#pragma once
// A recorded CU session made from car crossings, for replays in tests.
#include "culink/fakecuport.h"
#include "culink/tracereader.h"

#include <QPair>
#include <QVector>
#include <functional>
#include <map>

namespace zvttest {
// CU port 1 read every 50 ms up to endMs: a lap message when a car crossed
// since the last answer (one an answer, the others wait; the CU clock equals
// trace time), else a status message with the fuel at that time (all full
// without fuelAt); nothing at all while silent.
inline zvt::CuTrace crossingTrace(const std::multimap<qint64, int> &crossings, qint64 endMs, qint64 silentFrom = -1,
                                  qint64 silentTo = -1,
                                  const std::function<std::array<int, 6>(qint64)> &fuelAt = {})
{
    zvt::CuTrace trace;
    QVector<QPair<int, qint64>> waiting;
    auto next = crossings.begin();
    for (qint64 ms = 0; ms <= endMs; ms += 50) {
        for (; next != crossings.end() && next->first <= ms; ++next)
            waiting.append({next->second, next->first});
        zvt::CuTraceEvent ev;
        ev.ms = ms;
        ev.port = 1;
        ev.isRead = true;
        if (ms >= silentFrom && ms < silentTo)
            ev.bytes.clear();
        else if (!waiting.isEmpty()) {
            const auto c = waiting.takeFirst();
            ev.bytes = lapMessage(c.first, qint32(c.second));
        } else {
            ev.bytes = fuelAt ? statusMessage(fuelAt(ms)) : statusMessage();
        }
        trace.events.append(ev);
    }
    return trace;
}
}
