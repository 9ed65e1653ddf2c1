// zvt-cusim: serves a simulated CU on a pseudo-terminal.
//
//   zvt-cusim SCENARIO [--link PATH] [--crossings FILE]
//
// SCENARIO is a scenario file (JSON, see src/culink/README.md) or "tryit"
// for the built-in six cars. The first line of output is the device path to
// open. The simulator stops by itself at the end of the scenario (or at its
// disconnect event), and on SIGINT/SIGTERM.
#include "culink/cumodel.h"
#include "culink/cuscenario.h"
#include "pseudoterminal.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cstdio>

namespace {
volatile std::sig_atomic_t g_stop = 0;

int usage(const char *why)
{
    std::fprintf(stderr, "zvt-cusim: %s\nusage: zvt-cusim SCENARIO|tryit [--link PATH] [--crossings FILE]\n", why);
    return 2;
}
}

int main(int argc, char *argv[])
{
    QString scenarioArg, linkPath, crossingsPath;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if ((a == QLatin1String("--link") || a == QLatin1String("--crossings")) && i + 1 < argc) {
            (a == QLatin1String("--link") ? linkPath : crossingsPath) = QString::fromLocal8Bit(argv[++i]);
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

    PseudoTerminal pty;
    QString error;
    if (!pty.open(&error)) {
        std::fprintf(stderr, "zvt-cusim: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    if (!linkPath.isEmpty() && !publishLink(pty.devicePath(), linkPath, &error)) {
        std::fprintf(stderr, "zvt-cusim: cannot publish %s: %s\n", linkPath.toLocal8Bit().constData(),
                     error.toLocal8Bit().constData());
        return 1;
    }
    installStopSignals(&g_stop);
    std::printf("%s\n", pty.devicePath().toLocal8Bit().constData());
    std::fflush(stdout);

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
            } else {
                if (!pty.open(&error)) {
                    std::fprintf(stderr, "zvt-cusim: %s\n", error.toLocal8Bit().constData());
                    return 1;
                }
                if (!linkPath.isEmpty() && !publishLink(pty.devicePath(), linkPath, &error)) {
                    std::fprintf(stderr, "zvt-cusim: cannot publish %s: %s\n", linkPath.toLocal8Bit().constData(),
                                 error.toLocal8Bit().constData());
                    return 1;
                }
                std::printf("%s\n", pty.devicePath().toLocal8Bit().constData());
                std::fflush(stdout);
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
        if (!out.isEmpty())
            pty.write(out);
    }

    if (!linkPath.isEmpty())
        removeLink(pty.devicePath(), linkPath);
    pty.close();
    return 0;
}
