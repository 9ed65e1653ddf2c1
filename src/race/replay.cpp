/*
 * Replays a recorded CU trace through a race controller in simulated time and turns the result
 * into tab-separated output lines. parseReplayArguments fills ReplayOptions from the command line.
 * replayTraceFile checks a file and measures its ports and end in one pass, then streams it again
 * into runReplay. runReplay resets the settings holders, gives each read port a replay port, and
 * drives the controller through an ActivitySchedule. Its loop jumps from one due time to the next,
 * stepping the start light and running the poll, engine and race clock. When the race ends or the
 * trace runs out, it writes END or OPEN and one POS line per standings row.
 */
#include "race/replay.h"
#include "culink/cupoll.h"
#include "culink/laptime.h"
#include "culink/replayport.h"
#include "culink/startlight.h"
#include "race/activityschedule.h"
#include "race/racecontrol.h"
#include "shell/clock.h"
#include "shell/holders.h"
#include "shell/settings.h"
#include "shell/textfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <array>
#include <memory>
#include <optional>

namespace zvt {
namespace {

// Simulated time: moves only when the replay sets it.
class SimClock : public Clock {
public:
    qint64 nowMs() const override { return m_now; }
    // Waiting through the clock service advances simulated time instead of blocking, so it returns
    // at once; a negative wait counts as 0.
    void sleepMs(int ms) override { m_now += qMax(0, ms); }
    void set(qint64 ms) { m_now = ms; }
private:
    qint64 m_now = 0;
};

// Installs the given clock for its lifetime and clears it on destruction, so every return path of
// runReplay leaves the clock service unset.
class ClockGuard {
public:
    explicit ClockGuard(Clock *c) { setClock(c); }
    ~ClockGuard() { setClock(nullptr); }
};

// How far past the trace's last time, in simulated ms, the loop may go on while reads are still
// untaken.
constexpr qint64 kDrainLimitMs = 60000;

// The CU ports a trace reads from and its last time.
struct TraceExtent {
    int ports = 0;
    qint64 endMs = 0;
    void add(const CuTraceEvent &ev)
    {
        endMs = qMax(endMs, ev.ms);
        // Every event can extend the end, but only reads with a port index of 1 or more count
        // toward the number of ports.
        if (ev.isRead && ev.port >= 1)
            ports = qMax(ports, ev.port);
    }
};

// Joins fields with tabs, the format of every LAP, END and POS line.
QString tabbed(const QStringList &fields)
{
    return fields.join(QLatin1Char('\t'));
}
}

QStringList demoDrivers()
{
    QStringList lines;
    // i runs from 1 to 6, and each line repeats the number in its first three fields and ends with
    // an empty fourth field.
    for (int i = 1; i <= 6; ++i)
        lines << QStringLiteral("DRIVER %1\tCAR %1\t%1\t").arg(i);
    return lines;
}

bool parseKnockoutRange(const QString &text, QString *minText, QString *maxText)
{
    // The comma between the two numbers is the one that leaves a number on
    // both sides; decimals may use a comma or a point.
    QStringList found;
    // Tries every comma as the split point. For "3,2,4,8" the split into "3,2" and "4,8" is the
    // accepted one; for "3.2,4.8" the only comma works. Negative values never count.
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char(','))
            continue;
        const QString a = text.left(i).trimmed();
        const QString b = text.mid(i + 1).trimmed();
        double x = 0;
        double y = 0;
        if (parseDecimal(a, &x) && parseDecimal(b, &y) && x >= 0 && y >= 0)
            found << a << b;
    }
    // Exactly one comma must split the text, so found holds two texts. With none, or with several
    // workable commas, the text is rejected and both outputs stay untouched.
    if (found.size() != 2)
        return false;
    *minText = found.at(0);
    *maxText = found.at(1);
    return true;
}

QString replayUsage()
{
    return QStringLiteral(
        "usage: zvt-replay [--mode training|single|serial] [--minutes M] [--laps L]\n"
        "                  [--knockout MIN,MAX] [--end-mode 1|2] [--drivers FILE] [--events]\n"
        "                  [--pace N] [--archive FILE [--resume]] [--live PORT [--live-hold S]]\n"
        "                  [--announce de|en|es] TRACE\n"
        "  --pace N      N trace milliseconds per real one (default: as fast as it can)\n"
        "  --archive F   keep the race in the race archive F (made if missing)\n"
        "  --resume      go on with the race F holds as cut off, from its newest crossing\n"
        "  --live PORT   serve the live timing page on 127.0.0.1:PORT (0: a free port, told)\n"
        "  --live-hold S keep serving S seconds after the trace is over\n"
        "  --announce L  the spoken announcements as SAY lines (race ms, text), as an\n"
        "                engine that takes 75 ms a character would say them");
}

