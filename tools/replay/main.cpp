// zvt-replay: runs a recorded CU session through the poller and the race
// engine with simulated time and prints what the board would have counted.
#include "race/replay.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        QTextStream(stdout) << zvt::replayUsage() << '\n';
        return 0;
    }

    zvt::ReplayOptions options;
    QString tracePath;
    QString error;
    if (!zvt::parseReplayArguments(args, &options, &tracePath, &error)) {
        err << "zvt-replay: " << error << '\n' << zvt::replayUsage() << '\n';
        return 2;
    }
    const zvt::CuTrace trace = zvt::readCuTraceFile(tracePath);
    if (!trace.ok()) {
        err << "zvt-replay: " << tracePath;
        if (trace.errorLine > 0)
            err << ':' << trace.errorLine;
        err << ": " << trace.error << '\n';
        return 2;
    }
    const zvt::ReplayOutcome outcome = zvt::runReplay(trace, options);
    if (!outcome.error.isEmpty()) {
        err << "zvt-replay: " << outcome.error << '\n';
        return 2;
    }
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    for (const QString &line : outcome.lines)
        out << line << '\n';
    return 0;
}
