// The team race on the track: changes marked or refused, laps credited by
// the change times, pit stops from the fuel, the rules marking stints, and
// a race cut off and resumed going on with its teams and changes.
#include "archive/archiveconnection.h"
#include "archive/racearchive.h"
#include "shell/holders.h"
#include "teams/keptteams.h"
#include "teams/teamrace.h"
#include "sessionfixture.h"
#include "live/liveserver.h"
#include "live/livetiming.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

using namespace zvt;

namespace {
// The team race's session on a manual clock: the test moves the race time
// and hands the engine each car's crossings with the fuel the CU reports.
class TeamFixture : public zvttest::SessionFixture {
public:
    TeamFixture()
    {
        configform().setupdata[setting::Knockout] = QString(); // endurance: no lap is too slow
        QStringList &list = tempform().fahrerlist;
        for (int i = 0; i < 6; ++i)
            list[i] = QStringLiteral("DRIVER %1\tCAR %1\t%1\t").arg(i + 1);
    }
    TeamRace &teams() { return session->teams(); }
    qint64 raceMs() { return race().engine().raceMs(); }

    // A 30-minute race (entry 3 single, 1 training); every car of `rows`
    // crosses at once to start.
    bool start(const QVector<int> &rows, int entry = 3)
    {
        if (chooseRaceMode(entry, QStringLiteral("30"), QStringLiteral("0"), &race().parameters())
            != RaceModeChoice::Started)
            return false;
        if (!race().startFromHandover())
            return false;
        race().updateraceclock(); // its first tick: 30 minutes to go
        lastCrossing.clear();
        for (int row : rows)
            cross(row, 0);
        return true;
    }
    // afterMs on, the car of `row` (its controller is the row's) crosses,
    // its lap from its crossing before; the CU reports its fuel (-1: no report).
    void cross(int row, qint64 afterMs, int fuel = -1)
    {
        clock.advance(afterMs);
        const qint64 lapMs = lastCrossing.contains(row) ? clock.nowMs() - lastCrossing.value(row) : 0;
        lastCrossing.insert(row, clock.nowMs());
        put(row, lapMs, fuel);
    }
    // The race time moves on without a crossing.
    void wait(qint64 ms) { clock.advance(ms); }

    QMap<int, qint64> lastCrossing; // clock ms
};

// Red on row 1 (Ann, Bob), Blue on row 2 (Cy, Di, Ed).
TeamSetup twoTeams(StintRules rules = {})
{
    TeamSetup s;
    s.teams = {{QStringLiteral("Red"), 1, {QStringLiteral("Ann"), QStringLiteral("Bob")}},
               {QStringLiteral("Blue"), 2, {QStringLiteral("Cy"), QStringLiteral("Di"), QStringLiteral("Ed")}}};
    s.rules = rules;
    return s;
}

const TeamStanding *standingOf(const QVector<TeamStanding> &all, const QString &name)
{
    for (const TeamStanding &t : all)
        if (t.name == name)
            return &t;
    return nullptr;
}

// A team's stints as "driver:from-to", and the drivers' laps as "name=laps".
QString stintText(const TeamStanding &t)
{
    QStringList out;
    for (const TeamStint &s : t.stints)
        out << QStringLiteral("%1:%2-%3").arg(s.driver).arg(s.fromLap).arg(s.toLap);
    return out.join(QLatin1Char(' '));
}
QString driverText(const TeamStanding &t)
{
    QStringList out;
    for (const DriverShare &d : t.drivers)
        out << QStringLiteral("%1=%2").arg(d.name).arg(d.laps);
    return out.join(QLatin1Char(' '));
}

QStringList keptChanges(const QString &path)
{
    ArchiveConnection db(path);
    QSqlQuery q(db.db());
    q.exec(QStringLiteral("SELECT race_id, race_ms, row, driver FROM race_team_changes ORDER BY race_id, id"));
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1:%2/%3/%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                 q.value(3).toString());
    return out;
}
}