bool parseReplayArguments(const QStringList &args, ReplayOptions *options, QString *tracePath, QString *error)
{
    // Options go into a local copy, and options and tracePath are written only on success, so a
    // failed parse leaves the caller's values as they were. Every false return sets error.
    ReplayOptions o;
    QString trace;
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        // Takes the next argument as this option's value and moves i past it. When the option is
        // the last argument, it reports a missing value instead.
        auto value = [&](QString *out) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            *out = args.at(++i);
            return true;
        };
        QString v;
        if (a == QLatin1String("--events")) {
            o.events = true;
        } else if (a == QLatin1String("--archive")) {
            if (!value(&o.archivePath))
                return false;
        } else if (a == QLatin1String("--resume")) {
            o.resumeFromArchive = true;
        } else if (a == QLatin1String("--announce")) {
            if (!value(&v))
                return false;
            const QStringList languages{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es")};
            // indexOf gives -1 for an unknown language, which becomes 0 and is rejected; de, en
            // and es become 1, 2 and 3.
            o.announceLanguage = int(languages.indexOf(v)) + 1;
            if (o.announceLanguage == 0) {
                *error = QStringLiteral("--announce takes de, en or es");
                return false;
            }
        } else if (a == QLatin1String("--live") || a == QLatin1String("--live-hold")) {
            if (!value(&v))
                return false;
            bool ok = false;
            const int n = v.toInt(&ok);
            // Both options take whole numbers of 0 or more, and only --live is capped at 65535,
            // the highest TCP port. Port 0 stays distinct from livePort's default of -1, which
            // means no live page.
            if (!ok || n < 0 || (a == QLatin1String("--live") && n > 65535)) {
                *error = QStringLiteral("%1 needs a whole number of 0 or more").arg(a);
                return false;
            }
            (a == QLatin1String("--live") ? o.livePort : o.liveHoldSeconds) = n;
        } else if (a == QLatin1String("--pace")) {
            if (!value(&v))
                return false;
            bool ok = false;
            o.pace = v.toDouble(&ok);
            if (!ok || o.pace <= 0) {
                *error = QStringLiteral("--pace needs a number above 0");
                return false;
            }
        } else if (a == QLatin1String("--mode")) {
            if (!value(&v))
                return false;
            // The names map to the mode entry numbers handed to chooseRaceMode; entry 2 has no
            // name here.
            if (v == QLatin1String("training"))
                o.modeEntry = 1;
            else if (v == QLatin1String("single"))
                o.modeEntry = 3;
            else if (v == QLatin1String("serial"))
                o.modeEntry = 4;
            else {
                *error = QStringLiteral("--mode must be training, single or serial");
                return false;
            }
        } else if (a == QLatin1String("--minutes")) {
            // Minutes and laps stay text. They are checked only when the race is set up, where a
            // bad value becomes the outcome's error.
            if (!value(&o.minutes))
                return false;
        } else if (a == QLatin1String("--laps")) {
            if (!value(&o.laps))
                return false;
        } else if (a == QLatin1String("--knockout")) {
            if (!value(&v))
                return false;
            if (!parseKnockoutRange(v, &o.knockoutMin, &o.knockoutMax)) {
                *error = QStringLiteral("--knockout needs MIN,MAX in seconds, for example 3,2,4,8 or 3.2,4.8");
                return false;
            }
            o.knockout = true;
        } else if (a == QLatin1String("--end-mode")) {
            if (!value(&v))
                return false;
            if (v != QLatin1String("1") && v != QLatin1String("2")) {
                *error = QStringLiteral("--end-mode must be 1 or 2");
                return false;
            }
            o.endMode = v.toInt();
        } else if (a == QLatin1String("--drivers")) {
            if (!value(&v))
                return false;
            // An unreadable driver file fails the parse with the reader's reason.
            const TextReadResult r = readTextLines(v, 24);
            if (!r.ok) {
                *error = QStringLiteral("cannot read the driver list %1: %2").arg(v, r.error);
                return false;
            }
            o.drivers = r.lines;
        } else if (a.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unknown option %1").arg(a);
            return false;
        } else if (trace.isEmpty()) {
            trace = a;
        } else {
            *error = QStringLiteral("only one trace file, please");
            return false;
        }
    }
    // These checks run after the loop, so options may come in any order.
    if (o.liveHoldSeconds > 0 && o.livePort < 0) {
        *error = QStringLiteral("--live-hold needs --live PORT");
        return false;
    }
    if (o.resumeFromArchive && o.archivePath.isEmpty()) {
        *error = QStringLiteral("--resume needs --archive FILE");
        return false;
    }
    if (trace.isEmpty()) {
        *error = QStringLiteral("no trace file given");
        return false;
    }
    *options = o;
    *tracePath = trace;
    return true;
}

