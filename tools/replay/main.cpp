// zvt-replay: runs a recorded CU session through the poller and the race
// engine with simulated time and prints what the board would have counted.
#include "archive/racearchive.h"
#include "clubnet/clubpublisher.h"
#include "eventday/eventday.h"
#include "eventday/eventplanfile.h"
#include "eventreplay.h"
#include "live/freedmemory.h"
#include "live/livetiming.h"
#include "live/livewords.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/settings.h"
#include "speech/announcer.h"
#include "speech/pacedspeechengine.h"
#include "race/racecontrol.h"
#include "race/replay.h"
#include "session/racesession.h"
#include "shell/clock.h"
#include "teams/teamrace.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace {
const char *const kLiveLanguageUsage = "  --live-lang L the live page's words in de, en or es (default: en)\n"
                                       "  --heap-every MS  the bytes on the heap every MS ms, as HEAP lines on stderr";
const char *const kTeamsUsage =
    "  --teams FILE  a team race: FILE is JSON (schema zvt-teams), for example\n"
    "                  {\"teams\": [{\"name\": \"Blue\", \"row\": 1, \"drivers\": [\"Ann\", \"Bob\"]}, ...],\n"
    "                   \"rules\": {\"leastStintMinutes\": 5, \"mostStintMinutes\": 20},\n"
    "                   \"changes\": [{\"raceMs\": 600000, \"row\": 1, \"driver\": 1}, ...]}\n"
    "                a team is one car (board row 1..6) with 2 to 4 drivers, the first listed\n"
    "                starting; the rules (minutes, 0 or left out: none) mark stints too short\n"
    "                or too long; each change is the race director's, marked when the race\n"
    "                time reaches raceMs: row's team to its driver at index `driver` (0: the\n"
    "                first). Prints CHANGE lines as marked (trace ms, race ms, row, driver)\n"
    "                and at the end, by place, per team: TEAM place, name, laps, pit stops,\n"
    "                pit time ms; DRIVER team, driver, laps, ms; STINT team, driver, from\n"
    "                lap, to lap, laps, ms, best ms, rule (ok, short, long); PIT team, lap,\n"
    "                race ms, fuel before, fuel after, ms lost";

const char *const kPublishUsage =
    "  --publish mqtt://[USER@]HOST:PORT/CLUB/TRACK  the race to an MQTT broker (mqtts:// for TLS):\n"
    "                each event to zvt/CLUB/TRACK/events (QoS 1), the newest snapshot to\n"
    "                .../snapshot and online/offline to .../state (retained); the login's\n"
    "                password from the environment variable ZVT_MQTT_PASSWORD; events the\n"
    "                broker has not confirmed are kept in the --archive file (else in memory)\n"
    "                and sent again; the link's problems as \"club link\" lines on stderr";

// "--publish URL" (this tool's own option, taken out before the replay's):
// the broker, the login (its password from ZVT_MQTT_PASSWORD), the club and
// the track; false with the reason.
bool takePublish(QStringList *args, std::optional<zvt::ClubLinkSettings> *club, QString *error)
{
    const int at = int(args->indexOf(QLatin1String("--publish")));
    if (at < 0)
        return true;
    if (at + 1 >= args->size()) {
        *error = QStringLiteral("--publish needs mqtt://[USER@]HOST:PORT/CLUB/TRACK");
        return false;
    }
    zvt::ClubLinkSettings settings;
    const bool ok = zvt::parseClubAddress(args->at(at + 1), &settings, error);
    args->remove(at, 2);
    if (!ok)
        return false;
    settings.password = qEnvironmentVariable("ZVT_MQTT_PASSWORD");
    settings.caFile = qEnvironmentVariable("ZVT_MQTT_CAFILE");
    *club = settings;
    return true;
}

// The race the archive holds as cut off, for --resume.
bool loadCutOffRace(const QString &path, zvt::ReplayOptions *options, qint64 *raceId, QString *error)
{
    zvt::RaceEvents none;
    zvt::RaceArchive archive(path, none, [] { return qint64(0); });
    const auto race = archive.cutOffRace();
    if (!race) {
        *error = QStringLiteral("%1 holds no cut-off race to resume").arg(path);
        return false;
    }
    options->resume = archive.resumePoint(race->id, error);
    *raceId = race->id;
    return options->resume.has_value();
}

