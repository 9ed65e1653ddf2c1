/*
 * Writes CU traffic recordings and wraps a port so that its traffic reaches them. TraceRecorder
 * truncates the file, writes the header, then appends one line per event, timed from when the
 * recording started. traceRecorder() keeps one program-wide recorder and reads ZVT_CU_TRACE again
 * on every call, restarting the recording when the name changes. TracingPort owns the real port,
 * forwards each call to it and records what passes.
 */
#include "culink/trace.h"
#include "culink/tracereader.h"
#include "shell/clock.h"

#include <QDebug>

namespace zvt {

bool TraceRecorder::start(const QString &path, QString *error)
{
    stop();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    // Event times are relative to this moment, so a recording always starts near 0.
    m_startMs = clock().nowMs();
    m_file.write(cuTraceHeader().toLatin1());
    m_file.write("\n");
    m_file.flush();
    return true;
}

void TraceRecorder::record(int port, char direction, const QByteArray &bytes)
{
    if (!m_file.isOpen())
        return;
    // For example, a poll written on port 1 at 1520 ms gives the line "1520", TAB, "1", TAB, "W",
    // TAB, then the escaped bytes.
    QByteArray line = QByteArray::number(clock().nowMs() - m_startMs);
    line += '\t';
    line += QByteArray::number(port);
    line += '\t';
    line += direction;
    line += '\t';
    line += escapeTraceBytes(bytes);
    line += '\n';
    m_file.write(line);
    // Flushed at once: a trace is wanted most after a crash.
    m_file.flush();
}

void TraceRecorder::stop()
{
    if (m_file.isOpen())
        m_file.close();
}

TraceRecorder *traceRecorder()
{
    // Follows ZVT_CU_TRACE: a new file name starts a new recording.
    static TraceRecorder recorder;
    static QString current;
    const QString path = qEnvironmentVariable("ZVT_CU_TRACE");
    if (path != current) {
        current = path;
        recorder.stop();
        QString error;
        if (!path.isEmpty() && !recorder.start(path, &error))
            qWarning().noquote() << "CU trace" << path << "cannot be written:" << error;
    }
    // When the variable is empty, or the file cannot be opened, this returns null; callers must
    // check for that before wrapping a port.
    return recorder.isRecording() ? &recorder : nullptr;
}

// The recorder must not be null: write() and the reads call it without a check.
TracingPort::TracingPort(std::unique_ptr<PortService> inner, int portIndex, TraceRecorder *recorder)
    : m_inner(std::move(inner)), m_index(portIndex), m_recorder(recorder)
{
}

bool TracingPort::write(const QByteArray &bytes)
{
    const bool ok = m_inner->write(bytes);
    // A failed write is not recorded. Reads are always recorded, empty ones included.
    if (ok)
        m_recorder->record(m_index, 'W', bytes);
    return ok;
}

QByteArray TracingPort::readAll()
{
    const QByteArray data = m_inner->readAll();
    m_recorder->record(m_index, 'R', data);
    return data;
}

QByteArray TracingPort::awaitAnswer(int waitMs)
{
    const QByteArray data = m_inner->awaitAnswer(waitMs);
    m_recorder->record(m_index, 'R', data);
    return data;
}
}
