// Results of past races out of the race archive: standings (stored, or
// ranked from the laps as the board ranks them), the lap chart, the list,
// and the CSV and JSON exports read back; zvt-results on the same file.
#include "archive/archivefixture.h"
#include "results/raceresults.h"
#include "results/resultexport.h"
#include "results/series.h"
#include "archive/archivefile.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using namespace zvt;
using zvttest::ArchiveFixture;

namespace {
// One lap to post for a test race: the row (also used as the car number), its lap time, the race
// time at which it was completed, and whether it carries the personal-best flag. writeRace derives
// the lap number and the running total, so neither is given here.
struct Lap {
    int row;
    qint64 lapMs;
    qint64 raceMs;
    bool best;
};

// A race of three drivers on rows 1-3 (row 3's name is full of separators
// and Windows-1252 letters); laps as given, finished with standings or not.
void writeRace(ArchiveFixture &f, int token, int modeEntry, const QVector<Lap> &laps, const QString &status)
{
    // The begin op starts from the fixture's race start and overrides only the mode. Entry 1 gets
    // the word TRAINING and any other entry gets SINGLE RACE. Row 3's entry is appended to the
    // entries the start already carries, with a full path as its flag, which the loaded race is
    // expected to cut down to the file name.
    ArchiveOp begin;
    begin.kind = ArchiveOp::Kind::BeginRace;
    begin.token = token;
    begin.start = ArchiveFixture::raceStart();
    begin.start.modeEntry = modeEntry;
    begin.start.modeWord = modeEntry == 1 ? QStringLiteral("TRAINING") : QStringLiteral("SINGLE RACE");
    begin.start.entries.append({3, 3, QString::fromUtf8("Zoë \"Z\"; Ñandú, Jr."), QStringLiteral("Grün"),
                                QStringLiteral("3"), QStringLiteral("/somewhere/else/de.png")});
    // The token fills in the minute digit, so token 1 starts at minute 01. The zvt-results list
    // output is checked against that time later on.
    begin.startedAt = QStringLiteral("2026-12-13T20:0%1:00").arg(token);
    f.writer->post(begin);
    // Lap numbers are counted per row from 1, and totalMs is that row's running sum of lap times;
    // raceMs is taken as given. For example, row 1's laps 4000, 3800 and 4100 get lap numbers 1, 2
    // and 3 and totals 4000, 7800 and 11900.
    QMap<int, int> count;
    QMap<int, qint64> total;
    for (const Lap &l : laps) {
        ArchiveOp op;
        op.kind = ArchiveOp::Kind::Lap;
        op.token = token;
        op.lap.row = l.row;
        // The car number is always the row.
        op.lap.car = l.row;
        op.lap.lap = ++count[l.row];
        op.lap.lapMs = l.lapMs;
        op.lap.totalMs = total[l.row] += l.lapMs;
        op.lap.raceMs = l.raceMs;
        op.lap.personalBest = l.best;
        f.writer->post(op);
    }
    // Without a status no Finish op is posted, so the race is still running. That is why the list
    // reports "running" for it and the JSON export writes "running".
    if (status.isEmpty())
        return; // cut off: still running
    ArchiveOp end;
    end.kind = ArchiveOp::Kind::Finish;
    end.token = token;
    end.status = status;
    // Only an ended race gets stored standings: place 1 row 2, place 2 row 1, place 3 row 3. Row
    // 3's line has empty names, and every line has zero figures. The tests expect the loaded
    // standings to take their laps, times and row 3's names from the entries and the laps, not
    // from these lines.
    if (status == QLatin1String("ended")) {
        // The board's end order, deliberately not the laps' (a stored order wins).
        end.standings = {{1, 2, QStringLiteral("Ben"), QStringLiteral("Blue"), 0, 0, 0, 0, false, QString(), false},
                         {2, 1, QStringLiteral("Anna"), QStringLiteral("Red"), 0, 0, 0, 0, false, QString(), false},
                         {3, 3, QString(), QString(), 0, 0, 0, 0, false, QString(), false}};
    }
    f.writer->post(end);
}

// Rows 1 and 2 three laps, row 3 two; row 2 ahead on total time.
const QVector<Lap> kLaps{{1, 4000, 4000, true},  {2, 3900, 3900, true},  {3, 4500, 4500, true},
                         {1, 3800, 7800, true},  {2, 3950, 7850, false}, {3, 4400, 8900, true},
                         {2, 3700, 11550, true}, {1, 4100, 11900, false}};

// A car out of the race, as the recorder keeps it ("finished", "too slow", ...).
void postOut(ArchiveFixture &f, int token, int row, const QString &reason)
{
    // An "out" event for one car, with row and car equal and the reason as plain text. The export
    // tests expect "finished", "too slow" and "too fast" to come out translated into the program's
    // language.
    ArchiveOp op;
    op.kind = ArchiveOp::Kind::Event;
    op.token = token;
    op.event = QStringLiteral("out");
    op.row = row;
    op.car = row;
    op.reason = reason;
    f.writer->post(op);
}

// Ends a race with only a status and no standings of its own, so loading has to rank it from its
// laps.
void postEnd(ArchiveFixture &f, int token, const QString &status)
{
    ArchiveOp end;
    end.kind = ArchiveOp::Kind::Finish;
    end.token = token;
    end.status = status;
    f.writer->post(end);
}

// zvt-results on the fixture's file: exit code, and what it wrote.
int runTool(const ArchiveFixture &f, const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr)
{
    // The tool comes from the folder named in ZVT_BIN_DIR, and "--db" with the fixture's file is
    // put in front of the subcommand's arguments. The exit code is returned only for a normal
    // exit; a crash gives -1, so it cannot pass for a code the test expects.
    QProcess p;
    p.start(qEnvironmentVariable("ZVT_BIN_DIR") + QStringLiteral("/zvt-results"), QStringList{"--db", f.path} + args);
    p.waitForFinished(30000);
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The PDF is turned into text on standard output ("-"). "-layout" keeps a row's columns on one
// line, which lets a pattern such as the fastest lap followed by its driver match across the gap
// between columns.
QString pdfText(const QString &pdf)
{
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    text.waitForFinished(30000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

// Reads CSV back as one string per record, with the fields joined by '|'. A leading U+FEFF byte
// order mark is dropped first. Only a line feed closes a record, so a last record without one is
// not returned.
QStringList parseCsv(const QByteArray &bytes, QChar sep)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList rows;
    QStringList fields;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes, a doubled quote stands for one literal quote, and the second one is
            // skipped.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                cur += c, ++i;
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                cur += c;
        } else if (c == QLatin1Char('"')) {
            // An opening quote only switches to quoted mode and is not kept in the field.
            quoted = true;
        } else if (c == sep) {
            // A separator ends a field only outside quotes. That is how "Ñandú, Jr." survives as
            // one field when the English export separates with commas.
            fields << cur, cur.clear();
        } else if (c == QLatin1Char('\r')) {
        } else if (c == QLatin1Char('\n')) {
            // The line feed closes the last field and then the record.
            fields << cur, cur.clear();
            rows << fields.join(QLatin1Char('|'));
            fields.clear();
        } else {
            cur += c;
        }
    }
    return rows;
}
}

// Each slot builds its own ArchiveFixture, posts races through its writer, and waits for the
// writer to go idle before reading.
class TestRaceResults : public QObject {
    Q_OBJECT
private slots:
    // No language texts carried from one test to the next.
    void cleanup() { resetHolders(); }