class TestTeamRace : public QObject {
    Q_OBJECT
private slots:
    // The live page gets the team race with its snapshots: the teams by
    // place, the driver in each car, laps and pit stops.
    void livePage_snapshotCarriesTheTeams()
    {
        TeamFixture f;
        f.open(true);
        QVERIFY(f.session->live()->start(QHostAddress(QHostAddress::LocalHost), 0, QStringLiteral("WAITING")).port != 0);
        QVERIFY(f.teams().setTeams(twoTeams()));
        QVERIFY(f.start({1, 2}));
        f.cross(2, 4000);
        f.cross(1, 100);
        QVERIFY(f.teams().markChange(2, 1));
        auto teamsPart = [&f] {
            QJsonObject snapshot;
            f.session->live()->inspect([&snapshot](LiveServer &s) { snapshot = s.currentSnapshot(); });
            return snapshot.value("teams").toObject();
        };
        // At most a second after the change (the part is not sent with every lap).
        QTRY_COMPARE_WITH_TIMEOUT(teamsPart().value("teams").toArray().at(0).toObject().value("driver").toString(),
                                  QStringLiteral("Di"), 5000);
        const QJsonArray teams = teamsPart().value("teams").toArray();
        QCOMPARE(teams.size(), 2);
        QCOMPARE(teams.at(0).toObject().value("name").toString(), QStringLiteral("Blue"));
        QCOMPARE(teams.at(0).toObject().value("laps").toInt(), 1);
        QCOMPARE(teams.at(1).toObject().value("name").toString(), QStringLiteral("Red")); // its lap came later
        QCOMPARE(teams.at(1).toObject().value("place").toInt(), 2);
        QVERIFY(teamsPart().value("running").toBool());
    }

    // A change is taken only during a team race, for a team's row and one of
    // its drivers not in the car; taken, it is at the race time now and kept
    // with the race.
    void markChange_refusedOrTaken_data()
    {
        QTest::addColumn<int>("entry"); // race started: 3 single, 1 training, 0 none
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("driver");
        QTest::addColumn<QString>("refusal"); // empty: taken
        QTest::newRow("no race") << 0 << 2 << 1 << "no team race runs";
        QTest::newRow("a training") << 1 << 2 << 1 << "no team race runs";
        QTest::newRow("row without a team") << 3 << 3 << 0 << "no team drives row 3";
        QTest::newRow("no such row") << 3 << 9 << 0 << "no team drives row 9";
        QTest::newRow("driver past the list") << 3 << 1 << 2 << "Red has no driver 2 (0 to 1)";
        QTest::newRow("driver below 0") << 3 << 2 << -1 << "Blue has no driver -1 (0 to 2)";
        QTest::newRow("driver in the car") << 3 << 1 << 0 << "Ann drives the car already";
        QTest::newRow("taken") << 3 << 2 << 2 << "";
    }
    void markChange_refusedOrTaken()
    {
        QFETCH(int, entry);
        QFETCH(int, row);
        QFETCH(int, driver);
        QFETCH(QString, refusal);
        TeamFixture f;
        QVERIFY(f.teams().setTeams(twoTeams()));
        if (entry > 0)
            QVERIFY(f.start({1, 2}, entry));
        f.cross(1, 4000);
        f.wait(1500);
        QSignalSpy changed(&f.teams(), &TeamRace::changed);
        QString why;
        const bool taken = f.teams().markChange(row, driver, &why);
        QCOMPARE(why, refusal);
        QCOMPARE(taken, refusal.isEmpty());
        QCOMPARE(changed.size(), taken ? 1 : 0);
        if (!taken) {
            QVERIFY(f.teams().changes().isEmpty());
            return;
        }
        QCOMPARE(f.teams().changes().size(), 1);
        QCOMPARE(f.teams().changes().at(0).raceMs, f.raceMs());
        QCOMPARE(f.teams().changes().at(0).raceMs, qint64(5500));
        QCOMPARE(f.teams().driverInCar(row), driver);
        f.session->archive()->writer().waitIdle();
        QCOMPARE(keptChanges(f.archivePath()), QStringList{QStringLiteral("1:5500/2/2")});
    }

