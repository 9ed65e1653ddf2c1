// zvt-results: the race archive's results for scripts.
//
//   zvt-results [--db FILE] [--lang de|en|es] list
//   zvt-results [--db FILE] [--lang de|en|es] records
//   zvt-results [--db FILE] series [ID]
//   zvt-results [--db FILE] series-create NAME [--points 10,8,6,5,4,3] [--add-new-races]
//   zvt-results [--db FILE] series-add SERIES RACE
//   zvt-results [--db FILE] [--lang de|en|es] series-export ID (--csv DIR | --json FILE | --pdf FILE)
//   zvt-results [--db FILE] [--lang de|en|es] show ID
//   zvt-results [--db FILE] [--lang de|en|es] export ID (--csv DIR | --json FILE | --pdf FILE)
//
// Reads races.db of the data folder unless --db names another; only the
// series commands change it. --lang sets the CSV style (German and Spanish: ";" and a
// decimal comma; English: "," and a decimal point). Exit status 0, 1 when
// the race or file is not there or cannot be written, 2 for bad arguments.
#include "results/raceresults.h"
#include "results/resultexport.h"
#include "results/resultsheet.h"
#include "results/series.h"
#include "shell/datafolder.h"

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
QString usage()
{
    return QStringLiteral("usage: zvt-results [--db FILE] [--lang de|en|es] list\n"
                          "       zvt-results [--db FILE] [--lang de|en|es] records\n"
                          "       zvt-results [--db FILE] series [ID]\n"
                          "       zvt-results [--db FILE] series-create NAME [--points 10,8,6,5,4,3] [--add-new-races]\n"
                          "       zvt-results [--db FILE] series-add SERIES RACE\n"
                          "       zvt-results [--db FILE] [--lang de|en|es] series-export ID (--csv DIR | --json FILE | --pdf FILE)\n"
                          "       zvt-results [--db FILE] [--lang de|en|es] show ID\n"
                          "       zvt-results [--db FILE] [--lang de|en|es] export ID (--csv DIR | --json FILE | --pdf FILE)");
}

QString seconds(qint64 ms)
{
    const QString text = zvt::resultexport::secondsText(ms, QLatin1Char('.'));
    return text.isEmpty() ? QStringLiteral("-") : text;
}
}

