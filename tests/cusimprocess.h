#pragma once
// Starting the CU simulator program (zvt-cusim) from a test.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace zvttest {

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
