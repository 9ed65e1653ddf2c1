/*
 * Replays a recording's race-port reads by time. TraceFeed pulls events one at a time from its
 * source, keeps one event ahead, and moves each read whose time has come into its port's waiting
 * bytes. TraceReplayPort::readAll advances the feed to the clock's now and takes only its own
 * port's bytes.
 */
#include "culink/replayport.h"
#include "shell/clock.h"

#include <memory>

namespace zvt {

TraceFeed::TraceFeed(Source source) : m_source(std::move(source)) {}

TraceFeed::Source TraceFeed::fromEvents(const QVector<CuTraceEvent> &events)
{
    // The index is shared, so copies of the returned function advance together. The events vector
    // is captured by reference and must outlive the source.
    auto next = std::make_shared<qsizetype>(0);
    return [&events, next](CuTraceEvent *ev) {
        if (*next >= events.size())
            return false;
        *ev = events.at((*next)++);
        return true;
    };
}

bool TraceFeed::fetch()
{
    while (!m_hasAhead && !m_ended) {
        if (!m_source || !m_source(&m_ahead)) {
            m_ended = true;
            break;
        }
        // Only reads of the race ports matter; the clock never goes back.
        m_hasAhead = m_ahead.isRead && m_ahead.port >= 1 && m_ahead.port <= 8;
        if (m_hasAhead) {
            m_latest = qMax(m_latest, m_ahead.ms);
            m_ahead.ms = m_latest;
        }
    }
    return m_hasAhead;
}

void TraceFeed::advanceTo(qint64 nowMs)
{
    // Stops at the first read later than nowMs, which stays held as m_ahead for the next call.
    while (fetch() && m_ahead.ms <= nowMs) {
        m_waiting[size_t(m_ahead.port)].append(m_ahead.bytes);
        m_hasAhead = false;
    }
}

QByteArray TraceFeed::take(int port)
{
    if (port < 1 || port > 8)
        return QByteArray();
    QByteArray out;
    // The swap hands out the port's waiting bytes and empties them in one step.
    out.swap(m_waiting[size_t(port)]);
    return out;
}

bool TraceFeed::readsLeft() const
{
    for (const QByteArray &w : m_waiting)
        if (!w.isEmpty())
            return true;
    // With nothing waiting, reads are left only while an event is held ahead or the source has not
    // ended.
    return m_hasAhead || !m_ended;
}

QByteArray TraceReplayPort::readAll()
{
    m_feed.advanceTo(clock().nowMs());
    return m_feed.take(m_port);
}
}
