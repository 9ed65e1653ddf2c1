// The team standings from a race's laps as they come (any rows, any
// order) and the director's changes.
#include "teams/teamstandings.h"

#include <QtTest>

using namespace zvt;

namespace {
LapCount lap(int row, int n, qint64 raceMs, qint64 lapMs = 4000)
{
    LapCount l;
    l.row = row;
    l.car = row;
    l.lap = n;
    l.lapMs = lapMs;
    l.raceMs = raceMs;
    return l;
}

TeamSetup threeTeams()
{
    TeamSetup s;
    s.teams = {{QStringLiteral("A"), 1, {QStringLiteral("A1"), QStringLiteral("A2")}},
               {QStringLiteral("B"), 2, {QStringLiteral("B1"), QStringLiteral("B2")}},
               {QStringLiteral("C"), 3, {QStringLiteral("C1"), QStringLiteral("C2")}},
               {QStringLiteral("D"), 5, {QStringLiteral("D1"), QStringLiteral("D2")}}};
    return s;
}

QStringList order(const QVector<TeamStanding> &all)
{
    QStringList out;
    for (const TeamStanding &t : all)
        out << QStringLiteral("%1%2:%3").arg(t.place).arg(t.name).arg(t.laps);
    return out;
}
}

class TestTeamStandings : public QObject {
    Q_OBJECT
private slots:
    // Most laps first; equal laps: who completed the last of them first;
    // teams without laps last in the setup's order. A row without a team
    // (4) counts for none; laps given out of order count in lap order.
    void order_byLapsThenLastCrossing()
    {
        const QVector<LapCount> laps{lap(2, 2, 8100), lap(1, 1, 4000), lap(4, 1, 3000), lap(4, 2, 6000),
                                     lap(4, 3, 9000), lap(2, 1, 4100), lap(1, 2, 8000)};
        const QVector<TeamStanding> all = teamStandings(threeTeams(), {}, laps);
        QCOMPARE(order(all), QStringList({"1A:2", "2B:2", "3C:0", "4D:0"}));
        QCOMPARE(all.at(1).lastLapRaceMs, qint64(8100));
        QCOMPARE(all.at(1).stints.size(), 1);
        QCOMPARE(all.at(1).stints.at(0).fromLap, 1);
        QCOMPARE(all.at(1).stints.at(0).toLap, 2);
        QCOMPARE(all.at(2).drivers.size(), 2); // every driver, laps or none
        QCOMPARE(all.at(2).drivers.at(1).laps, 0);
    }

    // Changes: those of other rows or of a driver the team does not have
    // (a hand-edited record) are left out; among changes at one time the
    // last marked counts.
    void changes_otherRowsAndUnknownDriversLeftOut()
    {
        const QVector<LapCount> laps{lap(1, 1, 4000), lap(1, 2, 8000), lap(1, 3, 12000)};
        const QVector<TeamChange> changes{{5000, 1, 1}, {5000, 2, 1}, {9000, 1, 7}, {10000, 1, 0}, {10000, 1, 1}};
        const TeamStanding a = teamStandings(threeTeams(), changes, laps).at(0);
        QCOMPARE(a.name, QStringLiteral("A"));
        QCOMPARE(a.drivers.at(0).laps, 1);
        QCOMPARE(a.drivers.at(1).laps, 2);
        QCOMPARE(a.stints.size(), 2);
        QCOMPARE(a.driverInCar, 1);
        QCOMPARE(a.drivers.at(1).ms, qint64(8000));
    }
};

QTEST_GUILESS_MAIN(TestTeamStandings)
#include "test_teamstandings.moc"