// "--teams FILE" (this tool's own option, taken out before the replay's):
// the teams and the director's changes read from FILE; false with the reason.
bool takeTeams(QStringList *args, zvt::TeamSetup *setup, QVector<zvt::TeamChange> *changes, bool *given,
               QString *error)
{
    *given = false;
    const int at = int(args->indexOf(QLatin1String("--teams")));
    if (at < 0)
        return true;
    *given = true;
    if (at + 1 >= args->size()) {
        *error = QStringLiteral("--teams needs a file");
        return false;
    }
    const QString path = args->at(at + 1);
    args->remove(at, 2);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the teams %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parsed{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parsed);
    if (!doc.isObject()) {
        *error = QStringLiteral("the teams %1: %2").arg(path,
                                                       parsed.error == QJsonParseError::NoError
                                                           ? QStringLiteral("no JSON object")
                                                           : parsed.errorString());
        return false;
    }
    QString why;
    if (!zvt::teamsetup::fromJson(doc.object(), setup, changes, &why)) {
        *error = QStringLiteral("the teams %1: %2").arg(path, why);
        return false;
    }
    // Marked in race time order; equal times in the file's order.
    std::stable_sort(changes->begin(), changes->end(),
                     [](const zvt::TeamChange &a, const zvt::TeamChange &b) { return a.raceMs < b.raceMs; });
    return true;
}

// The team race's standings as the tool's end lines.
QStringList teamLines(const zvt::TeamRace &teams)
{
    QStringList lines;
    auto tabbed = [](const QStringList &fields) { return fields.join(QLatin1Char('\t')); };
    for (const zvt::TeamStanding &t : teams.standings()) {
        lines << tabbed({QStringLiteral("TEAM"), QString::number(t.place), t.name, QString::number(t.laps),
                         QString::number(t.pitStops.size()), QString::number(t.pitMs)});
        for (const zvt::DriverShare &d : t.drivers)
            lines << tabbed({QStringLiteral("DRIVER"), t.name, d.name, QString::number(d.laps), QString::number(d.ms)});
        const QStringList &names = teams.setup().teams.at(t.team).drivers;
        for (const zvt::TeamStint &s : t.stints)
            lines << tabbed({QStringLiteral("STINT"), t.name, names.value(s.driver), QString::number(s.fromLap),
                             QString::number(s.toLap), QString::number(s.laps), QString::number(s.ms),
                             QString::number(s.bestMs),
                             s.tooShort ? QStringLiteral("short") : s.tooLong ? QStringLiteral("long") : QStringLiteral("ok")});
        for (const zvt::PitStop &p : t.pitStops)
            lines << tabbed({QStringLiteral("PIT"), t.name, QString::number(p.lap), QString::number(p.raceMs),
                             QString::number(p.fuelBefore), QString::number(p.fuelAfter), QString::number(p.lostMs)});
    }
    return lines;
}