int main(int argc, char **argv)
{
    // The PDF sheet needs fonts, and so a GUI application, but never a window.
    bool pdf = false;
    for (int i = 1; i < argc; ++i)
        pdf = pdf || std::strcmp(argv[i], "--pdf") == 0;
    if (pdf && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        pdf ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    QStringList args = app.arguments();
    args.removeFirst();
    QString dbPath;
    QString csvDir;
    QString jsonFile;
    QString pdfFile;
    QString points = zvt::series::pointsText(zvt::series::defaultPoints());
    bool addNewRaces = false;
    int language = 2;
    QStringList words;
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        if ((a == QLatin1String("--db") || a == QLatin1String("--lang") || a == QLatin1String("--csv")
             || a == QLatin1String("--json") || a == QLatin1String("--pdf") || a == QLatin1String("--points"))
            && i + 1 >= args.size()) {
            err << "zvt-results: " << a << " needs a value\n" << usage() << '\n';
            return 2;
        }
        if (a == QLatin1String("--db")) {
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
            language = l == QLatin1String("de") ? 1 : l == QLatin1String("es") ? 3 : l == QLatin1String("en") ? 2 : 0;
            if (language == 0) {
                err << "zvt-results: --lang must be de, en or es\n";
                return 2;
            }
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            out << usage() << '\n';
            return 0;
        } else {
            words << a;
        }
    }
    if (dbPath.isEmpty())
        dbPath = zvt::dataPath(QStringLiteral("races.db"));
    if (!QFileInfo::exists(dbPath)) {
        err << "zvt-results: there is no race archive " << QDir::toNativeSeparators(dbPath) << '\n';
        return 1;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("results"));
    db.setDatabaseName(dbPath);
    const QString command = words.value(0);
    const bool changes = command == QLatin1String("series-create") || command == QLatin1String("series-add");
    db.setConnectOptions(changes ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000")
                                 : QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open()) {
        err << "zvt-results: " << db.lastError().text() << '\n';
        return 1;
    }
    QString error;
    if (command == QLatin1String("series") && words.size() <= 2) {
        if (words.size() == 1) {
            out << "id\tname\tpoints\tadds new races\traces\n";
            for (const zvt::Series &s : zvt::series::list(db, &error))
                out << s.id << '\t' << s.name << '\t' << zvt::series::pointsText(s.points) << '\t'
                    << (s.addNewRaces ? "yes" : "no") << '\t' << s.races.size() << '\n';
            return error.isEmpty() ? 0 : (err << "zvt-results: " << error << '\n', 1);
        }
        const QVector<zvt::SeriesLine> lines = zvt::series::standings(db, words.at(1).toLongLong(), &error);
        if (!error.isEmpty()) {
            err << "zvt-results: " << error << '\n';
            return 1;
        }
        out << "place\tdriver\tpoints\twins\traces\tbest\n";
        for (const zvt::SeriesLine &l : lines)
            out << l.place << '\t' << l.driver << '\t' << l.points << '\t' << l.wins << '\t' << l.races << '\t'
                << seconds(l.bestMs) << '\n';
        return 0;
    }
    if (command == QLatin1String("series-create") && words.size() == 2) {
        const QVector<int> table = zvt::series::parsePoints(points);
        if (table.isEmpty()) {
            err << "zvt-results: --points needs whole numbers, for example 10,8,6,5,4,3\n";
            return 2;
        }
        const qint64 id = zvt::series::create(db, words.at(1), table, addNewRaces, &error);
        if (id == 0) {
            err << "zvt-results: " << error << '\n';
            return 1;
        }
        out << id << '\n';
        return 0;
    }
    if (command == QLatin1String("series-add") && words.size() == 3) {
        if (!zvt::series::addRace(db, words.at(1).toLongLong(), words.at(2).toLongLong(), &error)) {
            err << "zvt-results: " << error << '\n';
            return 1;
        }
        return 0;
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
        auto line = [&out](const QString &kind, const zvt::LapRecord &r) {
            out << kind << '\t' << r.name << '\t' << seconds(r.lapMs) << '\t' << r.driver << '\t' << r.carName << '\t'
                << r.raceId << '\t' << r.lap << '\t' << r.startedAt << '\n';
        };
        if (records.allTime.lapMs > 0)
            line(QStringLiteral("all time"), records.allTime);
        for (const zvt::LapRecord &r : records.drivers)
            line(QStringLiteral("driver"), r);
        for (const zvt::LapRecord &r : records.cars)
            line(QStringLiteral("car"), r);
        return 0;
    }
    bool idOk = false;
    const qint64 id = words.value(1).toLongLong(&idOk);
    const bool oneTarget = int(!csvDir.isEmpty()) + int(!jsonFile.isEmpty()) + int(!pdfFile.isEmpty()) == 1;
    if (command == QLatin1String("series-export") && idOk && words.size() == 2) {
        if (!oneTarget) {
            err << "zvt-results: series-export needs one of --csv DIR, --json FILE, --pdf FILE\n" << usage() << '\n';
            return 2;
        }
        const QVector<zvt::Series> all = zvt::series::list(db, &error);
        const auto it = std::find_if(all.begin(), all.end(), [id](const zvt::Series &s) { return s.id == id; });
        const QVector<zvt::SeriesLine> table = zvt::series::standings(db, id, &error);
        if (it == all.end()) {
            err << "zvt-results: " << (error.isEmpty() ? QStringLiteral("there is no series %1").arg(id) : error) << '\n';
            return 1;
        }
        const QString csvFile = QDir(csvDir).filePath(QStringLiteral("series-%1-standings.csv").arg(id));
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
    if ((command != QLatin1String("show") && command != QLatin1String("export")) || !idOk
        || (command == QLatin1String("show") && words.size() != 2)) {
        err << "zvt-results: " << (words.isEmpty() ? QStringLiteral("no command") : words.join(' ')) << '\n'
            << usage() << '\n';
        return 2;
    }
    const auto race = zvt::raceresults::load(db, id, &error);
    if (!race) {
        err << "zvt-results: " << error << '\n';
        return 1;
    }
    if (command == QLatin1String("show")) {
        const zvt::RaceSummary &s = race->summary;
        out << s.modeWord << ", " << s.startedAt << ", " << s.status << '\n';
        out << "place\tdriver\tcar\tlaps\ttotal\tbest\tbest lap\tout\n";
        for (const zvt::DriverResult &d : race->drivers)
            out << d.standing.place << '\t' << d.standing.driver << '\t' << d.standing.carName << '\t'
                << d.standing.laps << '\t' << seconds(d.standing.totalMs) << '\t' << seconds(d.standing.bestMs) << '\t'
                << (d.standing.bestLap > 0 ? QString::number(d.standing.bestLap) : QStringLiteral("-")) << '\t'
                << (d.outReason.isEmpty() ? QStringLiteral("-") : d.outReason) << '\n';
        return 0;
    }
    // export ID --csv DIR | --json FILE
    if (!oneTarget || words.size() != 2) {
        err << "zvt-results: export needs one of --csv DIR, --json FILE, --pdf FILE\n" << usage() << '\n';
        return 2;
    }
    if (!pdfFile.isEmpty()) {
        if (!zvt::writeResultSheet(*race, pdfFile, &error)) {
            err << "zvt-results: " << error << '\n';
            return 1;
        }
        return 0;
    }
    if (!jsonFile.isEmpty()) {
        const QByteArray json = QJsonDocument(zvt::resultexport::raceJson(*race)).toJson(QJsonDocument::Indented);
        if (!zvt::resultexport::writeFile(jsonFile, json, &error)) {
            err << "zvt-results: " << error << '\n';
            return 1;
        }
        return 0;
    }
    const QDir dir(csvDir);
    const auto style = zvt::resultexport::CsvStyle::forLanguage(language);
    const QString base = QStringLiteral("race-%1").arg(id);
    if (!zvt::resultexport::writeFile(dir.filePath(base + QStringLiteral("-standings.csv")),
                                      zvt::resultexport::standingsCsv(*race, style), &error)
        || !zvt::resultexport::writeFile(dir.filePath(base + QStringLiteral("-laps.csv")),
                                         zvt::resultexport::lapsCsv(*race, style), &error)) {
        err << "zvt-results: " << error << '\n';
        return 1;
    }
    return 0;
}
