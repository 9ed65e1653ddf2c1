#pragma once
#include <QByteArray>
#include <QString>
#include <QVector>

class QIODevice;

namespace zvt {

// One line of a CU traffic recording: milliseconds since the recording
// started, the CU port index (1..8, 0 for the search port), a write or a read,
// and the bytes.
struct CuTraceEvent {
    qint64 ms = 0;
    int port = 0;
    bool isRead = false;
    QByteArray bytes;
};

struct CuTrace {
    QVector<CuTraceEvent> events; // in file order
    QString error;                // empty when the whole text was read
    int errorLine = 0;            // 1-based line of the first fault
    bool ok() const { return error.isEmpty(); }
};

// The first line of every recording.
QString cuTraceHeader();

// Reads a recording line by line, as a stream: memory stays the same
// whatever the recording's length. The first line must be the header; blank
// lines are skipped. A malformed line stops the reading with an error naming
// it. Never throws, whatever the input.
class CuTraceReader {
public:
    explicit CuTraceReader(QIODevice *device); // open for reading; not owned
    // The next event; false at the end or at the first fault (error()).
    bool next(CuTraceEvent *ev);
    QString error() const { return m_error; }
    int errorLine() const { return m_errorLine; } // 1-based
    int linesRead() const { return m_line; }

private:
    bool readLine();
    bool parseLine(CuTraceEvent *ev);
    bool fail(const QString &why);

    QIODevice *m_device;
    QByteArray m_buffer;
    int m_line = 0;
    bool m_headerSeen = false;
    QString m_error;
    int m_errorLine = 0;
};

// Reads a whole recording into memory. The first line must be the header;
// blank lines are skipped. A malformed line stops the reading with an error naming it; the
// events before it are kept. Never throws, whatever the input.
CuTrace parseCuTrace(const QByteArray &text);
CuTrace readCuTraceFile(const QString &path);

// The bytes field of a line: printable ASCII as is except backslash and TAB,
// every other byte as \xHH.
QByteArray escapeTraceBytes(const QByteArray &bytes);
// The inverse; false on a bad escape.
bool unescapeTraceBytes(QByteArrayView field, QByteArray *out);
}
