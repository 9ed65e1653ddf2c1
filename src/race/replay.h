#pragma once
#include "culink/replayport.h"
#include "culink/tracereader.h"

#include "race/resumepoint.h"

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

namespace zvt {
class RaceController;

// How a recorded CU session is raced again.
struct ReplayOptions {
    int modeEntry = 3;              // 1 training, 3 single race, 4 serial race
    QString minutes = QStringLiteral("5");
    QString laps = QStringLiteral("50");
    bool knockout = false;
    QString knockoutMin = QStringLiteral("3,20");
    QString knockoutMax = QStringLiteral("4,80");
    int endMode = 1;
    QStringList drivers;            // driver list lines; empty: six demo drivers
    bool events = false;            // one LAP line per counted lap
    // Where the output lines go as they come; unset: into the outcome.
    std::function<void(const QString &)> lineSink;
    // Trace milliseconds per real millisecond (10: ten times real time);
    // 0: as fast as it can.
    double pace = 0;
    QString archivePath;            // --archive: kept there (the tool wires it)
    bool resumeFromArchive = false; // --resume
    int livePort = -1;              // --live: live timing on the loopback (the tool wires it); -1 none
    int liveHoldSeconds = 0;        // --live-hold: serving on after the trace
    int announceLanguage = 0;       // --announce: the announcements in 1 German, 2 English, 3 Spanish (the tool wires it); 0 none
    // The race control to run on, fresh, with its poller (a race session's);
    // none: the replay makes its own.
    RaceController *race = nullptr;
    // Called with the fresh race's events before it starts, and when the
    // replay is over (before the race control goes): for further listeners.
    std::function<void(RaceEvents &)> attach;
    std::function<void()> detach;
    // Called after each step with its simulated time (the clock service
    // reads it too): for listeners that act on time passing.
    std::function<void(qint64 ms)> tick;
    // A race cut off during an earlier replay of the same trace: it goes on
    // from its newest crossing (at that trace time), the trace read from
    // the poll it came with, instead of a new race starting at 0.
    std::optional<ResumePoint> resume;
};

struct ReplayOutcome {
    QStringList lines;   // the tool's output lines, without line ends (no lineSink)
    bool ended = false;  // the race ended before the trace did
    qint64 endMs = -1;
    int countedLaps = 0;
    QString error;       // the race could not start (bad options)
};

// Six drivers on controllers 1 to 6, for replays without a driver list.
QStringList demoDrivers();

// Parses the command line (without the program name). On success fills the
// options and the trace path; otherwise returns the message for the user.
bool parseReplayArguments(const QStringList &args, ReplayOptions *options, QString *tracePath, QString *error);
// "3,2,4,8", "3.2,4.8", "3,20,4,80": knock-out minimum and maximum seconds.
bool parseKnockoutRange(const QString &text, QString *minText, QString *maxText);

// Runs a trace through the CU poller, the start light sequence and the race
// engine with simulated time, as fast as it can: the race starts at trace
// time 0; each port index's reads are what that port returns when read at
// their time; the engine runs every 10 ms, the poll every 50 ms, the race
// clock every second. Resets the holders it uses and leaves the clock
// service as it found it.
ReplayOutcome runReplay(const CuTrace &trace, const ReplayOptions &options);
// The same over a recording's events as they are read, with the ports and the
// last time known beforehand.
ReplayOutcome runReplay(const TraceFeed::Source &source, int ports, qint64 traceEnd, const ReplayOptions &options);
// A recording file, streamed: checked line by line first (a bad line is
// the outcome's error, "PATH:LINE: why"), then raced as it is read again.
ReplayOutcome replayTraceFile(const QString &path, const ReplayOptions &options);

// Output texts.
QString replayUsage();
}