    // All four cases expect the same order, each for its own reason. The stored order puts row 2
    // (Ben) first. On laps then time, Ben and Anna have 3 laps each and Ben's 11550 beats Anna's
    // 11900, while Zoë has 2 laps. On best lap in a training, Ben's 3700 beats Anna's 3800 and
    // Zoë's 4400.
    void race_standingsLapChartAndBest_data()
    {
        QTest::addColumn<int>("modeEntry");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("order");
        // Stored standings of an ended race are kept as the board had them.
        QTest::newRow("ended race: as stored") << 3 << "ended" << QStringList{"Ben", "Anna", "Zo"};
        // Otherwise the board's ranking: laps, then total time.
        QTest::newRow("cut off race: laps, then time") << 3 << "" << QStringList{"Ben", "Anna", "Zo"};
        // writeRace stores standings only for "ended", so an abandoned race is ranked from its
        // laps, like one that was cut off.
        QTest::newRow("abandoned race") << 3 << "abandoned" << QStringList{"Ben", "Anna", "Zo"};
        // A training: the best lap.
        QTest::newRow("training: best lap") << 1 << "" << QStringList{"Ben", "Anna", "Zo"};
    }
    void race_standingsLapChartAndBest()
    {
        QFETCH(int, modeEntry);
        QFETCH(QString, status);
        QFETCH(QStringList, order);
        ArchiveFixture f;
        f.startWriter();
        writeRace(f, 1, modeEntry, kLaps, status);
        f.writer->waitIdle();
        // The file is opened read-only, so loading a race must not need to write.
        QSqlDatabase db = f.connection(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QString error;
        const auto race = raceresults::load(db, 1, &error);
        QVERIFY2(race, qPrintable(error));
        QCOMPARE(race->drivers.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The names are compared by prefix, so "Zo" matches row 3's long name.
            QVERIFY2(race->drivers.at(i).standing.driver.startsWith(order.at(i)),
                     qPrintable(race->drivers.at(i).standing.driver));
            QCOMPARE(race->drivers.at(i).standing.place, i + 1);
        }
        // Row 2's laps 3900, 3950 and 3700 give 3 laps, a total of 11550 and a best of 3700 on lap
        // 3. This holds in the ended case too, where the stored line had zeros.
        const DriverResult &ben = race->drivers.at(0);
        QCOMPARE(ben.standing.laps, 3);
        QCOMPARE(ben.standing.totalMs, qint64(11550));
        QCOMPARE(ben.standing.bestMs, qint64(3700));
        QCOMPARE(ben.standing.bestLap, 3);
        // fastestDriver is an index into drivers, and 0 here is Ben, who comes first.
        QCOMPARE(race->fastestMs, qint64(3700));
        QCOMPARE(race->fastestDriver, 0);
        // Lap chart by the race time each lap was completed: lap 1 Ben 3.9 s,
        // Anna 4.0, Zoë 4.5; lap 2 Anna 7.8, Ben 7.85, Zoë 8.9; lap 3 Ben, Anna.
        QCOMPARE(race->positions.at(0), (QVector<int>{1, 2, 1}));
        QCOMPARE(race->positions.at(1), (QVector<int>{2, 1, 2}));
        QCOMPARE(race->positions.at(2), (QVector<int>{3, 3, 0}));
        // The flag by its file name only.
        QCOMPARE(race->drivers.at(2).flag, QStringLiteral("de.png"));

        // The list's summary takes the winner from the race's standings. Its status is "running"
        // when no Finish op was posted.
        const auto list = raceresults::list(db, &error);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).winner, QStringLiteral("Ben"));
        QCOMPARE(list.at(0).laps, 3);
        QCOMPARE(list.at(0).drivers, 3);
        QCOMPARE(list.at(0).status, status.isEmpty() ? QStringLiteral("running") : status);
        db.close();
    }

    // A race's standings alone are those of the race in full, whichever
    // way they are read: ended (its stored order) with a car out, decided
    // in after it ended, its stored standings short of a line, ended
    // without a lap, cut off, an abandoned training.
    void standingsAlone_asTheRaceInFull()
    {
        ArchiveFixture f;
        f.startWriter();
        writeRace(f, 1, 3, kLaps, QStringLiteral("ended"));
        // The out event is posted after race 1's Finish, so it lands after the race has already
        // ended.
        postOut(f, 1, 3, QStringLiteral("too slow"));
        writeRace(f, 2, 3, kLaps, QStringLiteral("ended"));
        writeRace(f, 3, 3, kLaps, QStringLiteral("ended"));
        writeRace(f, 4, 3, {}, QStringLiteral("ended"));
        writeRace(f, 5, 3, kLaps, QString());
        writeRace(f, 6, 1, kLaps, QStringLiteral("abandoned"));
        f.writer->waitIdle();
        // This connection is writable, because decide and the raw DELETE both write to the file.
        QSqlDatabase db = f.connection();
        QString error;
        Decision penalty;
        penalty.kind = Decision::Kind::TimePenalty;
        penalty.row = 2;
        penalty.ms = 10000;
        // A 10 s penalty is decided on row 2 of race 2 after that race has ended.
        QVERIFY2(raceresults::decide(db, 2, penalty, &error), qPrintable(error));
        // Race 3 loses its stored place-2 line, so its standings must fill the gap from the laps.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("DELETE FROM standings WHERE race_id = 3 AND place = 2")));
        // Flattens each driver into one string holding every standing field plus the car,
        // controller and flag. A difference in any of them then shows up in a single QCOMPARE.
        auto lines = [](const QVector<DriverResult> &drivers) {
            QStringList out;
            for (const DriverResult &d : drivers) {
                const StandingLine &s = d.standing;
                out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                           .arg(s.place).arg(s.row).arg(d.car).arg(s.laps).arg(s.totalMs).arg(s.bestMs).arg(s.bestLap)
                           .arg(s.out).arg(s.disqualified)
                       + QStringLiteral(" %1|%2|%3|%4|%5").arg(s.driver, s.carName, s.mark, d.controller, d.flag);
            }
            return out;
        };
        // For every race, reading the standings alone must give the same status and the same lines
        // as loading the race in full.
        for (qint64 id = 1; id <= 6; ++id) {
            const auto full = raceresults::load(db, id, &error);
            QVERIFY2(full, qPrintable(error));
            const auto alone = raceresults::standings(db, id, &error);
            QVERIFY2(alone, qPrintable(error));
            QCOMPARE(alone->status, full->summary.status);
            QCOMPARE(lines(alone->drivers), lines(full->drivers));
        }
        // Ben's 3 laps in 11.55 s, not the 0 the board's line of race 1 says.
        QCOMPARE(lines(raceresults::standings(db, 1)->drivers).at(0).section(QLatin1Char(' '), 0, 8),
                 QStringLiteral("1 2 2 3 11550 3700 3 0 0"));
        // The error text for a race that does not exist is checked word for word.
        QVERIFY(!raceresults::standings(db, 99, &error));
        QCOMPARE(error, QStringLiteral("there is no race 99 in the archive"));
        db.close();
    }

    void list_newestFirst_noLapsNoWinner_noSuchRaceTold()
    {
        ArchiveFixture f;
        f.startWriter();
        writeRace(f, 1, 3, kLaps, QStringLiteral("ended"));
        writeRace(f, 2, 3, {}, QStringLiteral("abandoned"));
        f.writer->waitIdle();
        QSqlDatabase db = f.connection(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // The list comes newest first, so race 2 (abandoned, no laps) is at index 0, with no
        // winner and 0 laps.
        const auto list = raceresults::list(db);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).id, qint64(2));
        QCOMPARE(list.at(0).winner, QString());
        QCOMPARE(list.at(0).laps, 0);
        // A race without laps still loads all three drivers and a positions entry for each.
        // fastestDriver is -1 when nobody has a lap.
        const auto empty = raceresults::load(db, 2);
        QVERIFY(empty);
        QCOMPARE(empty->drivers.size(), 3);
        QCOMPARE(empty->positions.size(), 3);
        QCOMPARE(empty->fastestDriver, -1);
        QString error;
        QVERIFY(!raceresults::load(db, 99, &error));
        // For load, the error text is only checked to name the missing id.
        QVERIFY(error.contains(QLatin1String("99")));
        db.close();
    }

    void records_bestLapsEverOfDriversAndCars()
    {
        ArchiveFixture f;
        f.startWriter();
        writeRace(f, 1, 3, kLaps, QStringLiteral("ended"));
        // A later race: Anna faster than ever, Ben not; a faster lap across
        // a resume's gap is never a record.
        writeRace(f, 2, 3, {{1, 3600, 3600, true}, {2, 3750, 3750, true}}, QStringLiteral("ended"));
        // The gap lap is prepared before race 3 begins but posted only after writeRace, so it
        // follows the race's begin op. Its race time and total are left at their defaults.
        ArchiveOp gap;
        gap.kind = ArchiveOp::Kind::Lap;
        gap.token = 3;
        writeRace(f, 3, 3, {}, QString());
        gap.lap.row = 3;
        gap.lap.car = 3;
        gap.lap.lap = 1;
        gap.lap.lapMs = 1000;
        gap.lap.afterResume = true;
        gap.lap.personalBest = true; // even if a file said so
        f.writer->post(gap);
        f.writer->waitIdle();
        QSqlDatabase db = f.connection(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QString error;
        const Records r = raceresults::records(db, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The all-time record is Anna's 3600 from race 2. The 1000 ms lap after the resume does
        // not count, although it is flagged as a personal best.
        QCOMPARE(r.allTime.lapMs, qint64(3600));
        QCOMPARE(r.allTime.driver, QStringLiteral("Anna"));
        QCOMPARE(r.allTime.raceId, qint64(2));
        // The drivers' records come sorted by lap time: Anna 3600, Ben 3700, then row 3's 4400
        // from race 1, because the 1000 ms lap is not taken.
        QCOMPARE(r.drivers.size(), 3);
        QCOMPARE(r.drivers.at(0).name, QStringLiteral("Anna"));
        QCOMPARE(r.drivers.at(1).name, QStringLiteral("Ben"));
        QCOMPARE(r.drivers.at(1).lapMs, qint64(3700));
        QCOMPARE(r.drivers.at(1).raceId, qint64(1));
        QCOMPARE(r.drivers.at(2).lapMs, qint64(4400));
        // The cars' records follow the same order, so the first car is Anna's "Red".
        QCOMPARE(r.cars.at(0).name, QStringLiteral("Red"));
        db.close();
    }

    // Three races, each won by another driver; every driver one lap a race.
    void series_pointsThenWinsThenBestLap_data()
    {
        // Each table line is the driver's first letters, then the points, then the wins. In the
        // first case every driver wins exactly once. The lap times are bestOf plus 100 ms times
        // the race number, so every best lap comes from race 1: row 3 3700, row 2 3800, row 1
        // 3900. That gives Zoë, Ben, Anna in the tie.
        QTest::addColumn<QString>("points");
        QTest::addColumn<QStringList>("table");
        // 10, 8, 6: Anna 8+10+8, Ben 10+8+6, Zoe 6+6+10.
        QTest::newRow("default points") << "10,8,6,5,4,3" << QStringList{"Anna 26 1", "Ben 24 1", "Zo 22 1"};
        // All equal on points and wins: the best lap decides (Zoe 3.6, Ben 3.7, Anna 3.8).
        QTest::newRow("a tie, the best lap decides") << "5,5,5" << QStringList{"Zo 15 1", "Ben 15 1", "Anna 15 1"};
    }
    void series_pointsThenWinsThenBestLap()
    {
        QFETCH(QString, points);
        QFETCH(QStringList, table);
        ArchiveFixture f;
        f.startWriter();
        // The rows for each race listed by place. Race 1 runs Ben, Anna, Zoë; race 2 runs Anna,
        // Ben, Zoë; race 3 runs Zoë, Anna, Ben.
        const QVector<QVector<int>> orders{{2, 1, 3}, {1, 2, 3}, {3, 1, 2}};
        const QMap<int, qint64> bestOf{{1, 3800}, {2, 3700}, {3, 3600}};
        for (int t = 1; t <= 3; ++t) {
            QVector<Lap> laps;
            for (int row = 1; row <= 3; ++row)
                laps.append({row, bestOf.value(row) + 100 * t, 4000 + row, true});
            // The race is written without a status, so that the Finish below can carry standings
            // built from this race's order, each line with a lap count of 1.
            writeRace(f, t, 3, laps, QString());
            ArchiveOp end;
            end.kind = ArchiveOp::Kind::Finish;
            end.token = t;
            end.status = QStringLiteral("ended");
            for (int place = 1; place <= 3; ++place)
                end.standings.append(
                    {place, orders.at(t - 1).at(place - 1), QString(), QString(), 1, 0, 0, 0, false, QString(), false});
            f.writer->post(end);
        }
        f.writer->waitIdle();
        QSqlDatabase db = f.connection();
        QString error;
        // parsePoints turns the comma-separated list into the points per place. Passing false
        // means the series does not take new races by itself.
        const qint64 id = series::create(db, QStringLiteral("Winter cup"), series::parsePoints(points), false, &error);
        QVERIFY2(id > 0, qPrintable(error));
        for (qint64 race = 1; race <= 3; ++race)
            QVERIFY2(series::addRace(db, id, race, &error), qPrintable(error));
        // Adding race 2 a second time succeeds, but it is counted once: the leader still shows 3
        // races.
        QVERIFY(series::addRace(db, id, 2, &error)); // twice: once
        // A race that is not in the archive is refused.
        QVERIFY(!series::addRace(db, id, 42, &error));
        const QVector<SeriesLine> lines = series::standings(db, id, &error);
        QStringList got;
        for (const SeriesLine &l : lines)
            got << QStringLiteral("%1 %2 %3").arg(l.driver.left(l.driver.startsWith("Zo") ? 2 : 4)).arg(l.points).arg(l.wins);
        QCOMPARE(got, table);
        QCOMPARE(lines.at(0).races, 3);
        // A second series with a name already in use is refused, and create then returns 0.
        QVERIFY(!series::create(db, QStringLiteral("Winter cup"), series::defaultPoints(), false, &error)); // name in use
        QVERIFY(series::remove(db, id, &error));
        QVERIFY(series::list(db).isEmpty());
        db.close();
    }

    // The race director after the race: each decision and its undo change
    // the race's standings and the series' points as worked out by hand; a
    // race still running takes decisions from the race only.
    void afterTheRace_decisionsChangeTheStandingsAndTheSeries()
    {
        ArchiveFixture f;
        f.startWriter();
        writeRace(f, 1, 3, kLaps, QStringLiteral("ended"));
        writeRace(f, 2, 3, kLaps, QString());
        // A decision posted through the writer while race 2 runs: decision id 1, a 5 s penalty on
        // row 2.
        ArchiveOp live; // a decision made during race 2, as the recorder keeps it
        live.kind = ArchiveOp::Kind::Decide;
        live.token = 2;
        live.decision.id = 1;
        live.decision.kind = Decision::Kind::TimePenalty;
        live.decision.row = 2;
        live.decision.ms = 5000;
        live.decision.reason = QStringLiteral("jump start");
        f.writer->post(live);
        f.writer->waitIdle();
        QSqlDatabase db = f.connection();
        QString error;
        const qint64 cup = series::create(db, QStringLiteral("Cup"), {10, 8, 6}, false, &error);
        QVERIFY(series::addRace(db, cup, 1, &error));
        // Lists race 1's lines (first three letters of the name, laps, total and mark), then the
        // cup's points. The line is trimmed, so an empty mark leaves no trailing space.
        auto table = [&] {
            QStringList out;
            const auto race = raceresults::load(db, 1, &error);
            for (const DriverResult &d : race->drivers)
                out << QStringLiteral("%1 %2 %3 %4").arg(d.standing.driver.left(3)).arg(d.standing.laps).arg(d.standing.totalMs).arg(d.standing.mark).trimmed();
            for (const SeriesLine &l : series::standings(db, cup, &error))
                out << QStringLiteral("%1=%2").arg(l.driver.left(3)).arg(l.points);
            return out;
        };
        // Applies a decision to race 1 and returns the new decision's id, or 0 when it is refused.
        // Every time penalty here is 10 s.
        auto decide = [&](Decision::Kind kind, int row, int lap = 0, int undoes = 0) {
            Decision d;
            d.kind = kind;
            d.row = row;
            d.lap = lap;
            d.undoes = undoes;
            d.ms = kind == Decision::Kind::TimePenalty ? 10000 : 0;
            const auto made = raceresults::decide(db, 1, d, &error);
            return made ? made->id : 0;
        };
        // Before any decision, race 1 follows its stored order and the cup gives 10, 8 and 6
        // points.
        QCOMPARE(table(), (QStringList{"Ben 3 11550", "Ann 3 11900", "Zoë 2 8900", "Ben=10", "Ann=8", "Zoë=6"}));
        // The first decision in race 1 gets id 1; ids are counted per race, since race 2 also has
        // a decision 1. Disqualifying Ben sends him to the end with 0 points, and Anna and Zoë
        // move up to 10 and 8.
        QCOMPARE(decide(Decision::Kind::Disqualify, 2), 1);
        QCOMPARE(table(), (QStringList{"Ann 3 11900", "Zoë 2 8900", "Ben 3 11550 DSQ", "Ann=10", "Zoë=8", "Ben=0"}));
        // Undoing decision 1 is itself decision 2.
        QCOMPARE(decide(Decision::Kind::Undo, 0, 0, 1), 2);
        // Ben's best ever: lap 3 of race 1 (race 2 has the same laps, later).
        auto bensRecord = [&] {
            const LapRecord r = raceresults::records(db).drivers.first();
            return QStringLiteral("%1 %2 %3 %4").arg(r.name).arg(r.lapMs).arg(r.raceId).arg(r.lap);
        };
        QCOMPARE(bensRecord(), QStringLiteral("Ben 3700 1 3"));
        // Ben's lap 3 struck: 2 laps in 7,850, ahead of Zoë's 8,900; that lap
        // is no record any more.
        QCOMPARE(decide(Decision::Kind::StrikeLap, 2, 3), 3);
        // With race 1's lap 3 struck, Ben's 3700 is credited to lap 3 of race 2, where the same
        // lap exists.
        QCOMPARE(bensRecord(), QStringLiteral("Ben 3700 2 3"));
        // Once a decision changes race 1, it is ranked on laps then time. Anna's 3 laps lead, and
        // Ben's 2 laps in 3900+3950=7850 beat Zoë's 8900.
        QCOMPARE(table(), (QStringList{"Ann 3 11900", "Ben 2 7850", "Zoë 2 8900", "Ann=10", "Ben=8", "Zoë=6"}));
        QCOMPARE(decide(Decision::Kind::TimePenalty, 1), 4);
        // A 10 s penalty on row 1 gives Anna 11900+10000=21900 and the mark "+10 s". She stays
        // first on laps.
        QCOMPARE(table(), (QStringList{"Ann 3 21900 +10 s", "Ben 2 7850", "Zoë 2 8900", "Ann=10", "Ben=8", "Zoë=6"}));
        QCOMPARE(decide(Decision::Kind::Undo, 0, 0, 3), 5);
        // Undoing the strike (decision 3) gives Ben back 3 laps in 11550, ahead of Anna's
        // penalised 21900. The cup's points follow.
        QCOMPARE(table(), (QStringList{"Ben 3 11550", "Ann 3 21900 +10 s", "Zoë 2 8900", "Ben=10", "Ann=8", "Zoë=6"}));
        // The list's winner follows.
        QCOMPARE(raceresults::list(db).last().winner, QStringLiteral("Ben"));
        // Every step is kept.
        const auto race = raceresults::load(db, 1, &error);
        // Every decision is kept, the undone ones and the undos included: 5 in all. Ben counts 3
        // laps again.
        QCOMPARE(race->decisions.size(), 5);
        QCOMPARE(race->drivers.at(0).countedLaps.size(), 3);
        // Refused: no such lap, no such driver, a race still running.
        QCOMPARE(decide(Decision::Kind::StrikeLap, 2, 9), 0);
        QCOMPARE(decide(Decision::Kind::Warning, 5), 0);
        QVERIFY(!raceresults::decide(db, 2, Decision{}, &error));
        QVERIFY(error.contains(QLatin1String("running")));
        // The decision made during race 2 counts there.
        const auto running = raceresults::load(db, 2, &error);
        QCOMPARE(running->decisions.size(), 1);
        QCOMPARE(running->decisions.at(0).reason, QStringLiteral("jump start"));
        // The decision made during race 2 applies there: Ben's 11550+5000=16550 puts him behind
        // Anna's 11900, at index 1 with the mark "+5 s".
        QCOMPARE(running->drivers.at(1).standing.mark, QStringLiteral("+5 s"));
        QCOMPARE(running->drivers.at(1).standing.totalMs, qint64(16550));
        db.close();
    }

    // A file of the first schema is brought up to date, keeping its races;
    // a series taking every new race gets the ones that end, not the others.
    void olderFile_migrated_andNewRacesJoinTheSeries()
    {
        ArchiveFixture f;
        f.startWriter();
        writeRace(f, 1, 3, kLaps, QStringLiteral("ended"));
        f.writer->waitIdle();
        // The writer is dropped before the schema is taken back to version 1 through the test
        // helper.
        f.writer.reset();
        {
            QSqlDatabase db = f.connection();
            QVERIFY(zvttest::takeBackSchema(db, 1));
            db.close();
        }
        {
            // Read as it is (a read-only medium, zvt-results): its races,
            // standings and records, with no decisions.
            QSqlDatabase ro = f.connection(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QString error;
            // The old schema is read as it is through a read-only connection: the race, the list
            // and the records load with no decisions and no error.
            const auto race = raceresults::load(ro, 1, &error);
            QVERIFY2(race, qPrintable(error));
            QVERIFY(race->decisions.isEmpty());
            QCOMPARE(race->drivers.first().standing.driver, QStringLiteral("Ben"));
            QCOMPARE(raceresults::list(ro, &error).size(), 1);
            QCOMPARE(raceresults::records(ro, &error).allTime.lapMs, qint64(3700));
            QVERIFY2(error.isEmpty(), qPrintable(error));
            ro.close();
        }
        // Starting the writer again brings the file to the current schema version, ready, with
        // every lap kept.
        f.startWriter();
        QCOMPARE(f.writer->state(), archivefile::OpenState::Ready);
        QCOMPARE(f.value("PRAGMA user_version").toInt(), archivefile::schemaVersion);
        QCOMPARE(f.value("SELECT COUNT(*) FROM laps").toInt(), int(kLaps.size()));
        QSqlDatabase db = f.connection();
        QString error;
        // This series takes new races by itself and is created after race 1, so race 1 stays out.
        // Ended race 2 joins it and abandoned race 3 does not.
        const qint64 id = series::create(db, QStringLiteral("Club"), series::defaultPoints(), true, &error);
        QVERIFY2(id > 0, qPrintable(error));
        writeRace(f, 2, 3, kLaps, QStringLiteral("ended"));
        writeRace(f, 3, 3, kLaps, QStringLiteral("abandoned"));
        f.writer->waitIdle();
        const QVector<Series> all = series::list(db);
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.at(0).races, (QVector<qint64>{2}));
        QVERIFY(all.at(0).addNewRaces);
        db.close();
    }

    // Language numbers 1, 2 and 3 are German, English and Spanish. The decimal mark is always the
    // one the separator is not.
    void csv_readsBackInEachLanguagesStyle_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("bestOfBen");
        QTest::newRow("German") << 1 << ";" << "3,700";
        QTest::newRow("English") << 2 << "," << "3.700";
        QTest::newRow("Spanish") << 3 << ";" << "3,700";
    }
    void csv_readsBackInEachLanguagesStyle()
    {
        QFETCH(int, language);
        QFETCH(QString, separator);
        QFETCH(QString, bestOfBen);
        ArchiveFixture f;
        f.startWriter();
        writeRace(f, 1, 3, kLaps, QStringLiteral("ended"));
        f.writer->waitIdle();
        QSqlDatabase db = f.connection(QStringLiteral("QSQLITE_OPEN_READONLY"));
        const auto race = raceresults::load(db, 1);
        QVERIFY(race);
        const auto style = resultexport::CsvStyle::forLanguage(language);
        const QByteArray standings = resultexport::standingsCsv(*race, style);
        // The standings CSV starts with the UTF-8 byte order mark.
        QVERIFY(standings.startsWith("\xEF\xBB\xBF"));
        const QStringList rows = parseCsv(standings, separator.at(0));
        // One header row plus one line per driver.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0), QStringLiteral("place|driver|car|controller|laps|total time|best lap|best lap number|out|penalty"));
        const QString decimal = separator == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(",");
        // Ben's line: place 1, car Blue, controller 2, 3 laps, total 11550, best 3700 on lap 3,
        // and empty out and penalty fields.
        QCOMPARE(rows.at(1), QStringList({"1", "Ben", "Blue", "2", "3", "11" + decimal + "550", bestOfBen, "3", "", ""}).join('|'));
        // The name with quotes, separators and accents comes back whole.
        QVERIFY2(rows.at(3).startsWith(QString::fromUtf8("3|Zoë \"Z\"; Ñandú, Jr.|Grün|3|2|")), qPrintable(rows.at(3)));
        const QStringList laps = parseCsv(resultexport::lapsCsv(*race, style), separator.at(0));
        // The laps CSV has a header plus one line per posted lap.
        QCOMPARE(laps.size(), 1 + kLaps.size());
        db.close();
    }

    void json_holdsEveryDriverAndLap()
    {
        ArchiveFixture f;
        f.startWriter();
        writeRace(f, 1, 3, kLaps, QString());
        f.writer->waitIdle();
        QSqlDatabase db = f.connection(QStringLiteral("QSQLITE_OPEN_READONLY"));
        const auto race = raceresults::load(db, 1);
        QVERIFY(race);
        // The JSON object is serialised and parsed again, so what is checked is what the written
        // text holds.
        const QJsonObject o = QJsonDocument::fromJson(QJsonDocument(resultexport::raceJson(*race)).toJson()).object();
        QCOMPARE(o.value("schema").toString(), QStringLiteral("zvt-race-result"));
        QCOMPARE(o.value("version").toInt(), 1);
        QCOMPARE(o.value("status").toString(), QStringLiteral("running"));
        const QJsonArray drivers = o.value("drivers").toArray();
        QCOMPARE(drivers.size(), 3);
        int laps = 0;
        for (const QJsonValue &d : drivers)
            laps += d.toObject().value("lapList").toArray().size();
        QCOMPARE(laps, int(kLaps.size()));
        QCOMPARE(drivers.at(0).toObject().value("bestMs").toInteger(), 3700);
        QCOMPARE(drivers.at(2).toObject().value("driver").toString(), QString::fromUtf8("Zoë \"Z\"; Ñandú, Jr."));
        db.close();
    }

    // --csv names a folder, --json and --pdf a file: a folder not there yet
    // is made (with the ones above it); one that cannot be made is told, and
    // nothing is written.
    void tool_export_makesTheFolder_orSaysWhyNot_data()
    {
        // Every "{dir}" is replaced with the nested folder that does not exist yet.
        QTest::addColumn<QStringList>("args"); // "{dir}": the folder to export into
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("blocked");     // a file where a folder on the way should be
        const QStringList raceCsv{"race-1-laps.csv", "race-1-standings.csv"};
        QTest::newRow("export --csv") << QStringList{"export", "1", "--csv", "{dir}", "--lang", "de"} << raceCsv << false;
        QTest::newRow("export --json") << QStringList{"export", "1", "--json", "{dir}/race.json"}
                                       << QStringList{"race.json"} << false;
        QTest::newRow("export --pdf") << QStringList{"export", "1", "--pdf", "{dir}/race.pdf"}
                                      << QStringList{"race.pdf"} << false;
        QTest::newRow("series-export --csv") << QStringList{"series-export", "1", "--csv", "{dir}"}
                                             << QStringList{"series-1-standings.csv"} << false;
        QTest::newRow("series-export --json") << QStringList{"series-export", "1", "--json", "{dir}/series.json"}
                                              << QStringList{"series.json"} << false;
        QTest::newRow("series-export --pdf") << QStringList{"series-export", "1", "--pdf", "{dir}/series.pdf"}
                                             << QStringList{"series.pdf"} << false;
        QTest::newRow("export --csv, a file in the way") << QStringList{"export", "1", "--csv", "{dir}"} << raceCsv
                                                         << true;
        QTest::newRow("export --json, a file in the way") << QStringList{"export", "1", "--json", "{dir}/race.json"}
                                                          << QStringList{"race.json"} << true;
        QTest::newRow("series-export --pdf, a file in the way")
            << QStringList{"series-export", "1", "--pdf", "{dir}/series.pdf"} << QStringList{"series.pdf"} << true;
    }
    void tool_export_makesTheFolder_orSaysWhyNot()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, files);
        QFETCH(bool, blocked);
        ArchiveFixture f;
        f.startWriter();
        writeRace(f, 1, 3, kLaps, QStringLiteral("ended"));
        f.writer->waitIdle();
        f.writer.reset();
        {
            QSqlDatabase db = f.connection();
            QString error;
            // The series must get id 1 and race 1, so that "series-export 1" has a table to write.
            QVERIFY2(series::create(db, QStringLiteral("Cup"), series::defaultPoints(), false, &error) == 1,
                     qPrintable(error));
            QVERIFY2(series::addRace(db, 1, 1, &error), qPrintable(error));
            db.close();
        }
        // The target folder is new/deeper inside the fixture's folder, two levels that do not
        // exist yet.
        const QString top = f.dir.filePath(QStringLiteral("new"));
        // With "new" written as a plain file, "deeper" cannot be made under it.
        if (blocked)
            zvttest::writeAll(top, "a file, not a folder");
        const QString dir = top + QStringLiteral("/deeper");
        args.replaceInStrings(QStringLiteral("{dir}"), dir);
        QByteArray err;
        const int code = runTool(f, args, nullptr, &err);
        if (blocked) {
            QCOMPARE(code, 1);
            const QString said = QString::fromLocal8Bit(err);
            QVERIFY2(said.contains(QStringLiteral("cannot make the folder")), qPrintable(said));
            // The message names the blocking path with native separators, and the file is left as
            // it was.
            QVERIFY2(said.contains(QDir::toNativeSeparators(top) + QStringLiteral(" is a file")), qPrintable(said));
            QVERIFY(QFileInfo(top).isFile());
            return;
        }
        QVERIFY2(code == 0, err.constData());
        // Exactly the expected files must be made, and nothing else.
        QStringList made = QDir(dir).entryList(QDir::Files);
        made.sort();
        QCOMPARE(made, files);
    }

    // The words of the CSV files come in the program's language; the English
    // ones stay the words existing spreadsheets read.
    void csv_wordsInTheProgramsLanguage_data()
    {
        // The setting is the language number stored in setupdata[11], and the file is the shipped
        // language file for it.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("standingsHeader");
        QTest::addColumn<QString>("outWords"); // Anna finished, Ben too slow, Zoe too fast
        QTest::addColumn<QString>("lapsHeader");
        QTest::addColumn<QString>("yes");   // a personal best
        QTest::addColumn<QString>("marks"); // a lap after a pause and across a CU clock restart
        QTest::addColumn<QString>("seriesHeader");
        QTest::newRow("German") << "1" << "german.lan"
                                << "Platz|Fahrer|Auto|Regler|Runden|Gesamtzeit|Beste Runde|Nr. der besten Runde|Aus|Strafe"
                                << "im Ziel|zu langsam|zu schnell"
                                << QString::fromUtf8("Fahrer|Auto|Runde|Rundenzeit|Gesamtzeit|Rennzeit|Platz|"
                                                     "Persönliche Bestzeit|Vermerke")
                                << "ja" << "nach Pause CU-Uhr neu gestartet"
                                << "Platz|Fahrer|Punkte|Siege|Rennen|Beste Runde";
        QTest::newRow("Spanish") << "3" << "spanish.lan"
                                 << QString::fromUtf8("puesto|piloto|coche|mando|vueltas|tiempo total|vuelta rápida|"
                                                      "n.º de la vuelta rápida|fuera|sanción")
                                 << "en meta|demasiado lento|" + QString::fromUtf8("demasiado rápido")
                                 << "piloto|coche|vuelta|tiempo de vuelta|tiempo total|tiempo de carrera|puesto|"
                                    "mejor vuelta personal|marcas"
                                 << QString::fromUtf8("sí") << "tras la pausa reloj de la CU reiniciado"
                                 << QString::fromUtf8("puesto|piloto|puntos|victorias|carreras|vuelta rápida");
        // Exactly the words of the versions before.
        QTest::newRow("English") << "2" << "english.lan"
                                 << "place|driver|car|controller|laps|total time|best lap|best lap number|out|penalty"
                                 << "finished|too slow|too fast"
                                 << "driver|car|lap|lap time|total time|race time|place|personal best|marks"
                                 << "yes" << "after pause CU clock restart" << "place|driver|points|wins|races|best lap";
    }
    void csv_wordsInTheProgramsLanguage()
    {
        QFETCH(QString, setting);
        QFETCH(QString, file);
        QFETCH(QString, standingsHeader);
        QFETCH(QString, outWords);
        QFETCH(QString, lapsHeader);
        QFETCH(QString, yes);
        QFETCH(QString, marks);
        QFETCH(QString, seriesHeader);
        // The shipped language file goes into temporary application data and is loaded. cleanup
        // resets the holders afterwards, so the texts do not leak into later tests.
        zvttest::TempAppData app;
        QVERIFY(app.installShippedLanguage(file));
        configform().setupdata[11] = setting;
        loadlanguage();
        ArchiveFixture f;
        f.startWriter();
        writeRace(f, 1, 3, kLaps, QString());
        ArchiveOp marked;
        marked.kind = ArchiveOp::Kind::Lap;
        marked.token = 1;
        // A fourth lap for row 1, given field by field in the struct's order, with flags that the
        // laps CSV shows as marks. The check below expects its personal-best field to be empty.
        marked.lap = {1, 1, 4, 3500, 0, 15400, 15400, -1, 0, true, true, false, false, false};
        f.writer->post(marked);
        postOut(f, 1, 1, QStringLiteral("finished"));
        postOut(f, 1, 2, QStringLiteral("too slow"));
        postOut(f, 1, 3, QStringLiteral("too fast"));
        // Each row goes out for a different reason before the race is abandoned, so each
        // translated reason can be checked.
        postEnd(f, 1, QStringLiteral("abandoned"));
        f.writer->waitIdle();
        QSqlDatabase db = f.connection(QStringLiteral("QSQLITE_OPEN_READONLY"));
        const auto race = raceresults::load(db, 1);
        QVERIFY(race);
        const auto style = resultexport::CsvStyle::forLanguage(setting.toInt());
        const QChar sep = style.separator;
        const QStringList standings = parseCsv(resultexport::standingsCsv(*race, style), sep);
        QCOMPARE(standings.size(), 4);
        QCOMPARE(standings.at(0), standingsHeader);
        // Finds each row's line and takes its second-to-last field, the out column; the last one
        // is the penalty.
        QStringList outs; // by row: Anna, Ben, Zoe
        for (int row = 1; row <= 3; ++row)
            for (const QString &line : standings)
                if (line.contains(row == 1 ? "|Anna|" : row == 2 ? "|Ben|" : "|Zo"))
                    outs << line.section('|', -2, -2);
        QCOMPARE(outs.join('|'), outWords);
        const QStringList laps = parseCsv(resultexport::lapsCsv(*race, style), sep);
        QCOMPARE(laps.at(0), lapsHeader);
        const QStringList annasFirst = laps.filter(QRegularExpression("^Anna\\|Red\\|1\\|"));
        QCOMPARE(annasFirst.size(), 1);
        // The last two fields of Anna's first lap are the personal-best word and empty marks.
        QCOMPARE(annasFirst.at(0).section('|', -2), yes + QLatin1Char('|'));
        const QStringList annasFourth = laps.filter(QRegularExpression("^Anna\\|Red\\|4\\|"));
        QCOMPARE(annasFourth.size(), 1);
        // Her fourth lap has an empty personal-best field and the two marks joined by a space.
        QCOMPARE(annasFourth.at(0).section('|', -2), QLatin1Char('|') + marks);
        // An empty series table still gives the header row, and only it.
        const QStringList table = parseCsv(resultexport::seriesCsv({}, style), sep);
        QCOMPARE(table, QStringList{seriesHeader});
        db.close();
    }

    // zvt-results --lang: the CSV files and the PDF sheet in that language.
    void tool_exportInTheLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QStringList>("onTheSheet");
        QTest::newRow("de") << "de" << QByteArray("Platz;Fahrer;Auto;Regler;Runden;Gesamtzeit;Beste Runde;")
                            << QStringList{"PLATZ", "FAHRER", "BESTE RUNDE", "EINZELRENNEN", "SCHNELLSTE RUNDE: 3,700",
                                           "PLATZIERUNGEN", "RUNDENZEITEN"};
        QTest::newRow("es") << "es" << QByteArray("puesto;piloto;coche;mando;vueltas;tiempo total;vuelta r\xC3\xA1pida;")
                            << QStringList{"PUESTO", "PILOTO", QString::fromUtf8("VUELTA RÁPIDA: 3,700"),
                                           "CARRERA INDIVIDUAL", "POSICIONES"};
        // The English header ends in CRLF with comma separators. The sheet shows 3,700 with a
        // comma in every language checked here.
        QTest::newRow("en") << "en"
                            << QByteArray("place,driver,car,controller,laps,total time,best lap,best lap number,out,penalty\r\n")
                            << QStringList{"PLACE", "DRIVER", "BEST LAP", "SINGLE RACE", "FASTEST LAP: 3,700",
                                           "LAP CHART", "LAP TIMES"};
    }
    void tool_exportInTheLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QByteArray, header);
        QFETCH(QStringList, onTheSheet);
        ArchiveFixture f;
        f.startWriter();
        writeRace(f, 1, 3, kLaps, QStringLiteral("ended"));
        f.writer->waitIdle();
        f.writer.reset();
        QByteArray err;
        // The CSV export in the chosen language must succeed without writing anything to standard
        // error.
        QCOMPARE(runTool(f, {"export", "1", "--csv", f.dir.path(), "--lang", lang}, nullptr, &err), 0);
        const QByteArray csv = zvttest::readAll(f.dir.filePath("race-1-standings.csv"));
        QVERIFY2(csv.startsWith("\xEF\xBB\xBF" + header), csv.constData());
        QVERIFY2(err.isEmpty(), err.constData());
        const QString pdf = f.dir.filePath("race.pdf");
        QCOMPARE(runTool(f, {"export", "1", "--pdf", pdf, "--lang", lang}), 0);
        const QString sheet = pdfText(pdf);
        for (const QString &expected : onTheSheet)
            QVERIFY2(sheet.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + sheet));
    }

    // A lap is exported with its time as stored, 0 and negative ones too;
    // only a time that is not there (no lap yet) leaves its field empty.
    void csv_lapTimesAsStored_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<qint64>("lapMs");
        QTest::addColumn<QString>("lapText");
        QTest::addColumn<QString>("totalText"); // after it, the first lap 4 s
        // The total is the first lap's 4000 plus this one: -250 gives 3750, -1250 gives 2750 and 1
        // gives 4001.
        QTest::newRow("0 ms, English") << 2 << qint64(0) << "0.000" << "4.000";
        QTest::newRow("0 ms, German") << 1 << qint64(0) << "0,000" << "4,000";
        QTest::newRow("negative, English") << 2 << qint64(-250) << "-0.250" << "3.750";
        QTest::newRow("negative, Spanish") << 3 << qint64(-1250) << "-1,250" << "2,750";
        QTest::newRow("1 ms, English") << 2 << qint64(1) << "0.001" << "4.001";
    }
    void csv_lapTimesAsStored()
    {
        QFETCH(int, language);
        QFETCH(qint64, lapMs);
        QFETCH(QString, lapText);
        QFETCH(QString, totalText);
        ArchiveFixture f;
        f.startWriter();
        // Anna: 4 s, then the lap of the row; Ben one lap; Zoe none.
        writeRace(f, 1, 3, {{1, 4000, 4000, true}, {2, 3900, 3900, true}, {1, lapMs, 5000, false}}, QString());
        f.writer->waitIdle();
        QSqlDatabase db = f.connection(QStringLiteral("QSQLITE_OPEN_READONLY"));
        const auto race = raceresults::load(db, 1);
        QVERIFY(race);
        const auto style = resultexport::CsvStyle::forLanguage(language);
        const QStringList laps = parseCsv(resultexport::lapsCsv(*race, style), style.separator);
        const QStringList second = laps.filter(QRegularExpression("^Anna\\|Red\\|2\\|"));
        QCOMPARE(second.size(), 1);
        const QString point(style.decimal);
        // Fields 3 to 5 of that lap are its lap time, the total and the race time 5.000.
        QCOMPARE(second.at(0).section('|', 3, 5), QStringList({lapText, totalText, "5" + point + "000"}).join('|'));
        const QStringList standings = parseCsv(resultexport::standingsCsv(*race, style), style.separator);
        const QStringList anna = standings.filter("|Anna|");
        QCOMPARE(anna.size(), 1);
        // Anna's standings line reads 2 laps, the total, and best lap 4.000 on lap 1. The shorter
        // second lap is not taken as her best because it is not flagged.
        QCOMPARE(anna.at(0).section('|', 4, 7), QStringList({"2", totalText, "4" + point + "000", "1"}).join('|'));
        // No lap, no times: empty fields.
        const QStringList zoe = standings.filter(QRegularExpression("\\|Zo"));
        QCOMPARE(zoe.size(), 1);
        // Zoë has 0 laps, and her total, best, best lap number and out fields are empty.
        QCOMPARE(zoe.at(0).section('|', 4, 8), QStringLiteral("0||||"));
        const QJsonArray drivers = resultexport::raceJson(*race).value("drivers").toArray();
        for (const QJsonValue &d : drivers)
            if (d.toObject().value("driver").toString() == QLatin1String("Anna"))
                QCOMPARE(d.toObject().value("lapList").toArray().at(1).toObject().value("lapMs").toInteger(), lapMs);
        db.close();
    }

    // A best lap of 0 ms (or less) is a best lap: told by its number, never
    // by its time. A training cut off ranks by it, it is the race's fastest,
    // it is exported, and a series counts it.
    void zeroBestLap_isABestLap_data()
    {
        QTest::addColumn<qint64>("bestMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 ms") << qint64(0) << "0.000";
        QTest::newRow("negative") << qint64(-250) << "-0.250";
    }
    void zeroBestLap_isABestLap()
    {
        QFETCH(qint64, bestMs);
        QFETCH(QString, text);
        ArchiveFixture f;
        f.startWriter();
        // A training: Anna 4 s, Ben the row's best lap, Zoe 4.5 s; cut off.
        writeRace(f, 1, 1, {{1, 4000, 4000, true}, {2, bestMs, 3900, true}, {3, 4500, 4500, true}}, QString());
        f.writer->waitIdle();
        QSqlDatabase db = f.connection();
        QString error;
        const auto race = raceresults::load(db, 1, &error);
        QVERIFY2(race, qPrintable(error));
        QCOMPARE(race->drivers.at(0).standing.driver, QStringLiteral("Ben"));
        QCOMPARE(race->drivers.at(0).standing.bestLap, 1);
        QCOMPARE(race->drivers.at(1).standing.driver, QStringLiteral("Anna"));
        QCOMPARE(race->fastestDriver, 0);
        QCOMPARE(race->fastestMs, bestMs);

        const auto style = resultexport::CsvStyle::forLanguage(2);
        const QStringList standings = parseCsv(resultexport::standingsCsv(*race, style), style.separator);
        // Ben's line has 1 lap, total and best both equal to that lap's time, and best lap number
        // 1.
        QCOMPARE(standings.at(1), QStringList({"1", "Ben", "Blue", "2", "1", text, text, "1", "", ""}).join('|'));

        // With 5 points for every place, all three drivers get 5, and only Ben has a win.
        const qint64 id = series::create(db, QStringLiteral("Cup"), {5, 5, 5}, false, &error);
        QVERIFY2(id > 0, qPrintable(error));
        QVERIFY2(series::addRace(db, id, 1, &error), qPrintable(error));
        const QVector<SeriesLine> table = series::standings(db, id, &error);
        QCOMPARE(table.size(), 3);
        // Equal on points and wins but for Ben: the best lap orders the others.
        QCOMPARE(table.at(0).driver, QStringLiteral("Ben"));
        QCOMPARE(table.at(0).bestMs, bestMs);
        const QStringList csv = parseCsv(resultexport::seriesCsv(table, style), style.separator);
        // Series CSV fields: place, driver, points, wins, races, best lap.
        QCOMPARE(csv.at(1), QStringLiteral("1|Ben|5|1|1|") + text);
        const QJsonObject json = resultexport::seriesJson(series::list(db).at(0), table);
        const QJsonObject ben = json.value("standings").toArray().at(0).toObject();
        QCOMPARE(ben.value("bestMs").toInteger(), bestMs);
        QCOMPARE(ben.value("bestLap").toInt(), 1);
        QCOMPARE(ben.value("bestRace").toInteger(), 1);
        db.close();
    }

    // The same through zvt-results: show, the series table, the records and
    // the PDF sheet's fastest lap.
    void tool_zeroBestLap_isABestLap_data()
    {
        QTest::addColumn<qint64>("bestMs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sheetText");
        // zvt-results prints dot decimals by default, while the PDF sheet uses a comma.
        QTest::newRow("0 ms") << qint64(0) << "0.000" << "0,000";
        QTest::newRow("negative") << qint64(-250) << "-0.250" << "-0,250";
    }
    void tool_zeroBestLap_isABestLap()
    {
        QFETCH(qint64, bestMs);
        QFETCH(QString, text);
        QFETCH(QString, sheetText);
        ArchiveFixture f;
        f.startWriter();
        // Anna has two laps and Ben one flagged lap. The race is abandoned without standings, so
        // Anna ranks first, and with the default points Ben gets 8 and no win.
        writeRace(f, 1, 3, {{1, 4000, 4000, true}, {2, bestMs, 3900, true}, {1, 4100, 8100, false}}, QString());
        postEnd(f, 1, QStringLiteral("abandoned"));
        f.writer->waitIdle();
        f.writer.reset();
        QByteArray out;
        QCOMPARE(runTool(f, {"show", "1"}, &out), 0);
        // The show columns are place, driver, car, laps, total, best and best lap number, followed
        // by "-".
        QVERIFY2(out.contains(QStringLiteral("2\tBen\tBlue\t1\t%1\t%1\t1\t-").arg(text).toUtf8()), out.constData());
        QCOMPARE(runTool(f, {"records"}, &out), 0);
        // The all-time line gives the time, Ben, car Blue, race 1 and lap 1.
        QVERIFY2(out.contains(QStringLiteral("all time\t\t%1\tBen\tBlue\t1\t1\t").arg(text).toUtf8()), out.constData());
        QCOMPARE(runTool(f, {"series-create", "Cup"}, &out), 0);
        QCOMPARE(runTool(f, {"series-add", "1", "1"}), 0);
        QCOMPARE(runTool(f, {"series", "1"}, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("\tBen\t8\t0\t1\t%1\n").arg(text).toUtf8()), out.constData());
        const QString pdf = f.dir.filePath("race.pdf");
        QCOMPARE(runTool(f, {"export", "1", "--pdf", pdf}), 0);
        const QString sheet = pdfText(pdf);
        // The text is escaped for the pattern, and " +" allows for the layout's gap before the
        // driver.
        QVERIFY2(sheet.contains(QRegularExpression(QStringLiteral("FASTEST LAP: %1 +Ben, LAP 1")
                                                       .arg(QRegularExpression::escape(sheetText)))),
                 qPrintable(sheet));
    }

    void writeFile_failsWholeOrNotAtAll()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("out.csv"));
        zvttest::writeAll(target, "old");
        QString error;
        // Writing into a folder that does not exist fails and fills in the error.
        QVERIFY(!resultexport::writeFile(dir.filePath(QStringLiteral("missing/out.csv")), "new", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(resultexport::writeFile(target, "new", &error));
        // Writing over an existing file replaces "old" with "new" in full.
        QCOMPARE(zvttest::readAll(target), QByteArray("new"));
        // Only out.csv is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.csv"}); // no temporary left
    }

    void tool_listShowExport_andItsErrors()
    {
        ArchiveFixture f;
        f.startWriter();
        writeRace(f, 1, 3, kLaps, QStringLiteral("ended"));
        f.writer->waitIdle();
        f.writer.reset();
        const QString tool = qEnvironmentVariable("ZVT_BIN_DIR") + QStringLiteral("/zvt-results");
        // Unlike runTool, this returns exitCode without checking for a normal exit.
        auto run = [&](const QStringList &args, QByteArray *out = nullptr) {
            QProcess p;
            p.start(tool, QStringList{"--db", f.path} + args);
            p.waitForFinished(30000);
            if (out)
                *out = p.readAllStandardOutput();
            return p.exitCode();
        };
        QByteArray out;
        QCOMPARE(run({"list"}, &out), 0);
        // List columns: id, start time, mode word, then the two counts (3 and 3), the winner and
        // the status.
        QVERIFY(out.contains("1\t2026-12-13T20:01:00\tSINGLE RACE\t3\t3\tBen\tended"));
        QCOMPARE(run({"show", "1"}, &out), 0);
        // With no --lang, show uses dot decimals.
        QVERIFY(out.contains("1\tBen\tBlue\t3\t11.550\t3.700\t3\t-"));
        QCOMPARE(run({"export", "1", "--csv", f.dir.path(), "--lang", "de"}), 0);
        // German style: semicolons and comma decimals.
        QVERIFY(zvttest::readAll(f.dir.filePath("race-1-standings.csv")).contains("1;Ben;Blue;2;3;11,550;3,700;3;"));
        QCOMPARE(run({"export", "1", "--json", f.dir.filePath("race.json")}), 0);
        QVERIFY(QJsonDocument::fromJson(zvttest::readAll(f.dir.filePath("race.json"))).isObject());
        QCOMPARE(run({"records"}, &out), 0);
        QVERIFY(out.contains("all time\t\t3.700\tBen\tBlue\t1\t3\t"));
        // series-create prints the new series' id.
        QCOMPARE(run({"series-create", "Cup", "--add-new-races"}, &out), 0);
        QCOMPARE(out.trimmed(), QByteArray("1"));
        QCOMPARE(run({"series-add", "1", "1"}), 0);
        // The exit codes these checks expect: 1 for a race or series that is not there or a file
        // that cannot be written, 2 for a bad command line such as malformed points, a missing
        // argument, an unknown command or an unknown language.
        QCOMPARE(run({"series-add", "1", "9"}), 1);
        QCOMPARE(run({"series-create", "Bad", "--points", "10,x"}), 2);
        QCOMPARE(run({"series", "1"}, &out), 0);
        // The series line: Ben with 10 points, 1 win, 1 race and a best of 3.700.
        QVERIFY2(out.contains("1\tBen\t10\t1\t1\t3.700"), out.constData());
        // The series' table as files: CSV in the language's style, JSON of its schema, the PDF sheet.
        QCOMPARE(run({"series-export", "1", "--csv", f.dir.path(), "--lang", "es"}), 0);
        // The series CSV in Spanish style: semicolons and a comma decimal.
        QVERIFY(zvttest::readAll(f.dir.filePath("series-1-standings.csv")).contains("1;Ben;10;1;1;3,700"));
        QCOMPARE(run({"series-export", "1", "--json", f.dir.filePath("series.json")}), 0);
        const QJsonObject seriesJson = QJsonDocument::fromJson(zvttest::readAll(f.dir.filePath("series.json"))).object();
        QCOMPARE(seriesJson.value("schema").toString(), QStringLiteral("zvt-series-result"));
        QCOMPARE(seriesJson.value("standings").toArray().first().toObject().value("points").toInt(), 10);
        QCOMPARE(run({"series-export", "1", "--pdf", f.dir.filePath("series.pdf")}), 0);
        {
            QProcess text;
            text.start("pdftotext", {"-layout", f.dir.filePath("series.pdf"), "-"});
            QVERIFY(text.waitForFinished(30000));
            const QString sheet = QString::fromUtf8(text.readAllStandardOutput());
            // The series sheet's text holds the series name, the driver and his best lap with a
            // comma.
            QVERIFY2(sheet.contains("Cup") && sheet.contains("Ben") && sheet.contains("3,700"), qPrintable(sheet));
        }
        QCOMPARE(run({"series-export", "9", "--json", f.dir.filePath("none.json")}), 1);
        QCOMPARE(run({"series-export", "1"}), 2);
        // The printable sheet: every driver and time in its text, a page picture.
        const QString pdf = f.dir.filePath("race.pdf");
        QCOMPARE(run({"export", "1", "--pdf", pdf}), 0);
        // A PDF file starts with "%PDF".
        QVERIFY(zvttest::readAll(pdf).startsWith("%PDF"));
        // pdftotext and pdftoppm: Debian's poppler-utils, installed with the tests.
        QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "pdftotext (poppler-utils) is missing");
        {
            QProcess text;
            text.start("pdftotext", {"-layout", pdf, "-"});
            QVERIFY(text.waitForFinished(30000));
            const QString sheet = QString::fromUtf8(text.readAllStandardOutput());
            for (const QString &expected : {QStringLiteral("SINGLE RACE"), QStringLiteral("Ben"), QStringLiteral("Anna"),
                                            QString::fromUtf8("Ñandú"), QStringLiteral("11,550"), QStringLiteral("3,700"),
                                            QStringLiteral("LAP CHART")})
                QVERIFY2(sheet.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + sheet));
            // When ZVT_SHEET_PICTURE is set, a single PNG of the sheet is also made at 80 dpi,
            // with the variable's value as the output path prefix.
            if (qEnvironmentVariableIsSet("ZVT_SHEET_PICTURE")) // docs/screens, by hand
                QProcess::execute("pdftoppm", {"-png", "-r", "80", "-singlefile", pdf, qEnvironmentVariable("ZVT_SHEET_PICTURE")});
        }
        // A plain file named "blocked" makes "blocked/race.pdf" impossible to write, so the export
        // exits with 1.
        zvttest::writeAll(f.dir.filePath("blocked"), "a file");
        QCOMPARE(run({"export", "1", "--pdf", f.dir.filePath("blocked/race.pdf")}), 1);
        QCOMPARE(run({"show", "7"}), 1);
        QCOMPARE(run({"show"}), 2);
        QCOMPARE(run({"export", "1"}), 2);
        QCOMPARE(run({"frobnicate"}), 2);
        QCOMPARE(run({"--lang", "fr", "list"}), 2);
    }
};

// The tests run without a GUI application object.
QTEST_GUILESS_MAIN(TestRaceResults)
#include "test_raceresults.moc"
