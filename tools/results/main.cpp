// zvt-results: the race archive's results for scripts.
//
//   zvt-results [--db FILE] [--lang de|en|es] list
//   zvt-results [--db FILE] [--lang de|en|es] records
//   zvt-results [--db FILE] series [ID]
//   zvt-results [--db FILE] series-create NAME [--points 10,8,6,5,4,3] [--add-new-races]
//   zvt-results [--db FILE] series-add SERIES RACE
//   zvt-results [--db FILE] series-add-event SERIES EVENT
//   zvt-results [--db FILE] [--lang de|en|es] series-export ID (--csv DIR | --json FILE | --pdf FILE)
//   zvt-results [--db FILE] [--lang de|en|es] show ID
//   zvt-results [--db FILE] [--lang de|en|es] export ID (--csv DIR | --json FILE | --pdf FILE)
//   zvt-results [--db FILE] events
//   zvt-results [--db FILE] event ID
//
// Reads races.db of the data folder unless --db names another; only the
// series commands change it. --lang sets the language of the exported files:
// the CSV style (German and Spanish: ";" and a decimal comma; English: ","
// and a decimal point) and their words (the program's language texts; the
// English ones stay the same words whatever the files say), and the PDF
// sheet's. A folder to export into is made when it is not there. Exit status
// 0, 1 when the race or file is not there or cannot be written, 2 for bad
// arguments; the event commands exit with 2 for an event that is not there
// or cannot be read (named on stderr).
#include "eventday/eventtables.h"
#include "results/eventresults.h"
#include "results/raceresults.h"
#include "results/resultexport.h"
#include "results/resultsheet.h"
#include "results/series.h"
#include "shell/datafolder.h"
#include "shell/holders.h"
#include "shell/settings.h"
#include "shell/textfile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {
// The usage text, printed to stdout for -h or --help and to stderr after each argument error.
QString usage()
{
    return QStringLiteral("usage: zvt-results [--db FILE] [--lang de|en|es] list\n"
                          "       zvt-results [--db FILE] [--lang de|en|es] records\n"
                          "       zvt-results [--db FILE] series [ID]\n"
                          "       zvt-results [--db FILE] series-create NAME [--points 10,8,6,5,4,3] [--add-new-races]\n"
                          "       zvt-results [--db FILE] series-add SERIES RACE\n"
                          "       zvt-results [--db FILE] series-add-event SERIES EVENT\n"
                          "       zvt-results [--db FILE] [--lang de|en|es] series-export ID (--csv DIR | --json FILE | --pdf FILE)\n"
                          "       zvt-results [--db FILE] [--lang de|en|es] show ID\n"
                          "       zvt-results [--db FILE] [--lang de|en|es] export ID (--csv DIR | --json FILE | --pdf FILE)\n"
                          "       zvt-results [--db FILE] events\n"
                          "       zvt-results [--db FILE] event ID");
}

// A time, or "-" where there is none (no lap, no best lap).
QString seconds(bool there, qint64 ms)
{
    // The screen listings always use a decimal point, whatever --lang says; only the exported
    // files follow the language.
    return there ? zvt::resultexport::secondsText(ms, QLatin1Char('.')) : QStringLiteral("-");
}

// "events": every event, newest first; one that cannot be read is listed
// without its figures and named on stderr (exit 2).
int listEvents(QSqlDatabase &db, QTextStream &out, QTextStream &err)
{
    QString error;
    // An error for the list as a whole means nothing can be listed, so the command stops with 2
    // before the header line.
    const QVector<zvt::EventSummary> events = zvt::eventresults::list(db, &error);
    if (!error.isEmpty()) {
        err << "zvt-results: " << error << '\n';
        return 2;
    }
    int status = 0;
    out << "id\tname\tstarted\tstatus\theats run\theats planned\tleader\n";
    for (const zvt::EventSummary &e : events) {
        // Each event carries its own error text, so one event that cannot be read does not stop
        // the others from being listed.
        const bool read = e.error.isEmpty();
        out << e.id << '\t' << e.name << '\t' << e.createdAt << '\t' << e.status << '\t'
            << (read ? QString::number(e.heatsRun) : QStringLiteral("-")) << '\t'
            << (read ? QString::number(e.heatsPlanned) : QStringLiteral("-")) << '\t'
            << (read && !e.leader.isEmpty() ? e.leader : QStringLiteral("-")) << '\n';
        // Listing goes on after an unreadable event, but the exit status stays 2 once any event
        // failed.
        if (!read) {
            err << "zvt-results: " << e.error << '\n';
            status = 2;
        }
    }
    return status;
}