    // The teams are set between races: refused while a race runs (their
    // race goes on as set), and for a setup that cannot run.
    void setTeams_refusedDuringARaceOrBad()
    {
        TeamFixture f;
        QString why;
        TeamSetup oneDriver = twoTeams();
        oneDriver.teams[0].drivers = QStringList{QStringLiteral("Ann")};
        QVERIFY(!f.teams().setTeams(oneDriver, &why));
        QCOMPARE(why, QStringLiteral("Red has 1 drivers, not 2 to 4"));
        QVERIFY(!f.teams().hasTeams());

        QVERIFY(f.teams().setTeams(twoTeams()));
        QVERIFY(f.start({1, 2}));
        QVERIFY(f.teams().running());
        TeamSetup other = twoTeams();
        other.teams.removeLast();
        QVERIFY(!f.teams().setTeams(other, &why));
        QCOMPARE(why, QStringLiteral("a team race runs"));
        QVERIFY(!f.teams().clearTeams(&why));
        QCOMPARE(f.teams().setup().teams.size(), 2);

        f.race().racecommand(8); // ABORT: the race is left
        QVERIFY(!f.teams().running());
        QVERIFY(f.teams().clearTeams());
        QVERIFY(f.start({1, 2}));
        QVERIFY(!f.teams().running()); // no teams: no team race
    }

    // Each lap goes to the driver in the car at its crossing: laps before a
    // change to the driver before, the crossing after to the new one; a mark
    // at the very time of a counted crossing leaves that lap to the driver
    // before. A fuel rise is a pit stop with the time beyond the usual lap.
    // The drivers' laps add up to the car's; the standings order the teams.
    void laps_creditedByChangeTimes_pitStopsFromFuel()
    {
        TeamFixture f;
        QVERIFY(f.teams().setTeams(twoTeams()));
        QVERIFY(f.start({1, 2}));
        // Red crosses, Blue a second later, Red 4 s after that: laps of 5 s
        // (Red's first 4 s), lap 6 of each 6 s longer: Red stops, its fuel
        // (falling a step a lap) filled. Blue's fuel is not reported.
        int fuel = 15;
        QString why;
        for (int lap = 1; lap <= 10; ++lap) {
            fuel = lap == 6 ? 15 : fuel - 1;
            f.cross(1, lap == 6 ? 10000 : 4000, fuel);
            if (lap == 3)
                QVERIFY2(f.teams().markChange(1, 1, &why), qPrintable(why)); // at the crossing of lap 3
            f.cross(2, 1000);
            if (lap == 4) {
                f.wait(500);
                QVERIFY(f.teams().markChange(2, 2));
            }
            if (lap == 7)
                QVERIFY2(f.teams().markChange(2, 0, &why), qPrintable(why));
        }
        QCOMPARE(f.teams().changes().at(0).raceMs, qint64(14001)); // lap 3 counted at 14 s
        const QVector<TeamStanding> all = f.teams().standings();
        QCOMPARE(all.size(), 2);
        const TeamStanding &red = all.at(0);
        QCOMPARE(red.name, QStringLiteral("Red"));
        QCOMPARE(red.place, 1);
        QCOMPARE(red.laps, 10);
        QCOMPARE(stintText(red), QStringLiteral("0:1-3 1:4-10"));
        QCOMPARE(driverText(red), QStringLiteral("Ann=3 Bob=7"));
        QCOMPARE(red.drivers.at(0).ms, qint64(14000));
        QCOMPARE(red.driverInCar, 1);
        QCOMPARE(red.pitStops.size(), 1);
        QCOMPARE(red.pitStops.at(0).lap, 6);
        QCOMPARE(red.pitStops.at(0).fuelBefore, 10);
        QCOMPARE(red.pitStops.at(0).lostMs, qint64(6000));
        QCOMPARE(red.pitMs, qint64(6000));

        // Blue's laps end a second after Red's; changes after its laps 4 and 7.
        const TeamStanding &blue = all.at(1);
        QCOMPARE(blue.laps, 10);
        QCOMPARE(blue.place, 2); // as many laps, the last of them later
        QCOMPARE(stintText(blue), QStringLiteral("0:1-4 2:5-7 0:8-10"));
        QCOMPARE(driverText(blue), QStringLiteral("Cy=7 Di=0 Ed=3"));
        QCOMPARE(blue.driverInCar, 0);
        QVERIFY(blue.pitStops.isEmpty()); // no fuel readings: no stop
        int laps = 0;
        for (const TeamStanding &t : all)
            for (const DriverShare &d : t.drivers)
                laps += d.laps;
        QCOMPARE(laps, 20);
    }

