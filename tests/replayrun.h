#pragma once
// zvt-replay run as a process to its end: its exit code, its output lines
// and what it said on stderr.
#include <QProcess>
#include <QStringList>

namespace zvttest {
struct ToolRun {
    int exitCode = -1; // -1: it did not end in time
    QStringList out;
    QString err;
};

inline ToolRun runReplay(const QStringList &args, int timeoutMs = 120000)
{
    QProcess p;
    p.start(qEnvironmentVariable("ZVT_BIN_DIR") + QStringLiteral("/zvt-replay"), args);
    ToolRun r;
    if (!p.waitForFinished(timeoutMs))
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
}
