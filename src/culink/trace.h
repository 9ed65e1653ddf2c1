#pragma once
#include "culink/portservice.h"

#include <QFile>
#include <memory>

namespace zvt {

// Recording of the CU traffic, for bug reports and for replaying a session.
// One event per line, TAB-separated: milliseconds since the recording
// started (steady clock), the CU port index (1..8, 0 for the search port),
// "W" or "R", and the bytes escaped by escapeTraceBytes. The first line is
// cuTraceHeader(). Reading a recording: tracereader.h.
class TraceRecorder {
public:
    // Starts a new recording in the file (replacing its contents).
    bool start(const QString &path, QString *error = nullptr);
    bool isRecording() const { return m_file.isOpen(); }
    void record(int port, char direction, const QByteArray &bytes);
    void stop();

private:
    QFile m_file;
    qint64 m_startMs = 0;
};

// The program's recorder, recording into the file ZVT_CU_TRACE names (a new
// recording when the name changes); null when traffic is not recorded.
TraceRecorder *traceRecorder();

// A port object that records every write and every read (an empty one too).
class TracingPort : public PortService {
public:
    TracingPort(std::unique_ptr<PortService> inner, int portIndex, TraceRecorder *recorder);

    void setComNumber(int com) override { m_inner->setComNumber(com); }
    int comNumber() const override { return m_inner->comNumber(); }
    bool open() override { return m_inner->open(); }
    void close() override { m_inner->close(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    bool write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    QByteArray awaitAnswer(int waitMs) override;
    Error lastError() const override { return m_inner->lastError(); }

private:
    std::unique_ptr<PortService> m_inner;
    int m_index;
    TraceRecorder *m_recorder;
};
}