    // The stint rules mark a stint shorter than the least (never the last)
    // or longer than the most. Red's stints: 10 laps (40 s), 3 (12 s),
    // 20 (80 s), and 2 (8 s) to the end.
    void rules_markStints_data()
    {
        QTest::addColumn<qint64>("leastMs");
        QTest::addColumn<qint64>("mostMs");
        QTest::addColumn<QString>("marks");
        QTest::newRow("no rules") << qint64(0) << qint64(0) << "ok ok ok ok";
        QTest::newRow("least 20 s") << qint64(20000) << qint64(0) << "ok short ok ok";
        QTest::newRow("most 60 s") << qint64(0) << qint64(60000) << "ok ok long ok";
        QTest::newRow("both") << qint64(20000) << qint64(60000) << "ok short long ok";
        QTest::newRow("least 40 s, at it") << qint64(40000) << qint64(0) << "ok short ok ok";
        QTest::newRow("most 40 s, at it") << qint64(0) << qint64(40000) << "ok ok long ok";
    }
    void rules_markStints()
    {
        QFETCH(qint64, leastMs);
        QFETCH(qint64, mostMs);
        QFETCH(QString, marks);
        TeamFixture f;
        QVERIFY(f.teams().setTeams(twoTeams({leastMs, mostMs})));
        QVERIFY(f.start({1, 2}));
        int lap = 0;
        for (int stint : {10, 3, 20, 2}) {
            if (lap > 0) {
                f.wait(100);
                QVERIFY(f.teams().markChange(1, 1 - f.teams().driverInCar(1)));
            }
            for (int i = 0; i < stint; ++i, ++lap)
                f.cross(1, i == 0 && lap > 0 ? 3900 : 4000);
        }
        const QVector<TeamStanding> all = f.teams().standings();
        const TeamStanding *red = standingOf(all, QStringLiteral("Red"));
        QVERIFY(red);
        QStringList got;
        for (const TeamStint &s : red->stints)
            got << (s.tooShort ? "short" : s.tooLong ? "long" : "ok");
        QCOMPARE(got.join(QLatin1Char(' ')), marks);
        QCOMPARE(stintText(*red), QStringLiteral("0:1-10 1:11-13 0:14-33 1:34-35"));
    }