ReplayOutcome runReplay(const CuTrace &trace, const ReplayOptions &options)
{
    TraceExtent extent;
    // One pass over the in-memory events finds the ports and end; the streaming overload then
    // reads the same events.
    for (const CuTraceEvent &ev : trace.events)
        extent.add(ev);
    return runReplay(TraceFeed::fromEvents(trace.events), extent.ports, extent.endMs, options);
}

ReplayOutcome replayTraceFile(const QString &path, const ReplayOptions &options)
{
    ReplayOutcome out;
    QFile file(path);
    // A file that can't be opened is reported in the outcome, not raced.
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("%1: cannot read it: %2").arg(path, file.errorString());
        return out;
    }
    // A first pass checks every line and finds the ports and the end, so a
    // bad line stops the tool before the race, and the race knows its ports.
    TraceExtent extent;
    {
        CuTraceReader reader(&file);
        CuTraceEvent ev;
        while (reader.next(&ev))
            extent.add(ev);
        // The reader stops at the first bad line, which becomes "PATH:LINE: why", and no race
        // starts.
        if (!reader.error().isEmpty()) {
            out.error = QStringLiteral("%1:%2: %3").arg(path).arg(reader.errorLine()).arg(reader.error());
            return out;
        }
    }
    // Rewinds the file and reads it again with a fresh reader for the racing pass.
    file.seek(0);
    CuTraceReader reader(&file);
    // The source captures reader by reference; this is sound because runReplay returns before
    // reader goes out of scope.
    return runReplay([&reader](CuTraceEvent *ev) { return reader.next(ev); }, extent.ports, extent.endMs, options);
}

