// A 30-minute six-car team race replayed by zvt-replay from a trace this
// test writes: the cars' fuel falls lap by lap and rises at the pit stops
// put in at known laps; six teams of 2 to 4 drivers change drivers several
// times each. The teams' and drivers' laps add up to each car's counted laps
// (the LAP lines), the pit stops are the fuel rises put in, each driver gets
// the laps counted while he was in the car by the change times, the rules
// mark the stints that break them, and the archive keeps the same race.
#include "archive/archiveconnection.h"
#include "culink/fakecuport.h"
#include "culink/tracereader.h"
#include "teams/keptteams.h"
#include "teams/teamsetup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include "replayrun.h"

#include <QtTest>

#include <algorithm>
#include <array>

using namespace zvt;
using zvttest::ToolRun;

namespace {
constexpr qint64 kRaceMs = 30 * 60000;
constexpr qint64 kLeastMs = 3 * 60000;
constexpr qint64 kMostMs = 9 * 60000;

// One car of the trace: when it crosses the line and its fuel.
struct Car {
    QVector<qint64> crossings; // trace ms; the first starts the car, crossing n ends lap n
    QVector<int> pitLaps;      // the laps it refuels in
    QVector<qint64> pitExtraMs;
    // Fuel level changes: (trace ms, level), in time order.
    QVector<QPair<qint64, int>> fuel;
    int fuelAt(qint64 ms) const
    {
        int level = 15;
        for (const auto &f : fuel)
            if (f.first <= ms)
                level = f.second;
        return level;
    }
};

// Six cars of about 4.3 to 4.6 s a lap (each lap within 150 ms either
// way); car c refuels in laps 70 + 7c, 170 + 5c and 290 + 3c, the lap
// 9 s + 0.3c s longer, the fuel filled to 15 three seconds into it. The
// fuel falls a step every 9 laps.
std::array<Car, 7> makeCars(qint64 untilMs)
{
    std::array<Car, 7> cars;
    quint32 seed = 4242;
    auto jitter = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return qint64((seed >> 16) % 301) - 150;
    };
    for (int c = 1; c <= 6; ++c) {
        Car &car = cars[size_t(c)];
        car.pitLaps = {70 + 7 * c, 170 + 5 * c, 290 + 3 * c};
        int level = 15;
        qint64 t = 500 + 150 * c;
        car.crossings.append(t);
        for (int lap = 1; t < untilMs; ++lap) {
            const int pit = int(car.pitLaps.indexOf(lap));
            const qint64 extra = pit >= 0 ? 9000 + 300 * c : 0;
            if (pit >= 0) {
                car.pitExtraMs.append(extra);
                level = 15;
                car.fuel.append({t + 3000, level});
            }
            t += 4200 + 60 * c + jitter() + extra;
            car.crossings.append(t);
            if (lap % 9 == 0 && level > 0)
                car.fuel.append({t + 1, --level});
        }
    }
    return cars;
}

// The CU answering every 50 ms poll: a lap message when a car crossed since
// the last answer (one an answer, the others wait), else the status with
// the six cars' fuel.
bool writeTrace(const QString &path, const std::array<Car, 7> &cars, qint64 endMs)
{
    QMultiMap<qint64, int> byTime; // crossing -> car
    for (int c = 1; c <= 6; ++c)
        for (qint64 t : cars[size_t(c)].crossings)
            byTime.insert(t, c);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(cuTraceHeader().toLatin1() + '\n');
    auto next = byTime.constBegin();
    QVector<QPair<int, qint64>> waiting;
    for (qint64 ms = 0; ms <= endMs; ms += 50) {
        for (; next != byTime.constEnd() && next.key() <= ms; ++next)
            waiting.append({next.value(), next.key()});
        QByteArray answer;
        if (!waiting.isEmpty()) {
            const auto crossing = waiting.takeFirst();
            answer = zvttest::lapMessage(crossing.first, qint32(crossing.second));
        } else {
            std::array<int, 6> fuel{};
            for (int c = 1; c <= 6; ++c)
                fuel[size_t(c - 1)] = cars[size_t(c)].fuelAt(ms);
            answer = zvttest::statusMessage(fuel);
        }
        f.write(QByteArray::number(ms) + "\t1\tR\t" + escapeTraceBytes(answer) + '\n');
    }
    return true;
}