// The live page's language, "--live-lang de|en|es" (this tool's own option,
// taken out before the replay's): 1 German, 2 English, 3 Spanish; 0 none.
int takeLiveLanguage(QStringList *args, QString *error)
{
    const int at = int(args->indexOf(QLatin1String("--live-lang")));
    if (at < 0)
        return 0;
    const int language = at + 1 < args->size()
                             ? int(QStringList{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es")}.indexOf(args->at(at + 1))) + 1
                             : 0;
    if (language == 0)
        *error = QStringLiteral("--live-lang takes de, en or es");
    args->remove(at, std::min(2, int(args->size()) - at));
    return language;
}

// "--event PLAN" (this tool's own option, taken out before the replay's):
// the plan read; *error for a plan that cannot be read or options the event
// decides itself.
std::optional<zvt::EventPlanFile> takeEventPlan(QStringList *args, QString *error)
{
    const int at = int(args->indexOf(QLatin1String("--event")));
    if (at < 0)
        return std::nullopt;
    if (at + 1 >= args->size()) {
        *error = QStringLiteral("--event needs a PLAN file");
        return std::nullopt;
    }
    const QString path = args->at(at + 1);
    args->remove(at, 2);
    for (const char *own : {"--mode", "--minutes", "--laps", "--drivers"})
        if (args->contains(QLatin1String(own))) {
            *error = QStringLiteral("--event takes the heat's grid and length from the event: leave out %1")
                         .arg(QLatin1String(own));
            return std::nullopt;
        }
    if (!args->contains(QLatin1String("--archive"))) {
        *error = QStringLiteral("--event needs --archive FILE: the event is kept there from heat to heat");
        return std::nullopt;
    }
    return zvt::eventplanfile::read(path, error);
}

// "--heap-every MS" (this tool's own option, taken out before the replay's):
// 0 for none, -1 for a value that is no positive number.
int takeHeapEvery(QStringList *args)
{
    const int at = int(args->indexOf(QLatin1String("--heap-every")));
    if (at < 0)
        return 0;
    bool ok = false;
    const int ms = at + 1 < args->size() ? args->at(at + 1).toInt(&ok) : 0;
    args->remove(at, std::min(2, int(args->size()) - at));
    return ok && ms > 0 ? ms : -1;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        QTextStream(stdout) << zvt::replayUsage() << '\n'
                            << kLiveLanguageUsage << '\n'
                            << zvt::eventreplay::usage() << '\n'
                            << kTeamsUsage << '\n'
                            << kPublishUsage << '\n';
        return 0;
    }
    QString languageError;
    const int liveLanguage = takeLiveLanguage(&args, &languageError);
    if (!languageError.isEmpty()) {
        err << "zvt-replay: " << languageError << '\n';
        return 2;
    }

    QString eventError;
    const std::optional<zvt::EventPlanFile> eventPlan = takeEventPlan(&args, &eventError);
    if (!eventError.isEmpty()) {
        err << "zvt-replay: " << eventError << '\n';
        return 2;
    }
    std::optional<zvt::ClubLinkSettings> club;
    QString publishError;
    if (!takePublish(&args, &club, &publishError)) {
        err << "zvt-replay: " << publishError << '\n';
        return 2;
    }
    zvt::TeamSetup teamSetup;
    QVector<zvt::TeamChange> teamChanges;
    bool teamRace = false;
    QString teamsError;
    if (!takeTeams(&args, &teamSetup, &teamChanges, &teamRace, &teamsError)) {
        err << "zvt-replay: " << teamsError << '\n';
        return 2;
    }
    if (eventPlan && teamRace) {
        err << "zvt-replay: --event and --teams are two kinds of race: give one\n";
        return 2;
    }

    // How much the program holds while it runs, for the live timing's load test.
    const int heapEvery = takeHeapEvery(&args);
    if (heapEvery < 0) {
        err << "zvt-replay: --heap-every takes a number of ms above 0\n";
        return 2;
    }
    // Told from the replay's steps while the race runs (they leave no event
    // loop running), from a timer while the page is served on afterwards.
    QElapsedTimer sinceStart;
    sinceStart.start();
    qint64 heapDue = 0;
    auto reportHeapWhenDue = [&err, &sinceStart, &heapDue, heapEvery] {
        if (heapEvery <= 0 || sinceStart.elapsed() < heapDue)
            return;
        heapDue = sinceStart.elapsed() + heapEvery;
        err << "zvt-replay: heap " << sinceStart.elapsed() << ' ' << zvt::heapInUseBytes() << '\n';
        err.flush();
    };
    QTimer heapReport;
    QObject::connect(&heapReport, &QTimer::timeout, reportHeapWhenDue);
    if (heapEvery > 0)
        heapReport.start(heapEvery);

    zvt::ReplayOptions options;
    QString tracePath;
    QString error;
    if (!zvt::parseReplayArguments(args, &options, &tracePath, &error)) {
        err << "zvt-replay: " << error << '\n' << zvt::replayUsage() << '\n' << kTeamsUsage << '\n';
        return 2;
    }
    qint64 resumeId = 0;
    if (options.resumeFromArchive && !loadCutOffRace(options.archivePath, &options, &resumeId, &error)) {
        err << "zvt-replay: " << error << '\n';
        return 2;
    }
    // The race and its listeners, as the program has them: the archive where
    // --archive is given (without record marks: they are read on a thread
    // of their own and would come at no set point of the trace), live
    // timing for --live, the announcer for --announce (an engine paced on
    // the trace's time).
    zvt::RaceSessionSetup setup;
    setup.archivePath = options.archivePath;
    setup.recordMarks = false; // the same output for the same trace, every time
    setup.liveTiming = options.livePort >= 0;
    setup.club = club;
    zvt::PacedSpeechEngine *speech = nullptr;
    if (options.announceLanguage > 0) {
        auto engine = std::make_unique<zvt::PacedSpeechEngine>();
        speech = engine.get();
        setup.speech = std::move(engine);
    }
    zvt::RaceSession session(std::move(setup));
    options.race = &session.race();
    if (teamRace)
        session.teams().setTeams(teamSetup); // checked as it was read
    if (zvt::RaceArchive *archive = session.archive()) {
        QObject::connect(archive, &zvt::RaceArchive::problem, [&err](const zvt::ArchiveWriter::Problem &p) {
            err << "zvt-replay: the race archive: " << p.message << '\n';
            err.flush();
        });
        if (resumeId > 0)
            archive->continueRace(resumeId);
    }
    // An event's heat: the event taken up or begun, its heat's grid on the
    // race control, the race a single race of the heat's length.
    int heatDone = 0;
    if (eventPlan) {
        zvt::EventDay &day = session.eventDay();
        QString message;
        const zvt::eventreplay::Prepared prepared =
            zvt::eventreplay::prepare(session, options.archivePath, *eventPlan, &message);
        if (!message.isEmpty())
            err << "zvt-replay: " << message << '\n';
        if (prepared != zvt::eventreplay::Prepared::HeatCalled)
            return prepared == zvt::eventreplay::Prepared::Over ? 3 : 2;
        options.modeEntry = 3;
        options.minutes = day.length().minutes;
        options.laps = day.length().laps;
        QObject::connect(&day, &zvt::EventDay::heatDone, [&heatDone](int heat) { heatDone = heat; });
    }
    // Set up once the replay has made its holders afresh, before the race.
    options.attach = [&](zvt::RaceEvents &) {
        if (zvt::LiveTiming *live = session.live()) {
            // Live timing on the loopback, beside the archive where there is one.
            const zvt::LiveTiming::Started s = live->start(QHostAddress(QHostAddress::LocalHost),
                                                           quint16(options.livePort), QStringLiteral("WAITING"));
            if (liveLanguage > 0) {
                // The built-in texts of the language, as an older language file falls back to them.
                zvt::configform().setupdata[zvt::setting::Language] = QString::number(liveLanguage);
                zvt::configform().langlist.clear();
                live->setWords(zvt::liveWordsNow());
            }
            if (s.port == 0)
                err << "zvt-replay: live timing: " << s.error << '\n';
            else
                err << "zvt-replay: live timing on http://127.0.0.1:" << s.port << "/\n";
            err.flush();
        }
        if (zvt::Announcer *announcer = session.announcer()) {
            zvt::configform().setupdata[zvt::setting::Language] = QString::number(options.announceLanguage);
            zvt::configform().langlist.clear(); // the built-in texts of the language
            QObject::connect(announcer, &zvt::Announcer::announced, [&options](const zvt::Announcement &a) {
                options.lineSink(QStringLiteral("SAY\t%1\t%2").arg(QString::number(zvt::clock().nowMs()), a.text));
            });
            zvt::SpeechSettings s;
            s.voice.language = options.announceLanguage;
            announcer->setSettings(s);
        }
    };
    // The director's changes, each at the first step whose race time reached it.
    int nextChange = 0;
    bool takenUp = !options.resume;
    auto markDueChanges = [&](qint64 traceMs) {
        zvt::TeamRace &teams = session.teams();
        if (!takenUp && teams.running()) {
            // A resumed race's changes up to the cut were marked before (the
            // race goes on with them): each row's up to its latest kept one.
            takenUp = true;
            teamChanges.erase(std::remove_if(teamChanges.begin(), teamChanges.end(),
                                             [&teams](const zvt::TeamChange &c) {
                                                 for (const zvt::TeamChange &kept : teams.changes())
                                                     if (kept.row == c.row && kept.raceMs >= c.raceMs)
                                                         return true;
                                                 return false;
                                             }),
                              teamChanges.end());
        }
        while (teams.running() && nextChange < teamChanges.size()
               && session.race().engine().raceMs() >= teamChanges.at(nextChange).raceMs) {
            const zvt::TeamChange &c = teamChanges.at(nextChange++);
            QString why;
            if (!teams.markChange(c.row, c.driver, &why)) {
                err << "zvt-replay: the change at " << c.raceMs << " ms (row " << c.row << ", driver " << c.driver
                    << ") was refused: " << why << '\n';
                err.flush();
                continue;
            }
            const zvt::TeamChange &marked = teams.changes().last();
            options.lineSink(QStringLiteral("CHANGE\t%1\t%2\t%3\t%4")
                                 .arg(traceMs)
                                 .arg(marked.raceMs)
                                 .arg(marked.row)
                                 .arg(marked.driver));
        }
    };
    // The club link's ups, downs and problems as they come.
    zvt::ClubLinkStatus told;
    auto tellClubLink = [&session, &err, &told] {
        const zvt::ClubPublisher *publisher = session.club();
        if (!publisher)
            return;
        const zvt::ClubLinkStatus now = publisher->status();
        if (now.up != told.up && now.up)
            err << "zvt-replay: club link up: " << publisher->settings().topic("events") << '\n';
        if (now.lastError != told.lastError && !now.lastError.isEmpty())
            err << "zvt-replay: club link: " << now.lastError << '\n';
        err.flush();
        told = now;
    };
    tellClubLink();
    options.tick = [speech, &reportHeapWhenDue, &markDueChanges, &tellClubLink](qint64 ms) {
        tellClubLink();
        markDueChanges(ms);
        if (speech)
            speech->tick();
        reportHeapWhenDue();
    };
    // When the trace is over: what is said waits to be said, the archive
    // written out, the live page served on for a while.
    options.detach = [&] {
        if (speech) {
            for (int i = 0; i < 20 && speech->busy(); ++i)
                speech->stop();
        }
        if (zvt::ClubPublisher *publisher = session.club()) {
            // What the broker has not confirmed yet: a while longer while it is there.
            const bool all = publisher->waitConfirmed(publisher->status().up ? 10000 : 2000);
            tellClubLink();
            const zvt::ClubLinkStatus s = publisher->status();
            err << "zvt-replay: club link: last seq " << s.lastSeq << ", "
                << (all ? QStringLiteral("every event confirmed")
                        : QStringLiteral("%1 events waiting (kept for the next run where there is an archive)").arg(s.waiting))
                << '\n';
            err.flush();
        }
        if (zvt::RaceArchive *archive = session.archive()) {
            archive->writer().waitIdle();
            const zvt::ArchiveWriter::Stats s = archive->writer().stats();
            err << "zvt-replay: archive " << options.archivePath << ": " << s.ops << " records in " << s.commits
                << " commits, " << s.writeMs << " ms writing (" << s.cpuUs / 1000 << " ms CPU), at most "
                << s.maxLatencyMs << " ms from a record to its commit\n";
            err.flush();
            QCoreApplication::processEvents();
        }
        if (session.live()) {
            // The page may look at the end for a while: the race events are over.
            QEventLoop wait;
            QTimer::singleShot(options.liveHoldSeconds * 1000, &wait, &QEventLoop::quit);
            wait.exec();
        }
    };
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    // Lines go out as the race makes them: a day-long trace needs no more
    // memory than a minute's, and a watcher sees each lap as it is counted.
    options.lineSink = [&out](const QString &line) {
        out << line << '\n';
        out.flush();
    };
    const zvt::ReplayOutcome outcome = zvt::replayTraceFile(tracePath, options);
    if (!outcome.error.isEmpty()) {
        out.flush();
        err << "zvt-replay: " << outcome.error << '\n';
        return 2;
    }
    if (eventPlan)
        for (const QString &line : zvt::eventreplay::linesAfter(session.eventDay(), heatDone))
            options.lineSink(line);
    if (teamRace)
        for (const QString &line : teamLines(session.teams()))
            options.lineSink(line);
    return 0;
}