    // The program closes during a team race: resumed at the next start, the
    // race goes on with its teams and changes read back from the archive
    // (the new session was given no teams), changes after the resume are
    // kept with it, and the kept race reads back with the same standings.
    void cutOffAndResumed_keepsTeamsAndChanges()
    {
        TeamFixture f;
        QVERIFY(f.teams().setTeams(twoTeams({20000, 0})));
        QVERIFY(f.start({1, 2}));
        for (int lap = 1; lap <= 6; ++lap) {
            f.cross(1, 4000, 15 - lap);
            f.cross(2, 500);
            if (lap == 2)
                QVERIFY(f.teams().markChange(2, 1));
            if (lap == 4)
                QVERIFY(f.teams().markChange(1, 1));
        }
        const QVector<TeamChange> before = f.teams().changes();
        f.race().cutOff();
        QVERIFY(!f.teams().running());

        f.reopen();
        QVERIFY(!f.teams().hasTeams());
        const std::optional<CutOffRace> cut = f.session->archive()->cutOffRace();
        QVERIFY(cut);
        QString why;
        const std::optional<ResumePoint> point = f.session->archive()->resumePoint(cut->id, &why);
        QVERIFY2(point, qPrintable(why));
        f.session->archive()->continueRace(cut->id);
        f.race().resumeRace(*point);
        QVERIFY(f.teams().running());
        QCOMPARE(f.teams().setup().teams.size(), 2);
        QCOMPARE(f.teams().setup().teams.at(1).drivers.at(2), QStringLiteral("Ed"));
        QCOMPARE(f.teams().setup().rules.leastMs, qint64(20000));
        QCOMPARE(f.teams().changes().size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            QCOMPARE(f.teams().changes().at(i).raceMs, before.at(i).raceMs);
            QCOMPARE(f.teams().changes().at(i).row, before.at(i).row);
            QCOMPARE(f.teams().changes().at(i).driver, before.at(i).driver);
        }
        QCOMPARE(f.teams().driverInCar(1), 1);
        const QVector<TeamStanding> resumed = f.teams().standings();
        QCOMPARE(stintText(*standingOf(resumed, QStringLiteral("Red"))), QStringLiteral("0:1-4 1:5-6"));

        // On after the resume: a change more, a refuel, laps to the end.
        for (int lap = 7; lap <= 9; ++lap) {
            f.cross(1, 4000, lap == 8 ? 15 : 5);
            f.cross(2, 500);
        }
        QVERIFY(f.teams().markChange(2, 2));
        f.cross(2, 4000);
        f.race().racecommand(8); // ABORT
        f.session->archive()->writer().waitIdle();
        QCOMPARE(keptChanges(f.archivePath()).size(), 3);

        const QVector<TeamStanding> live = f.teams().standings();
        const TeamStanding &red = *standingOf(live, QStringLiteral("Red"));
        QCOMPARE(red.laps, 9);
        QCOMPARE(driverText(red), QStringLiteral("Ann=4 Bob=5"));
        QCOMPARE(red.pitStops.size(), 1);
        QCOMPARE(red.pitStops.at(0).lap, 8);
        QCOMPARE(driverText(*standingOf(live, QStringLiteral("Blue"))), QStringLiteral("Cy=2 Di=7 Ed=1"));

        ArchiveConnection db(f.archivePath());
        const std::optional<KeptTeamRace> kept = loadKeptTeamRace(db.db(), cut->id, &why);
        QVERIFY2(kept, qPrintable(why));
        QCOMPARE(kept->changes.size(), 3);
        QCOMPARE(kept->standings.size(), live.size());
        for (int i = 0; i < live.size(); ++i) {
            const TeamStanding &a = live.at(i);
            const TeamStanding &b = kept->standings.at(i);
            QCOMPARE(b.name, a.name);
            QCOMPARE(b.laps, a.laps);
            QCOMPARE(driverText(b), driverText(a));
            QCOMPARE(stintText(b), stintText(a));
            QCOMPARE(b.pitStops.size(), a.pitStops.size());
            QCOMPARE(b.pitMs, a.pitMs);
        }
    }

    // For the results: a race that was no team race reads as none, a
    // damaged record of teams with its reason, never a crash.
    void keptRace_noTeamsOrDamaged()
    {
        TeamFixture f;
        QVERIFY(f.start({1}));
        f.cross(1, 4000);
        f.race().racecommand(8); // ABORT
        QVERIFY(f.teams().setTeams(twoTeams()));
        QVERIFY(f.start({1, 2}));
        f.cross(1, 4000);
        f.race().racecommand(8); // ABORT
        f.session->archive()->writer().waitIdle();

        ArchiveConnection db(f.archivePath(), true);
        QString why = QStringLiteral("unset");
        QVERIFY(!loadKeptTeamRace(db.db(), 1, &why));
        QVERIFY(why.isEmpty());
        QVERIFY(loadKeptTeamRace(db.db(), 2, &why));
        QSqlQuery q(db.db());
        QVERIFY(q.exec(QStringLiteral("UPDATE race_teams SET teams_json = '{\"teams\": 3}' WHERE race_id = 2")));
        QVERIFY(!loadKeptTeamRace(db.db(), 2, &why));
        QCOMPARE(why, QStringLiteral("race 2's teams: \"teams\" is no list"));
        QVERIFY(q.exec(QStringLiteral("UPDATE race_teams SET teams_json = 'not json' WHERE race_id = 2")));
        QVERIFY(!loadKeptTeamRace(db.db(), 2, &why));
        QVERIFY2(why.startsWith(QStringLiteral("race 2's teams are no JSON object")), qPrintable(why));
    }
};

QTEST_GUILESS_MAIN(TestTeamRace)
#include "test_teamrace.moc"
