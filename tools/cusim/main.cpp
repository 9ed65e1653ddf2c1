// zvt-cusim: serves a simulated CU on a pseudo-terminal.
//
//   zvt-cusim SCENARIO [--link PATH] [--crossings FILE] [--sent FILE]
//
// SCENARIO is a scenario file (JSON, see src/culink/README.md) or "tryit"
// for the built-in six cars. The first line of output is the device path to
// open. --sent logs each lap message the moment its last byte was written,
// on the system's monotonic clock (for latency measurements). The simulator
// stops by itself at the end of the scenario (or at its disconnect event),
// and on SIGINT/SIGTERM.
#include "culink/cumessage.h"
#include "culink/cumodel.h"
#include "culink/cuscenario.h"
#include "pseudoterminal.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <chrono>
#include <cstdio>

namespace {
volatile std::sig_atomic_t g_stop = 0;

int usage(const char *why)
{
    std::fprintf(stderr, "zvt-cusim: %s\nusage: zvt-cusim SCENARIO|tryit [--link PATH] [--crossings FILE] [--sent FILE]\n",
                 why);
    return 2;
}

// Opens a new pseudo-terminal, publishes it under the link name (if any)
// and prints its path for whoever waits for the line.
bool openLine(PseudoTerminal &pty, const QString &linkPath)
{
    QString error;
    if (!pty.open(&error)) {
        std::fprintf(stderr, "zvt-cusim: %s\n", error.toLocal8Bit().constData());
        return false;
    }
    if (!linkPath.isEmpty() && !publishLink(pty.devicePath(), linkPath, &error)) {
        std::fprintf(stderr, "zvt-cusim: cannot publish %s: %s\n", linkPath.toLocal8Bit().constData(),
                     error.toLocal8Bit().constData());
        return false;
    }
    std::printf("%s\n", pty.devicePath().toLocal8Bit().constData());
    std::fflush(stdout);
    return true;
}

// Logs every lap message in the bytes written to the line, stamped with the
// monotonic clock when its closing "$" went out. Messages may be split
// across writes; the unfinished tail waits for the next write.
class SentLapLog {
public:
    bool open(const QString &path)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        m_file.write("# zvt cusim sent laps 1\n");
        m_file.flush();
        return true;
    }
    bool isOpen() const { return m_file.isOpen(); }
    void written(const QByteArray &bytes)
    {
        if (!m_file.isOpen())
            return;
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        m_pending += bytes;
        qsizetype end;
        while ((end = m_pending.indexOf('$')) >= 0) {
            const auto lap = zvt::cu::decodeLap(zvt::cu::fromBytes(m_pending.left(end + 1)));
            m_pending.remove(0, end + 1);
            if (lap)
                m_file.write(QByteArray::number(static_cast<qlonglong>(us)) + '\t' + QByteArray::number(lap->car)
                             + '\t' + QByteArray::number(lap->timerMs) + '\n');
        }
        if (m_pending.size() > 64) // noise without "$": nothing to wait for
            m_pending.clear();
        m_file.flush();
    }
    // A pulled cable loses what was on the way.
    void lineLost() { m_pending.clear(); }

private:
    QFile m_file;
    QByteArray m_pending;
};
}

int main(int argc, char *argv[])
{
    QString scenarioArg, linkPath, crossingsPath, sentPath;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if ((a == QLatin1String("--link") || a == QLatin1String("--crossings") || a == QLatin1String("--sent"))
            && i + 1 < argc) {
            QString &value = a == QLatin1String("--link") ? linkPath
                             : a == QLatin1String("--crossings") ? crossingsPath
                                                                 : sentPath;
            value = QString::fromLocal8Bit(argv[++i]);
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage("unknown option or missing value");
        } else if (scenarioArg.isEmpty()) {
            scenarioArg = a;
        } else {
            return usage("more than one scenario given");
        }
    }
    if (scenarioArg.isEmpty())
        return usage("no scenario given");

    zvt::CuScenario scenario;
    if (scenarioArg == QLatin1String("tryit")) {
        scenario = zvt::CuScenario::tryIt(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    } else {
        QString error;
        const auto loaded = zvt::CuScenario::load(scenarioArg, &error);
        if (!loaded) {
            std::fprintf(stderr, "zvt-cusim: %s\n", error.toLocal8Bit().constData());
            return 2;
        }
        scenario = *loaded;
    }

    QFile crossings;
    if (!crossingsPath.isEmpty()) {
        crossings.setFileName(crossingsPath);
        if (!crossings.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "zvt-cusim: cannot write %s\n", crossingsPath.toLocal8Bit().constData());
            return 2;
        }
        crossings.write("# zvt cusim crossings 1\n");
        crossings.flush();
    }

    SentLapLog sent;
    if (!sentPath.isEmpty() && !sent.open(sentPath)) {
        std::fprintf(stderr, "zvt-cusim: cannot write %s\n", sentPath.toLocal8Bit().constData());
        return 2;
    }

    PseudoTerminal pty;
    if (!openLine(pty, linkPath))
        return 1;
    installStopSignals(&g_stop);

    zvt::CuModel model(scenario);
    if (crossings.isOpen()) {
        model.onCrossing = [&crossings](const zvt::SimCrossing &c) {
            crossings.write(QByteArray::number(c.atMs) + '\t' + QByteArray::number(c.car) + '\t'
                            + QByteArray::number(c.cuTimerMs) + '\t' + QByteArray::number(c.drivenMs) + '\n');
            crossings.flush();
        };
    }

    QElapsedTimer timer;
    timer.start();
    bool plugged = true;
    while (!g_stop) {
        qint64 now = timer.elapsed();
        model.advanceTo(now);
        if (model.isGoneAt(now))
            break;
        // The cable goes out: the device vanishes; back in: a new device
        // under the same link name, as a USB adapter plugged in again.
        if (plugged == model.isUnpluggedAt(now)) {
            plugged = !plugged;
            if (!plugged) {
                if (!linkPath.isEmpty())
                    removeLink(pty.devicePath(), linkPath);
                pty.close();
                sent.lineLost();
            } else if (!openLine(pty, linkPath)) {
                return 1;
            }
        }
        // Wake up for the next answer due, the device going away, or at
        // least every 20 ms for timed events.
        qint64 wait = 20;
        if (model.nextOutputMs() >= 0)
            wait = qMin(wait, model.nextOutputMs() - now);
        if (model.goneAtMs() >= 0)
            wait = qMin(wait, model.goneAtMs() - now);
        if (model.nextPlugChangeMs(now) >= 0)
            wait = qMin(wait, model.nextPlugChangeMs(now) - now);
        const QByteArray in = pty.read(static_cast<int>(qMax<qint64>(0, wait)));
        now = timer.elapsed();
        if (!in.isEmpty())
            model.receive(in, now);
        const QByteArray out = model.takeOutput(now);
        if (!out.isEmpty()) {
            if (pty.write(out))
                sent.written(out);
            else
                sent.lineLost();
        }
    }

    if (!linkPath.isEmpty())
        removeLink(pty.devicePath(), linkPath);
    pty.close();
    return 0;
}