// "event ID": the standings, then every heat with the race it counts from
// and each seat's result.
int showEvent(QSqlDatabase &db, qint64 id, QTextStream &out, QTextStream &err)
{
    QString error;
    // An event that is missing or cannot be read gives no result, and the command exits with 2, as
    // the event commands do.
    const std::optional<zvt::EventResult> event = zvt::eventresults::load(db, id, &error);
    if (!event) {
        err << "zvt-results: " << error << '\n';
        return 2;
    }
    const zvt::EventRun &run = event->run;
    const zvt::EventSummary &s = event->summary;
    // Default-constructed words. They build the heat labels and the name shown for a seat that
    // waits for the winner of another final.
    const zvt::EventWords words;
    out << s.name << ", " << s.createdAt << ", " << s.status << ", " << s.heatsRun << " of " << s.heatsPlanned
        << " heats run\n";
    out << "place\tdriver\t"
        << (run.scoring().kind == zvt::EventScoring::Kind::Points ? "points" : "laps") << "\ttotal\theats\tfinal\n";
    // The figures and the text lines both come from the same run and are paired by position.
    // value(i) gives a default standing when i is past the end of figures, and its total is
    // printed only when the driver has run at least one heat.
    const QVector<zvt::EventStanding> figures = run.standings();
    const QVector<zvt::StandingsLine> lines = zvt::eventtables::standings(run, words);
    for (int i = 0; i < lines.size(); ++i) {
        const zvt::StandingsLine &l = lines.at(i);
        out << (l.place.isEmpty() ? QStringLiteral("-") : l.place) << '\t' << l.driver << '\t' << l.score << '\t'
            << seconds(l.heats > 0, figures.value(i).totalMs) << '\t' << l.heats << '\t'
            << (l.final.isEmpty() ? QStringLiteral("-") : l.final) << '\n';
    }
    out << "\nheat\tround\trace\tlane\tdriver\tlaps\tthousandths\ttotal\tplace\n";
    for (const zvt::Heat &h : run.heats()) {
        // A race of 0 means no race counts for this heat yet, and it prints as "-". When several
        // entries name the same heat, the last one wins.
        qint64 race = 0;
        for (const zvt::HeatRaces &r : event->heats)
            if (r.heat == h.number)
                race = r.counted;
        for (const zvt::HeatSeat &seat : h.seats) {
            // A seat without a driver (id 0 or less) is still open. It is named as the winner of
            // final h.winnerFrom instead.
            const zvt::EventDriver *d = seat.driverId > 0 ? run.driver(seat.driverId) : nullptr;
            const QString who = d ? d->name : words.winnerOf.arg(words.finalOf.arg(h.winnerFrom));
            const zvt::HeatResult *r = nullptr;
            // The heat's result for this seat's driver, with the last match winning. An open seat
            // never matches, so it always prints dashes.
            for (const zvt::HeatResult &x : run.results())
                if (x.heat == h.number && x.driverId == seat.driverId && seat.driverId > 0)
                    r = &x;
            // Finals have no round number, so their round column shows "-".
            out << zvt::eventtables::heatLabel(h, words) << '\t' << (h.final.isEmpty() ? QString::number(h.round) : QStringLiteral("-"))
                << '\t' << (race > 0 ? QString::number(race) : QStringLiteral("-")) << '\t' << seat.lane << '\t' << who
                << '\t';
            // A disqualification shows "DSQ" over any place, and a place of 0 shows "-". Without a
            // result, four dashes fill the laps, thousandths, total and place columns.
            if (r)
                out << r->laps << '\t' << r->fraction << '\t' << seconds(true, r->totalMs) << '\t'
                    << (r->disqualified ? QStringLiteral("DSQ") : r->place > 0 ? QString::number(r->place) : QStringLiteral("-"))
                    << '\n';
            else
                out << "-\t-\t-\t-\n";
        }
    }
    return 0;
}

