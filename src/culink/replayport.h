#pragma once
#include "culink/portservice.h"
#include "culink/tracereader.h"

#include <array>
#include <functional>

namespace zvt {

// The reads of a recording, taken from it as time goes on: only what a port
// has not returned yet is held, so a recording of any length replays in the
// same memory. A recording's lines are in time order; one that is not (hand
// edited) is taken in file order.
class TraceFeed {
public:
    // The recording's events, one per call; false at its end.
    using Source = std::function<bool(CuTraceEvent *)>;
    explicit TraceFeed(Source source);
    // The events of a recording in memory.
    static Source fromEvents(const QVector<CuTraceEvent> &events);

    // Takes the recording on to nowMs: its reads up to then wait on their ports.
    void advanceTo(qint64 nowMs);
    // The bytes waiting on a port, taken away.
    QByteArray take(int port);
    // Some read has not been returned yet, or the recording goes on.
    bool readsLeft() const;

private:
    bool fetch();

    Source m_source;
    CuTraceEvent m_ahead;
    bool m_hasAhead = false;
    bool m_ended = false;
    qint64 m_latest = 0;
    std::array<QByteArray, 9> m_waiting{};
};

// A race port that plays back the reads a recording made on one CU port
// index. A read at time t (the clock service's time, recording milliseconds)
// returns the bytes of every recorded read up to t that no earlier read
// returned, as a serial port returns what piled up since the last read.
// Writes are accepted and dropped; opening always works.
class TraceReplayPort : public PortService {
public:
    TraceReplayPort(TraceFeed &feed, int portIndex) : m_feed(feed), m_port(portIndex) {}

    void setComNumber(int com) override { m_com = com; }
    int comNumber() const override { return m_com; }
    bool open() override { m_open = true; return true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray &) override { return m_open; }
    QByteArray readAll() override;
    Error lastError() const override { return {}; }

private:
    TraceFeed &m_feed;
    int m_port;
    int m_com = 0;
    bool m_open = false;
};
}
