#include "culink/replayport.h"
#include "shell/clock.h"

namespace zvt {

TraceReplayPort::TraceReplayPort(const QVector<CuTraceEvent> &events, int portIndex)
{
    qint64 latest = 0;
    for (const CuTraceEvent &ev : events) {
        if (!ev.isRead || ev.port != portIndex)
            continue;
        // A recording's clock never goes back; a hand-edited one that does
        // keeps its lines in file order.
        latest = qMax(latest, ev.ms);
        m_reads.append({latest, ev.bytes});
    }
}

QByteArray TraceReplayPort::readAll()
{
    const qint64 now = clock().nowMs();
    QByteArray out;
    while (m_next < m_reads.size() && m_reads.at(m_next).ms <= now) {
        out.append(m_reads.at(m_next).bytes);
        ++m_next;
    }
    return out;
}

qint64 TraceReplayPort::lastReadMs() const
{
    return m_reads.isEmpty() ? -1 : m_reads.constLast().ms;
}
}