// The program's texts of this language (1 German, 2 English, 3 Spanish) for
// the words of the exported files: the language file shipped with the program
// (the one it installs into its data folder at every start), else the one in
// the data folder. The lines are read as the program reads them: line n is
// text n, its text the field after the first TAB. False when neither is there.
bool loadTexts(int language, QString *tried)
{
    // The language setting is set before the texts, so code that reads the setting and the text
    // list agrees on the language.
    zvt::configform().setupdata[zvt::setting::Language] = QString::number(language);
    // Any number other than 1 or 3 falls back to english.lan.
    const QString file = language == 1 ? QStringLiteral("german.lan")
                         : language == 3 ? QStringLiteral("spanish.lan")
                                         : QStringLiteral("english.lan");
    QStringList paths;
    // The shipped folder is tried first, when one is known, and the data folder's copy after it.
    if (!zvt::shippedDataFolder().isEmpty())
        paths << zvt::shippedDataFolder() + QLatin1Char('/') + file;
    paths << zvt::dataPath(file);
    for (const QString &path : std::as_const(paths)) {
        const zvt::TextReadResult r = zvt::readTextLines(path);
        // A file that cannot be read, or that is empty, sends the search on to the next path.
        if (!r.ok || r.lines.isEmpty())
            continue;
        QStringList texts{QStringLiteral("HEADER")};
        for (int i = 1; i < r.lines.size(); ++i)
            texts << r.lines.at(i).section(QLatin1Char('\t'), 1, 1);
        zvt::configform().langlist = texts;
        return true;
    }
    *tried = QDir::toNativeSeparators(paths.join(QStringLiteral(", ")));
    return false;
}

// The folder a file is written into, made when it is not there.
bool makeFolderOf(const QString &file, QString *error)
{
    // The folder is taken from the file's absolute path, so a bare file name resolves against the
    // current directory.
    return zvt::resultexport::makeFolder(QFileInfo(file).absolutePath(), error);
}
}

