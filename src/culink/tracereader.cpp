#include "culink/tracereader.h"

#include <QFile>

namespace zvt {
namespace {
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

bool parseWholeField(const QByteArray &field, qint64 *out)
{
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

bool unescapeTraceBytes(const QByteArray &field, QByteArray *out)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c != '\\') {
            bytes.append(c);
            continue;
        }
        if (i + 3 >= field.size())
            return false;
        if (field.at(i + 1) != 'x')
            return false;
        const int hi = hexValue(field.at(i + 2));
        const int lo = hexValue(field.at(i + 3));
        if (hi < 0 || lo < 0)
            return false;
        bytes.append(static_cast<char>(hi << 4 | lo));
        i += 3;
    }
    *out = bytes;
    return true;
}

CuTrace parseCuTrace(const QByteArray &text)
{
    CuTrace trace;
    const QList<QByteArray> lines = text.split('\n');
    auto fail = [&trace](int line, const QString &why) {
        trace.error = why;
        trace.errorLine = line;
        return trace;
    };
    bool headerSeen = false;
    for (int n = 0; n < lines.size(); ++n) {
        QByteArray line = lines.at(n);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!headerSeen) {
            if (line != cuTraceHeader().toLatin1())
                return fail(n + 1, QStringLiteral("not a CU trace: the first line must be \"%1\"").arg(cuTraceHeader()));
            headerSeen = true;
            continue;
        }
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 4)
            return fail(n + 1, QStringLiteral("expected 4 TAB-separated fields, found %1").arg(fields.size()));
        CuTraceEvent ev;
        qint64 port = 0;
        if (!parseWholeField(fields.at(0), &ev.ms))
            return fail(n + 1, QStringLiteral("bad time \"%1\"").arg(QString::fromLatin1(fields.at(0).left(40))));
        if (!parseWholeField(fields.at(1), &port) || port > 8)
            return fail(n + 1, QStringLiteral("bad port \"%1\"").arg(QString::fromLatin1(fields.at(1).left(40))));
        ev.port = int(port);
        if (fields.at(2) == "R")
            ev.isRead = true;
        else if (fields.at(2) != "W")
            return fail(n + 1, QStringLiteral("direction must be W or R"));
        if (!unescapeTraceBytes(fields.at(3), &ev.bytes))
            return fail(n + 1, QStringLiteral("bad escape in the bytes"));
        trace.events.append(ev);
    }
    if (!headerSeen)
        return fail(1, QStringLiteral("empty file: not a CU trace"));
    return trace;
}

CuTrace readCuTraceFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        CuTrace trace;
        trace.error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return trace;
    }
    return parseCuTrace(f.readAll());
}
}
