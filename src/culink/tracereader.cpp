/*
 * Encodes the bytes field of recording lines and reads recordings back. escapeTraceBytes and
 * unescapeTraceBytes are inverses. CuTraceReader pulls one line at a time from a device into a
 * reused buffer, checks the header once, skips blank lines and splits every other line into four
 * fields with parseLine. Once fail() records a fault, the reader returns nothing more.
 * parseCuTrace and readCuTraceFile wrap a buffer or a file in a reader and collect events until
 * the end or the first fault.
 */
#include "culink/tracereader.h"

#include <QBuffer>
#include <QFile>

namespace zvt {
namespace {
// Returns -1 for any non-hex character, so the caller can reject the escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool parseWholeField(QByteArrayView field, qint64 *out)
{
    // Only plain digits are accepted, with no sign or spaces. The cap of 18 digits keeps the
    // largest accepted value, eighteen nines, below the qint64 maximum, so the accumulation cannot
    // overflow.
    if (field.isEmpty() || field.size() > 18)
        return false;
    qint64 v = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
}
}

QString cuTraceHeader()
{
    return QStringLiteral("# zvt cu trace 1");
}

QByteArray escapeTraceBytes(const QByteArray &bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // "$" stays as it is; 0x0D becomes "\x0D". A backslash becomes "\x5C", so any backslash in
        // a field starts an escape and the decoding is unambiguous.
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out.append(ch);
        } else {
            out.append("\\x");
            out.append(kHex[b >> 4]);
            out.append(kHex[b & 0xF]);
        }
    }
    return out;
}

bool unescapeTraceBytes(QByteArrayView field, QByteArray *out)
{
    // Most reads are printable text: one copy.
    if (!field.contains('\\')) {
        *out = field.toByteArray();
        return true;
    }
    QByteArray bytes;
    bytes.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c != '\\') {
            bytes.append(c);
            continue;
        }
        // A backslash must be followed by three more characters, so a field ending in "\x4" fails.
        if (i + 3 >= field.size())
            return false;
        if (field.at(i + 1) != 'x')
            return false;
        const int hi = hexValue(field.at(i + 2));
        const int lo = hexValue(field.at(i + 3));
        if (hi < 0 || lo < 0)
            return false;
        bytes.append(static_cast<char>(hi << 4 | lo));
        // Skips the "x" and the two digits; the loop's increment then moves past the last one.
        i += 3;
    }
    *out = bytes;
    return true;
}

CuTraceReader::CuTraceReader(QIODevice *device) : m_device(device) {}

// A non-empty m_error makes every later next() return false, so a fault ends the reading for good.
bool CuTraceReader::fail(const QString &why)
{
    m_error = why;
    m_errorLine = m_line;
    return false;
}

bool CuTraceReader::next(CuTraceEvent *ev)
{
    if (!m_error.isEmpty() || !m_device)
        return false;
    for (;;) {
        if (!readLine()) {
            if (!m_headerSeen) {
                m_line = 1;
                return fail(QStringLiteral("empty file: not a CU trace"));
            }
            return false; // the end
        }
        ++m_line;
        // Stripping "\n" and then "\r" lets files with CRLF line endings read the same.
        if (m_buffer.endsWith('\n'))
            m_buffer.chop(1);
        if (m_buffer.endsWith('\r'))
            m_buffer.chop(1);
        if (!m_headerSeen) {
            // The header must match exactly, without leading or trailing spaces.
            if (m_buffer != cuTraceHeader().toLatin1())
                return fail(QStringLiteral("not a CU trace: the first line must be \"%1\"").arg(cuTraceHeader()));
            m_headerSeen = true;
            continue;
        }
        if (m_buffer.isEmpty())
            continue;
        return parseLine(ev);
    }
}

bool CuTraceReader::readLine()
{
    // Into the same buffer every time: no allocation per line.
    constexpr qsizetype kChunk = 4096;
    // QIODevice::readLine(char*, maxSize) stores at most maxSize - 1 bytes plus a terminating
    // zero, so a full chunk yields 4095 bytes. A 5000-byte line is read as 4095 bytes and then
    // 905, with both appended to the buffer.
    m_buffer.resize(0);
    for (;;) {
        const qsizetype had = m_buffer.size();
        m_buffer.resize(had + kChunk);
        const qint64 n = m_device->readLine(m_buffer.data() + had, kChunk);
        m_buffer.resize(had + qMax<qint64>(0, n));
        // At the end of the data, a last line without a newline still counts when part of it was
        // read.
        if (n <= 0)
            return had > 0;
        // The line is complete when a newline arrived, or when fewer than a full chunk came back
        // because the data ended.
        if (m_buffer.endsWith('\n') || n < kChunk - 1)
            return true;
    }
}

bool CuTraceReader::parseLine(CuTraceEvent *ev)
{
    // Four fields cut at their TABs, without a list of copies per line.
    qsizetype cut[3];
    qsizetype from = 0;
    for (int f = 0; f < 3; ++f) {
        cut[f] = m_buffer.indexOf('\t', from);
        if (cut[f] < 0)
            return fail(QStringLiteral("expected 4 TAB-separated fields, found %1").arg(f + 1));
        from = cut[f] + 1;
    }
    if (m_buffer.indexOf('\t', from) >= 0)
        return fail(QStringLiteral("expected 4 TAB-separated fields, found %1").arg(m_buffer.count('\t') + 1));
    const QByteArrayView line(m_buffer);
    const QByteArrayView time = line.first(cut[0]);
    const QByteArrayView port = line.sliced(cut[0] + 1, cut[1] - cut[0] - 1);
    const QByteArrayView direction = line.sliced(cut[1] + 1, cut[2] - cut[1] - 1);
    qint64 portValue = 0;
    if (!parseWholeField(time, &ev->ms))
        return fail(QStringLiteral("bad time \"%1\"").arg(QString::fromLatin1(time.first(qMin<qsizetype>(40, time.size())))));
    // Only digits pass parseWholeField, so the port is 0 to 8 and never negative.
    if (!parseWholeField(port, &portValue) || portValue > 8)
        return fail(QStringLiteral("bad port \"%1\"").arg(QString::fromLatin1(port.first(qMin<qsizetype>(40, port.size())))));
    ev->port = int(portValue);
    if (direction == "R")
        ev->isRead = true;
    else if (direction == "W")
        ev->isRead = false;
    else
        return fail(QStringLiteral("direction must be W or R"));
    // The bytes field is the rest of the line and may be empty (an empty read).
    if (!unescapeTraceBytes(line.sliced(cut[2] + 1), &ev->bytes))
        return fail(QStringLiteral("bad escape in the bytes"));
    return true;
}

namespace {
// Events read before a fault are kept; the error and its line come along with them.
CuTrace readWhole(QIODevice *device)
{
    CuTraceReader reader(device);
    CuTrace trace;
    CuTraceEvent ev;
    while (reader.next(&ev))
        trace.events.append(ev);
    trace.error = reader.error();
    trace.errorLine = reader.errorLine();
    return trace;
}
}

CuTrace parseCuTrace(const QByteArray &text)
{
    QBuffer buffer;
    buffer.setData(text);
    // The buffer reads its own copy of the text.
    buffer.open(QIODevice::ReadOnly);
    return readWhole(&buffer);
}

CuTrace readCuTraceFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        CuTrace trace;
        trace.error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return trace;
    }
    return readWhole(&f);
}
}
