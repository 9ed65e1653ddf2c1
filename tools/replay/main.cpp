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
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    // Lines go out as the race makes them: a day-long trace needs no more
    // memory than a minute's.
    options.lineSink = [&out](const QString &line) { out << line << '\n'; };
    const zvt::ReplayOutcome outcome = zvt::replayTraceFile(tracePath, options);
    if (!outcome.error.isEmpty()) {
        out.flush();
        err << "zvt-replay: " << outcome.error << '\n';
        return 2;
    }
    return 0;
}