// The teams: car c is team c's, with 2, 3, 4, 2, 3, 4 drivers, the
// stint rules 3 and 9 minutes.
TeamSetup makeTeams()
{
    const QStringList names{"Ace", "Bolt", "Comet", "Dash", "Ember", "Flint"};
    TeamSetup s;
    for (int c = 1; c <= 6; ++c) {
        Team t;
        t.name = names.at(c - 1);
        t.row = c;
        const int drivers = 2 + (c - 1) % 3;
        for (int d = 1; d <= drivers; ++d)
            t.drivers << QStringLiteral("%1 %2").arg(t.name).arg(d);
        s.teams.append(t);
    }
    s.rules = {kLeastMs, kMostMs};
    return s;
}

// The director's changes, each to the team's next driver in turn, halfway
// between two crossings of the car around the minute planned: about every 5
// to 7 minutes; Ace has a stint of 1.5 minutes (too short) and one of 11.5
// (too long), Bolt a last stint of 2 minutes (never too short).
QVector<TeamChange> makeChanges(const TeamSetup &setup, const std::array<Car, 7> &cars)
{
    const QVector<QVector<double>> minutes{{6, 7.5, 19, 25},
                                           {5.5, 11, 17, 23, 28},
                                           {4.5, 9.5, 14.5, 19.5, 24.5},
                                           {7.5, 15, 22.5},
                                           {5, 10.5, 16, 21.5, 26},
                                           {4.5, 10, 15.5, 20, 25}};
    QVector<TeamChange> out;
    for (int c = 1; c <= 6; ++c) {
        const QVector<qint64> &crossings = cars[size_t(c)].crossings;
        int driver = 0;
        for (double m : minutes.at(c - 1)) {
            const qint64 planned = qint64(m * 60000);
            // Halfway between the crossings around the planned time.
            const auto after = std::upper_bound(crossings.begin(), crossings.end(), planned);
            const qint64 at = (*(after - 1) + *after) / 2;
            driver = (driver + 1) % int(setup.teams.at(c - 1).drivers.size());
            out.append({at, c, driver});
        }
    }
    return out;
}

ToolRun runReplay(const QStringList &args)
{
    return zvttest::runReplay(args);
}

QVector<QStringList> linesOf(const QStringList &out, const QString &kind)
{
    QVector<QStringList> found;
    for (const QString &line : out)
        if (line.startsWith(kind + QLatin1Char('\t')))
            found.append(line.split(QLatin1Char('\t')));
    return found;
}

bool writeJson(const QString &path, const QJsonObject &json)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(json).toJson()) > 0;
}

qint64 digitsOf(const QString &text)
{
    QString digits;
    for (QChar ch : text)
        if (ch.isDigit())
            digits += ch;
    return digits.toLongLong();
}
}

