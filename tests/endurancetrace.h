#pragma once
// A long race on one CU for the scale figures: six cars of about 4.3 s a
// lap, answered every 50 ms poll with a lap message when a car crossed
// since the last answer, else a status message. Also written as a trace file.
#include "culink/fakecuport.h"
#include "culink/tracereader.h"

#include <QFile>
#include <QVector>
#include <array>

namespace zvttest {
// One CU answering every 50 ms poll: a lap message when a car crossed since
// the last answer (one per answer, the others wait), else a status message.
inline zvt::CuTrace endurance(qint64 durationMs, int *crossings)
{
    zvt::CuTrace t;
    t.events.reserve(int(durationMs / 50) + 2);
    std::array<qint64, 7> next{};
    quint32 seed = 12345;
    auto jitter = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return qint64((seed >> 16) % 401) - 200; // -200..200 ms
    };
    for (int car = 1; car <= 6; ++car)
        next[size_t(car)] = 500 + 150 * car;
    QVector<QPair<int, qint64>> waiting;
    const QByteArray status = zvttest::statusMessage({15, 14, 13, 12, 11, 10}); // shared by every answer
    *crossings = 0;
    for (qint64 ms = 0; ms <= durationMs; ms += 50) {
        for (int car = 1; car <= 6; ++car) {
            while (next[size_t(car)] <= ms) {
                waiting.append({car, next[size_t(car)]});
                next[size_t(car)] += 4200 + 40 * car + jitter();
                ++*crossings;
            }
        }
        zvt::CuTraceEvent ev;
        ev.ms = ms;
        ev.port = 1;
        ev.isRead = true;
        if (!waiting.isEmpty()) {
            const auto c = waiting.takeFirst();
            ev.bytes = zvttest::lapMessage(c.first, qint32(c.second));
        } else {
            ev.bytes = status;
        }
        t.events.append(ev);
    }
    return t;
}
}


namespace zvttest {
inline bool writeEnduranceTrace(const QString &path, qint64 durationMs, int *crossings)
{
    const zvt::CuTrace trace = endurance(durationMs, crossings);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(zvt::cuTraceHeader().toLatin1() + '\n');
    for (const zvt::CuTraceEvent &ev : trace.events)
        f.write(QByteArray::number(ev.ms) + "\t1\tR\t" + zvt::escapeTraceBytes(ev.bytes) + '\n');
    return true;
}
}
