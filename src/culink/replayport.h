#pragma once
#include "culink/tracereader.h"
#include "culink/portservice.h"

namespace zvt {

// A race port that plays back the reads a trace recorded for one CU port
// index. A read at time t (the clock service's time, trace milliseconds)
// returns the bytes of every recorded read up to t that no earlier read
// returned, as a serial port returns what piled up since the last read.
// Writes are accepted and dropped; opening always works.
class TraceReplayPort : public PortService {
public:
    TraceReplayPort(const QVector<CuTraceEvent> &events, int portIndex);

    void setComNumber(int com) override { m_com = com; }
    int comNumber() const override { return m_com; }
    bool open() override { m_open = true; return true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray &) override { return m_open; }
    QByteArray readAll() override;
    Error lastError() const override { return {}; }

    // Time of the last recorded read of this port; -1 when there is none.
    qint64 lastReadMs() const;
    // Some recorded read has not been returned yet.
    bool readsLeft() const { return m_next < m_reads.size(); }

private:
    struct Read {
        qint64 ms;
        QByteArray bytes;
    };
    QVector<Read> m_reads;
    int m_next = 0;
    int m_com = 0;
    bool m_open = false;
};
}