class TestTeamReplay : public QObject {
    Q_OBJECT
private slots:
    void thirtyMinuteRace_lapsDriversStintsAndStopsAddUp()
    {
        QElapsedTimer timer;
        timer.start();
        QTemporaryDir dir;
        const qint64 traceEnd = kRaceMs + 20000;
        const std::array<Car, 7> cars = makeCars(traceEnd);
        const TeamSetup setup = makeTeams();
        const QVector<TeamChange> changes = makeChanges(setup, cars);
        const QString trace = dir.filePath(QStringLiteral("team.trace"));
        const QString teamsFile = dir.filePath(QStringLiteral("teams.json"));
        const QString archive = dir.filePath(QStringLiteral("races.db"));
        QVERIFY(writeTrace(trace, cars, traceEnd));
        QVERIFY(writeJson(teamsFile, teamsetup::toJson(setup, changes)));

        const QStringList args{"--events", "--minutes", "30", "--laps", "0", "--teams", teamsFile};
        const ToolRun run = runReplay(QStringList(args) << "--archive" << archive << trace);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(!linesOf(run.out, "END").isEmpty(), "the race did not end");
        // The same race without the archive prints the same.
        const ToolRun plain = runReplay(QStringList(args) << trace);
        QCOMPARE(plain.exitCode, 0);
        QCOMPARE(plain.out, run.out);

        // Each car's counted laps, with the race ms they were counted at (no
        // pause: the race time is the trace time).
        std::array<QVector<qint64>, 7> lapAt;
        std::array<qint64, 7> totalMs{};
        for (const QStringList &l : linesOf(run.out, "LAP")) {
            const int row = l.at(2).toInt();
            lapAt[size_t(row)].append(l.at(1).toLongLong());
            QCOMPARE(l.at(3).toInt(), int(lapAt[size_t(row)].size()));
            totalMs[size_t(row)] = digitsOf(l.at(5));
        }
        // Marked when the race reached them, at most a step (10 ms) late.
        const QVector<QStringList> marked = linesOf(run.out, "CHANGE");
        QCOMPARE(marked.size(), changes.size());
        QMap<int, QVector<qint64>> markedAt;
        for (const QStringList &l : marked)
            markedAt[l.at(3).toInt()].append(l.at(2).toLongLong());
        for (const TeamChange &c : changes) {
            const qint64 at = markedAt[c.row].takeFirst();
            QVERIFY2(at >= c.raceMs && at <= c.raceMs + 10, qPrintable(QStringLiteral("%1 at %2").arg(c.raceMs).arg(at)));
        }

        const QVector<QStringList> teamLines = linesOf(run.out, "TEAM");
        QCOMPARE(teamLines.size(), 6);
        int pitStops = 0;
        int stintCount = 0;
        int totalLaps = 0;
        for (const QStringList &t : teamLines) {
            const QString name = t.at(2);
            int c = 0;
            for (int i = 0; i < setup.teams.size(); ++i)
                if (setup.teams.at(i).name == name)
                    c = setup.teams.at(i).row;
            QVERIFY2(c > 0, qPrintable(name));
            const Team &team = setup.teams.at(c - 1);
            const QVector<qint64> &laps = lapAt[size_t(c)];
            QVERIFY(laps.size() > 350);
            totalLaps += int(laps.size());

            // The team's laps are the car's.
            QCOMPARE(t.at(3).toInt(), int(laps.size()));

            // Each driver's laps: those counted while he was in the car, by
            // the change times (none within 0.5 s of a lap counted).
            QVector<TeamChange> own;
            for (const TeamChange &ch : changes)
                if (ch.row == c)
                    own.append(ch);
            QVector<int> wantLaps(team.drivers.size(), 0);
            QVector<int> stintDrivers;
            for (qint64 at : laps) {
                int driver = 0;
                for (const TeamChange &ch : own) {
                    QVERIFY2(qAbs(at - ch.raceMs) > 500, "a change too near a lap counted");
                    if (ch.raceMs <= at)
                        driver = ch.driver;
                }
                ++wantLaps[driver];
                if (stintDrivers.isEmpty() || stintDrivers.last() != driver)
                    stintDrivers.append(driver);
            }
            int driverLaps = 0;
            qint64 driverMs = 0;
            QVector<int> gotLaps;
            for (const QStringList &d : linesOf(run.out, "DRIVER"))
                if (d.at(1) == name) {
                    QCOMPARE(d.at(2), team.drivers.at(gotLaps.size()));
                    gotLaps.append(d.at(3).toInt());
                    driverLaps += d.at(3).toInt();
                    driverMs += d.at(4).toLongLong();
                }
            QCOMPARE(gotLaps, wantLaps);
            QCOMPARE(driverLaps, int(laps.size()));
            QCOMPARE(driverMs, totalMs[size_t(c)]);

            // Stints: one a change and one to start, in turn; the rules mark
            // those that break them (the change times keep a minute clear
            // of the rules' limits, so a lap more or less cannot tip one).
            const QVector<QStringList> stints = [&] {
                QVector<QStringList> mine;
                for (const QStringList &s : linesOf(run.out, "STINT"))
                    if (s.at(1) == name)
                        mine.append(s);
                return mine;
            }();
            QCOMPARE(stints.size(), own.size() + 1);
            QCOMPARE(stints.size(), stintDrivers.size());
            stintCount += int(stints.size());
            int nextFrom = 1;
            for (int i = 0; i < stints.size(); ++i) {
                const QStringList &s = stints.at(i);
                QCOMPARE(s.at(2), team.drivers.at(stintDrivers.at(i)));
                QCOMPARE(s.at(3).toInt(), nextFrom);
                nextFrom = s.at(4).toInt() + 1;
                const qint64 from = i == 0 ? 0 : own.at(i - 1).raceMs;
                const qint64 to = i < own.size() ? own.at(i).raceMs : laps.last();
                const qint64 span = to - from;
                const bool last = i + 1 == stints.size();
                QVERIFY((last || qAbs(span - kLeastMs) > 60000) && qAbs(span - kMostMs) > 60000);
                const QString want = !last && span < kLeastMs ? "short"
                                   : span > kMostMs                            ? "long"
                                                                               : "ok";
                QCOMPARE(s.at(8), want);
            }
            QCOMPARE(nextFrom, int(laps.size()) + 1);
            if (name == QLatin1String("Ace")) {
                QCOMPARE(stints.at(1).at(8), QStringLiteral("short"));
                QCOMPARE(stints.at(2).at(8), QStringLiteral("long"));
            }

            // The pit stops: the fuel rises put in, in the laps put in, each
            // losing the stop's time give or take the laps' spread.
            const Car &car = cars[size_t(c)];
            QVector<int> pitLaps;
            qint64 lost = 0;
            for (const QStringList &p : linesOf(run.out, "PIT"))
                if (p.at(1) == name) {
                    pitLaps.append(p.at(2).toInt());
                    QCOMPARE(p.at(5).toInt(), 15);
                    const qint64 ms = p.at(6).toLongLong();
                    const qint64 extra = car.pitExtraMs.at(pitLaps.size() - 1);
                    QVERIFY2(qAbs(ms - extra) <= 400, qPrintable(QStringLiteral("%1 lost %2").arg(name).arg(ms)));
                    lost += ms;
                }
            QCOMPARE(pitLaps, car.pitLaps);
            QCOMPARE(t.at(4).toInt(), int(car.pitLaps.size()));
            QCOMPARE(t.at(5).toLongLong(), lost);
            pitStops += int(pitLaps.size());
        }
        QCOMPARE(pitStops, 18);

        // The archive keeps the teams and changes with the race: read back,
        // the standings are the ones printed.
        ArchiveConnection db(archive);
        QString why;
        const std::optional<KeptTeamRace> kept = loadKeptTeamRace(db.db(), 1, &why);
        QVERIFY2(kept, qPrintable(why));
        QCOMPARE(kept->changes.size(), changes.size());
        QCOMPARE(kept->standings.size(), teamLines.size());
        for (int i = 0; i < teamLines.size(); ++i) {
            const TeamStanding &s = kept->standings.at(i);
            QCOMPARE(QStringList({QString::number(s.place), s.name, QString::number(s.laps),
                                  QString::number(s.pitStops.size()), QString::number(s.pitMs)}),
                     teamLines.at(i).mid(1));
        }
        for (const QStringList &t : teamLines)
            qInfo("%s", qPrintable(t.join(QLatin1Char(' '))));
        qInfo("30-minute race: %d laps, %d stints, %d pit stops, %d changes; %lld ms", totalLaps, stintCount,
              pitStops, int(changes.size()), qint64(timer.elapsed()));
    }

    // A teams file the tool cannot race with stops it before the race,
    // with the reason.
    void badTeamsFile_refusedBeforeTheRace_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no such file
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such file") << QByteArray() << "cannot read the teams";
        QTest::newRow("not JSON") << QByteArray("teams: Red") << "illegal";
        QTest::newRow("a list") << QByteArray("[1, 2]") << "no JSON object";
        QTest::newRow("one driver") << QByteArray(R"({"teams": [{"name": "Red", "row": 1, "drivers": ["Ann"]}]})")
                                    << "Red has 1 drivers, not 2 to 4";
        QTest::newRow("a change of no team")
            << QByteArray(R"({"teams": [{"name": "Red", "row": 1, "drivers": ["Ann", "Bob"]}],)"
                          R"( "changes": [{"raceMs": 5, "row": 2, "driver": 1}]})")
            << "change 1: no team drives row 2";
    }
    void badTeamsFile_refusedBeforeTheRace()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("teams.json"));
        if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QString trace = qEnvironmentVariable("ZVT_SOURCE_DIR") + QStringLiteral("/tests/race/data/short.trace");
        const ToolRun r = runReplay({"--teams", file, trace});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(runReplay({trace, "--teams"}).exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestTeamReplay)
#include "test_teamreplay.moc"