// Reads the options and the command, opens the archive and runs that command. Options may come
// before or after the words.
int main(int argc, char **argv)
{
    // The PDF sheet needs fonts, and so a GUI application, but never a window.
    bool pdf = false;
    // Raw argv is scanned before any application exists, because the application type must be
    // chosen first. A "--pdf" anywhere counts, even one that is the value of another option.
    for (int i = 1; i < argc; ++i)
        pdf = pdf || std::strcmp(argv[i], "--pdf") == 0;
    // A platform that the caller has already set is kept; only an unset one becomes offscreen.
    if (pdf && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // One owner of the base type holds either kind of application, so its lifetime covers all of
    // main.
    std::unique_ptr<QCoreApplication> application =
        pdf ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Only stdout is set to UTF-8; stderr keeps the stream's default encoding.
    out.setEncoding(QStringConverter::Utf8);
    QStringList args = app.arguments();
    // The first argument is the program itself.
    args.removeFirst();
    QString dbPath;
    QString csvDir;
    QString jsonFile;
    QString pdfFile;
    // The default points table as text. It is parsed only for series-create, so a bad --points
    // matters to no other command.
    QString points = zvt::series::pointsText(zvt::series::defaultPoints());
    bool addNewRaces = false;
    // The number 2 stands for English, the default when --lang is not given.
    int language = 2;
    QStringList words;
    // Options are taken out wherever they stand. All other arguments go into words in order: the
    // command first, then its arguments.
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        // An option that needs a value but comes last exits with 2. An option followed by another
        // option takes that option as its value.
        if ((a == QLatin1String("--db") || a == QLatin1String("--lang") || a == QLatin1String("--csv")
             || a == QLatin1String("--json") || a == QLatin1String("--pdf") || a == QLatin1String("--points"))
            && i + 1 >= args.size()) {
            err << "zvt-results: " << a << " needs a value\n" << usage() << '\n';
            return 2;
        }
        if (a == QLatin1String("--db")) {
            // A repeated option keeps its last value.
            dbPath = args.at(++i);
        } else if (a == QLatin1String("--csv")) {
            csvDir = args.at(++i);
        } else if (a == QLatin1String("--json")) {
            jsonFile = args.at(++i);
        } else if (a == QLatin1String("--pdf")) {
            pdfFile = args.at(++i);
        } else if (a == QLatin1String("--points")) {
            points = args.at(++i);
        } else if (a == QLatin1String("--add-new-races")) {
            addNewRaces = true;
        } else if (a == QLatin1String("--lang")) {
            const QString l = args.at(++i);
            // The codes are 1 for de, 2 for en and 3 for es, the numbers that loadTexts and
            // CsvStyle::forLanguage take. Anything else gives 0.
            language = l == QLatin1String("de") ? 1 : l == QLatin1String("es") ? 3 : l == QLatin1String("en") ? 2 : 0;
            if (language == 0) {
                err << "zvt-results: --lang must be de, en or es\n";
                return 2;
            }
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            out << usage() << '\n';
            return 0;
        } else {
            // An unknown "--x" also lands here, as a word, and later fails as an unknown command.
            words << a;
        }
    }
    if (dbPath.isEmpty())
        dbPath = zvt::dataPath(QStringLiteral("races.db"));
    // The check comes first because the series commands open the archive read-write, and SQLite
    // would create an empty file for a missing path.
    if (!QFileInfo::exists(dbPath)) {
        err << "zvt-results: there is no race archive " << QDir::toNativeSeparators(dbPath) << '\n';
        return 1;
    }
    // A named connection, so it does not become Qt's default connection.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("results"));
    db.setDatabaseName(dbPath);
    const QString command = words.value(0);
    // Only the three series-changing commands open the archive for writing; every other command
    // opens it read-only. The busy timeout waits up to 2000 ms for a lock held by another
    // connection.
    const bool changes = command == QLatin1String("series-create") || command == QLatin1String("series-add")
                         || command == QLatin1String("series-add-event");
    db.setConnectOptions(changes ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000")
                                 : QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open()) {
        err << "zvt-results: " << db.lastError().text() << '\n';
        return 1;
    }
    QString error;
    // "series" takes no ID or one ID. With more words it falls through to the usage error below.
    if (command == QLatin1String("series") && words.size() <= 2) {
        if (words.size() == 1) {
            out << "id\tname\tpoints\tadds new races\traces\n";
            // The header is printed before the list is fetched, so a failed list still prints the
            // header. The error is checked only after the loop.
            for (const zvt::Series &s : zvt::series::list(db, &error))
                out << s.id << '\t' << s.name << '\t' << zvt::series::pointsText(s.points) << '\t'
                    << (s.addNewRaces ? "yes" : "no") << '\t' << s.races.size() << '\n';
            // The comma operator writes the message first and then yields 1.
            return error.isEmpty() ? 0 : (err << "zvt-results: " << error << '\n', 1);
        }
        // The ID is converted without a check, so a non-number becomes 0 and is left to standings
        // to reject.
        const QVector<zvt::SeriesLine> lines = zvt::series::standings(db, words.at(1).toLongLong(), &error);
        if (!error.isEmpty()) {
            err << "zvt-results: " << error << '\n';
            return 1;
        }
        out << "place\tdriver\tpoints\twins\traces\tbest\n";
        for (const zvt::SeriesLine &l : lines)
            out << l.place << '\t' << l.driver << '\t' << l.points << '\t' << l.wins << '\t' << l.races << '\t'
                << seconds(l.bestLap > 0, l.bestMs) << '\n';
        return 0;
    }
    if (command == QLatin1String("series-create") && words.size() == 2) {
        // An empty table means --points could not be parsed, which is an argument error (2).
        const QVector<int> table = zvt::series::parsePoints(points);
        if (table.isEmpty()) {
            err << "zvt-results: --points needs whole numbers, for example 10,8,6,5,4,3\n";
            return 2;
        }
        const qint64 id = zvt::series::create(db, words.at(1), table, addNewRaces, &error);
        // An id of 0 signals that the series was not created.
        if (id == 0) {
            err << "zvt-results: " << error << '\n';
            return 1;
        }
        out << id << '\n';
        return 0;
    }
    if (command == QLatin1String("series-add") && words.size() == 3) {
        // Both IDs are converted unchecked; a non-number becomes 0 and is left to addRace to
        // reject.
        if (!zvt::series::addRace(db, words.at(1).toLongLong(), words.at(2).toLongLong(), &error)) {
            err << "zvt-results: " << error << '\n';
            return 1;
        }
        return 0;
    }
    if (command == QLatin1String("series-add-event") && words.size() == 3) {
        if (!zvt::series::addEvent(db, words.at(1).toLongLong(), words.at(2).toLongLong(), &error)) {
            err << "zvt-results: " << error << '\n';
            return 1;
        }
        return 0;
    }
    if (command == QLatin1String("events") && words.size() == 1)
        return listEvents(db, out, err);
    if (command == QLatin1String("event") && words.size() == 2) {
        bool ok = false;
        // Unlike the series commands, event checks that its ID is a number and exits with 2 when
        // it is not.
        const qint64 id = words.at(1).toLongLong(&ok);
        if (!ok) {
            err << "zvt-results: event needs the event's number\n" << usage() << '\n';
            return 2;
        }
        return showEvent(db, id, out, err);
    }
    if (command == QLatin1String("list") && words.size() == 1) {
        const QVector<zvt::RaceSummary> races = zvt::raceresults::list(db, &error);
        if (!error.isEmpty()) {
            err << "zvt-results: " << error << '\n';
            return 1;
        }
        out << "id\tstarted\tmode\tlaps\tdrivers\twinner\tstatus\n";
        for (const zvt::RaceSummary &r : races)
            out << r.id << '\t' << r.startedAt << '\t' << r.modeWord << '\t' << r.laps << '\t' << r.drivers << '\t'
                << r.winner << '\t' << r.status << '\n';
        return 0;
    }
    if (command == QLatin1String("records") && words.size() == 1) {
        const zvt::Records records = zvt::raceresults::records(db, &error);
        if (!error.isEmpty()) {
            err << "zvt-results: " << error << '\n';
            return 1;
        }
        out << "record\tname\tbest lap\tdriver\tcar\trace\tlap\tstarted\n";
        // One tab-separated line per record: the all-time record first, then the drivers' records,
        // then the cars'.
        auto line = [&out](const QString &kind, const zvt::LapRecord &r) {
            out << kind << '\t' << r.name << '\t' << seconds(true, r.lapMs) << '\t' << r.driver << '\t' << r.carName << '\t'
                << r.raceId << '\t' << r.lap << '\t' << r.startedAt << '\n';
        };
        if (records.allTime.lap > 0) // a record's time may be 0: it is there by its lap
            line(QStringLiteral("all time"), records.allTime);
        for (const zvt::LapRecord &r : records.drivers)
            line(QStringLiteral("driver"), r);
        for (const zvt::LapRecord &r : records.cars)
            line(QStringLiteral("car"), r);
        return 0;
    }
    bool idOk = false;
    // The ID used by show, export and series-export. idOk is false when it is missing or not a
    // number.
    const qint64 id = words.value(1).toLongLong(&idOk);
    // Exactly one of the three targets must be given; none, or two or more, is an argument error.
    const bool oneTarget = int(!csvDir.isEmpty()) + int(!jsonFile.isEmpty()) + int(!pdfFile.isEmpty()) == 1;
    // Before an export: the language's words, and the folder the files go
    // into, made when it is not there.
    auto prepareExport = [&]() {
        QString tried;
        // English needs no file to be found, so a failed load for English prints nothing.
        if (!loadTexts(language, &tried) && language != 2)
            err << "zvt-results: no language file found (" << tried << "); the words stay English\n";
        // For CSV the target is itself the folder to make; for JSON or PDF it is the folder that
        // holds the file.
        const bool made = !csvDir.isEmpty() ? zvt::resultexport::makeFolder(csvDir, &error)
                                            : makeFolderOf(jsonFile.isEmpty() ? pdfFile : jsonFile, &error);
        if (!made)
            err << "zvt-results: " << error << '\n';
        return made;
    };
    // Without a number ID, or with extra words, series-export falls through to the usage error
    // below.
    if (command == QLatin1String("series-export") && idOk && words.size() == 2) {
        if (!oneTarget) {
            err << "zvt-results: series-export needs one of --csv DIR, --json FILE, --pdf FILE\n" << usage() << '\n';
            return 2;
        }
        const QVector<zvt::Series> all = zvt::series::list(db, &error);
        // The series is looked up by scanning the full list. Standings are loaded before that
        // check and may overwrite the list's error. A missing series reports that error if there
        // is one, else "there is no series N".
        const auto it = std::find_if(all.begin(), all.end(), [id](const zvt::Series &s) { return s.id == id; });
        const QVector<zvt::SeriesLine> table = zvt::series::standings(db, id, &error);
        if (it == all.end()) {
            err << "zvt-results: " << (error.isEmpty() ? QStringLiteral("there is no series %1").arg(id) : error) << '\n';
            return 1;
        }
        if (!prepareExport())
            return 1;
        // Built for every target but used only for CSV. For example, ID 7 with --csv out gives
        // out/series-7-standings.csv.
        const QString csvFile = QDir(csvDir).filePath(QStringLiteral("series-%1-standings.csv").arg(id));
        // PDF is tried first, then JSON, then CSV. Because exactly one target is set, only that
        // one is written.
        const bool ok =
            !pdfFile.isEmpty() ? zvt::writeSeriesSheet(*it, table, pdfFile, &error)
            : !jsonFile.isEmpty()
                ? zvt::resultexport::writeFile(
                      jsonFile, QJsonDocument(zvt::resultexport::seriesJson(*it, table)).toJson(QJsonDocument::Indented),
                      &error)
                : zvt::resultexport::writeFile(
                      csvFile, zvt::resultexport::seriesCsv(table, zvt::resultexport::CsvStyle::forLanguage(language)),
                      &error);
        if (!ok) {
            err << "zvt-results: " << error << '\n';
            return 1;
        }
        return 0;
    }
    // Every command or word count not matched above ends here with 2, along with show or export
    // without a number ID.
    if ((command != QLatin1String("show") && command != QLatin1String("export")) || !idOk
        || (command == QLatin1String("show") && words.size() != 2)) {
        err << "zvt-results: " << (words.isEmpty() ? QStringLiteral("no command") : words.join(' ')) << '\n'
            << usage() << '\n';
        return 2;
    }
    // The race is loaded before export's arguments are checked, so a missing race exits with 1
    // even when the targets are also wrong.
    const auto race = zvt::raceresults::load(db, id, &error);
    if (!race) {
        err << "zvt-results: " << error << '\n';
        return 1;
    }
    if (command == QLatin1String("show")) {
        const zvt::RaceSummary &s = race->summary;
        out << s.modeWord << ", " << s.startedAt << ", " << s.status << '\n';
        out << "place\tdriver\tcar\tlaps\ttotal\tbest\tbest lap\tout\n";
        // The total is shown only when laps were run, and the best time and best lap only when
        // there is a best lap.
        for (const zvt::DriverResult &d : race->drivers)
            out << d.standing.place << '\t' << d.standing.driver << '\t' << d.standing.carName << '\t'
                << d.standing.laps << '\t' << seconds(d.standing.laps > 0, d.standing.totalMs) << '\t'
                << seconds(d.standing.bestLap > 0, d.standing.bestMs) << '\t'
                << (d.standing.bestLap > 0 ? QString::number(d.standing.bestLap) : QStringLiteral("-")) << '\t'
                << (d.outReason.isEmpty() ? QStringLiteral("-") : d.outReason) << '\n';
        return 0;
    }
    // export ID --csv DIR | --json FILE | --pdf FILE
    if (!oneTarget || words.size() != 2) {
        // This is reached when the targets are not exactly one, or when export has extra words.
        err << "zvt-results: export needs one of --csv DIR, --json FILE, --pdf FILE\n" << usage() << '\n';
        return 2;
    }
    // This loads the words for --lang and makes the folder; a folder that cannot be made ends with
    // 1.
    if (!prepareExport())
        return 1;
    if (!pdfFile.isEmpty()) {
        if (!zvt::writeResultSheet(*race, pdfFile, &error)) {
            err << "zvt-results: " << error << '\n';
            return 1;
        }
        return 0;
    }
    if (!jsonFile.isEmpty()) {
        // The race is written as indented JSON in a single write.
        const QByteArray json = QJsonDocument(zvt::resultexport::raceJson(*race)).toJson(QJsonDocument::Indented);
        if (!zvt::resultexport::writeFile(jsonFile, json, &error)) {
            err << "zvt-results: " << error << '\n';
            return 1;
        }
        return 0;
    }
    // CSV writes two or three files into DIR. For example, ID 12 gives race-12-standings.csv,
    // race-12-laps.csv and, only when the race has decisions, race-12-decisions.csv.
    const QDir dir(csvDir);
    const auto style = zvt::resultexport::CsvStyle::forLanguage(language);
    const QString base = QStringLiteral("race-%1").arg(id);
    // The || chain stops at the first write that fails. Files written before it stay in place, and
    // error holds the failed write's message.
    if (!zvt::resultexport::writeFile(dir.filePath(base + QStringLiteral("-standings.csv")),
                                      zvt::resultexport::standingsCsv(*race, style), &error)
        || !zvt::resultexport::writeFile(dir.filePath(base + QStringLiteral("-laps.csv")),
                                         zvt::resultexport::lapsCsv(*race, style), &error)
        || (!race->decisions.isEmpty()
            && !zvt::resultexport::writeFile(dir.filePath(base + QStringLiteral("-decisions.csv")),
                                             zvt::resultexport::decisionsCsv(*race, style), &error))) {
        err << "zvt-results: " << error << '\n';
        return 1;
    }
    return 0;
}