ReplayOutcome runReplay(const TraceFeed::Source &source, int ports, qint64 traceEnd, const ReplayOptions &options)
{
    ReplayOutcome out;
    // A set lineSink receives each line as it is made; otherwise lines collect in out.lines.
    auto emitLine = [&](const QString &line) {
        if (options.lineSink)
            options.lineSink(line);
        else
            out.lines << line;
    };
    SimClock simClock;
    ClockGuard clockGuard(&simClock);

    // Starts from fresh holders, then stores the race settings as text; the knock-out flag is "X"
    // or empty.
    resetHolders();
    ConfigForm &cf = configform();
    Settings &s = cf.setupdata;
    s[setting::RaceMinutes] = options.minutes;
    s[setting::MaxLaps] = options.laps;
    s[setting::KnockoutMinSeconds] = options.knockoutMin;
    s[setting::KnockoutMaxSeconds] = options.knockoutMax;
    s[setting::Knockout] = options.knockout ? QStringLiteral("X") : QString();
    s[setting::EndMode] = QString::number(options.endMode);
    // fahrerlist keeps its size. Each slot takes the driver line with the same index, or an empty
    // string past the list's end.
    const QStringList drivers = options.drivers.isEmpty() ? demoDrivers() : options.drivers;
    QStringList &fahrerlist = tempform().fahrerlist;
    for (int i = 0; i < fahrerlist.size(); ++i)
        fahrerlist[i] = drivers.value(i);

    // One replayed port per CU port index the trace read from.
    TraceFeed feed(source);
    // The slots are indexed by CU port number, and slot 0 is unused.
    std::array<std::unique_ptr<TraceReplayPort>, 9> replayPorts;
    cf.cuports = QString::number(ports);
    // portlist starts with an empty entry, then gets each port number as text.
    cf.portlist = QStringList{QString()};
    for (int r = 1; r <= ports; ++r) {
        replayPorts[size_t(r)] = std::make_unique<TraceReplayPort>(feed, r);
        cf.MSComm[size_t(r)] = replayPorts[size_t(r)].get();
        cf.portlist << QString::number(r);
        cf.cuslots[size_t(r)].cust.caption = QStringLiteral("PORT %1  CU").arg(r, 2, 10, QLatin1Char('0'));
        cf.cuslots[size_t(r)].kind = CuSlot::Kind::ControlUnit;
    }
    // Declared after replayPorts, so it is destroyed first: MSComm is cleared on every exit before
    // the ports it points at are freed.
    struct PortsGuard {
        ~PortsGuard() { configform().MSComm.fill(nullptr); }
    } portsGuard;

    // The race core it runs on: the caller's (a race session's), or its own.
    std::unique_ptr<CuPoller> ownPoller;
    std::unique_ptr<RaceController> ownRace;
    // Without a caller's race, a poller and controller are made here and freed on return.
    if (!options.race) {
        ownPoller = std::make_unique<CuPoller>();
        ownRace = std::make_unique<RaceController>(*ownPoller);
    }
    RaceController &race = options.race ? *options.race : *ownRace;
    if (options.attach)
        options.attach(race.events());
    // Holds a reference to options.detach and calls it at scope exit, early error returns
    // included. Declared after ownRace, it runs before the replay's own controller is destroyed.
    struct Detach {
        const std::function<void()> &detach;
        ~Detach()
        {
            if (detach)
                detach();
        }
    } detachAtEnd{options.detach};
    // chooseRaceMode checks minutes and laps and fills the race parameters. BadRaceTime, or any
    // other result than Started, ends the replay with an error before any step runs.
    const RaceModeChoice choice = chooseRaceMode(options.modeEntry, options.minutes, options.laps, &race.parameters());
    if (choice == RaceModeChoice::BadRaceTime) {
        out.error = QStringLiteral("the race time must be a number of minutes above 0");
        return out;
    }
    if (choice != RaceModeChoice::Started) {
        out.error = QStringLiteral("the number of laps must be a whole number");
        return out;
    }

    // Timers of the simulated race control screen.
    ActivitySchedule schedule;
    // The schedule follows each change of active steps at the simulated time it happens, as the
    // screen's timers would.
    QObject::connect(&race, &RaceController::activitiesChanged,
                     [&](int activities) { schedule.follow(activities, simClock.nowMs()); });

    std::optional<StartLightSequence> startLight;
    qint64 startLightDue = -1;
    // A start light opens when the race asks for one. Its first step is due after the fade-in plus
    // one step interval, and startLightDue of -1 means none is pending.
    QObject::connect(&race, &RaceController::startLightNeeded, [&] {
        startLight.emplace(race.poller());
        startLight->open();
        startLightDue = simClock.nowMs() + StartLightSequence::fadeInMs() + StartLightSequence::stepIntervalMs();
    });
    QObject::connect(&race, &RaceController::startLightCloseRequested, [&] {
        startLight.reset();
        startLightDue = -1;
    });

    const RaceEngine &engine = race.engine();
    QObject::connect(&race.events(), &RaceEvents::lapCounted, [&](const LapCount &lap) {
        // Each counted lap increases countedLaps. Only with --events is a LAP line written: time,
        // row, laps, last lap, total, best, and out as 1 or 0.
        ++out.countedLaps;
        if (!options.events)
            return;
        const BoardRow &row = engine.row(lap.row);
        emitLine(tabbed({QStringLiteral("LAP"), QString::number(simClock.nowMs()), QString::number(lap.row),
                             row.lapsText(), row.lasttimeText(), msToSecondsText(row.totalMs),
                             row.shownBestText(), row.out ? QStringLiteral("1") : QStringLiteral("0")}));
    });
    QObject::connect(&race.events(), &RaceEvents::raceEnded, [&] {
        // Ending the race also ends the loop, which checks out.ended before each pass.
        out.ended = true;
        out.endMs = simClock.nowMs();
    });

    simClock.set(0);
    if (options.resume) {
        // The cut-off run had polled up to the poll that brought the newest
        // crossing; what came after is read again, as a CU would report it.
        // The polls and the race clock went on afresh with the race after
        // each pause or hold, not from trace time 0.
        const qint64 at = qMax<qint64>(0, options.resume->clockMs);
        const ResumeTiming timing = resumeTiming(*options.resume);
        const qint64 pollEvery = RaceController::intervalMs(RaceController::CuPoll);
        // The last poll lies on the poll grid that began when the race last went on. With at
        // 10230, a 50 ms poll and a restart at 4010, the remainder (10230-4010)%50 is 20. So the
        // last poll was at 10210 and the next is due at 10260.
        const qint64 lastPoll = at - qMax<qint64>(0, at - timing.wentOnClockMs) % pollEvery;
        // The feed moves to that poll and every port takes what it held by then, so only later
        // reads are polled again.
        feed.advanceTo(lastPoll);
        for (int r = 1; r <= ports; ++r)
            feed.take(r);
        simClock.set(at);
        race.resumeRace(*options.resume, false); // the trace is read again from the cut: no gap
        schedule.follow(race.activities(), at);
        schedule.setDue(RaceController::CuPoll, lastPoll + pollEvery);
        // nextTickRaceMs is race time, so only its distance from the cut's raceMs is added to the
        // trace time. With raceMs 7230 and the next tick at 8000, the clock is due at at plus 770.
        schedule.setDue(RaceController::RaceClock, at + timing.nextTickRaceMs - options.resume->raceMs);
    } else {
        // A fresh race starts at simulated time 0.
        race.startFromHandover();
        schedule.follow(race.activities(), simClock.nowMs());
    }
    QElapsedTimer wall;
    wall.start();
    // Pacing counts from where simulated time begins: 0, or the resume time.
    const qint64 paceFrom = simClock.nowMs();

    // A read is taken by the first poll after it: the replay runs until
    // every read of the trace is taken, not only to the trace's last time.
    auto readsLeft = [&] { return feed.readsLeft(); };
    while (!out.ended) {
        // A negative nextDueMs means nothing is scheduled. The start light's due time competes
        // with the schedule, and the earlier one wins.
        qint64 next = schedule.nextDueMs();
        if (startLightDue >= 0 && (next < 0 || startLightDue < next))
            next = startLightDue;
        // A race held for good (the CU stopped it at the trace's end) never
        // polls again: what it left untaken stays so.
        if (next < 0 || (next > traceEnd && (!readsLeft() || next > traceEnd + kDrainLimitMs)))
            break;
        if (options.pace > 0) {
            // Real time, sped up: the trace time is not reached before its moment.
            const qint64 dueWall = qint64(double(next - paceFrom) / options.pace);
            if (dueWall > wall.elapsed())
                QThread::msleep(quint64(dueWall - wall.elapsed()));
        }
        simClock.set(next);
        // The start light steps before the activities due at the same time. Once finished it is
        // dropped, and the light is no longer due.
        if (startLightDue == next) {
            startLight->step();
            startLightDue = startLight->finished() ? -1 : next + StartLightSequence::stepIntervalMs();
            if (startLight->finished())
                startLight.reset();
        }
        // Runs the activities due at next; the last callback lets it see that the race ended
        // during a step. Activities other than poll and engine are the race clock.
        schedule.runDue(
            next, race,
            [&](RaceController::Activity a) {
                switch (a) {
                case RaceController::CuPoll:
                    race.cupoll();
                    break;
                case RaceController::Engine:
                    race.processlaps();
                    break;
                default:
                    race.updateraceclock();
                    break;
                }
            },
            [&] { return out.ended; });
        // Listeners get the simulated time after each pass's steps.
        if (options.tick)
            options.tick(next);
    }

    // END with the end time when the race ended, otherwise OPEN.
    emitLine(out.ended ? tabbed({QStringLiteral("END"), QString::number(out.endMs)}) : QStringLiteral("OPEN"));
    const Standings &grid = engine.posgrid();
    // One POS line per standings row: place, driver, car, laps, total and a best lap. The best
    // comes from the first board row with a driver of the same name, and stays empty when none
    // matches.
    for (int j = 0; j < grid.rowCount(); ++j) {
        QString best;
        for (int r = 1; r <= RaceEngine::rowCount; ++r) {
            if (engine.row(r).hasDriver() && engine.row(r).drivername == grid.text(j, 1)) {
                best = engine.row(r).shownBestText();
                break;
            }
        }
        emitLine(tabbed({QStringLiteral("POS"), QString::number(j + 1), grid.text(j, 1), grid.text(j, 2),
                         grid.text(j, 4), grid.text(j, 5), best}));
    }
    return out;
}
}
