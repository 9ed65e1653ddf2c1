#pragma once
// Starting the CU simulator program (zvt-cusim) from a test.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>
#include <chrono>

#include "testsupport.h"

namespace zvttest {

// The system's monotonic clock in microseconds: the clock of the
// simulator's log of lap messages sent.
inline qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A lap message the simulator wrote to the line (--sent): when its closing
// "$" went out (nowUs()), the car and the CU timer value.
struct SentLap {
    qint64 atUs = 0;
    int car = 0;
    qint32 timer = 0;
};

inline QVector<SentLap> readSent(const QString &path)
{
    QVector<SentLap> out;
    for (const QByteArray &line : readAll(path).split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() == 3 && !line.startsWith('#'))
            out.append({f[0].toLongLong(), f[1].toInt(), f[2].toInt()});
    }
    return out;
}

// The simulator beside the test programs (ZVT_BIN_DIR, set by CTest).
inline QString cusimPath()
{
    return qEnvironmentVariable("ZVT_BIN_DIR") + QStringLiteral("/zvt-cusim");
}

// Starts the simulator and returns the device path it prints first; empty
// when it did not start or printed nothing within 5 s.
inline QString startCusim(QProcess &p, const QStringList &args)
{
    p.setProgram(cusimPath());
    p.setArguments(args);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start();
    if (!p.waitForStarted(5000))
        return QString();
    QElapsedTimer t;
    t.start();
    while (!p.canReadLine() && t.elapsed() < 5000)
        p.waitForReadyRead(100);
    return QString::fromLocal8Bit(p.readLine()).trimmed();
}
}
