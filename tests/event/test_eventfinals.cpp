// The finals after the heats: who is in which final from the standings
// (A, B and C, with and without the winner of a lower final moving up),
// the winner put into his seat, and the event's end order from the finals.
#include "event/finals.h"

#include <QtTest>

using namespace zvt;

namespace {
using Results = QVector<HeatResult>;

// Standings after the heats: drivers 1..n in that order.
QVector<EventStanding> standings(int n)
{
    QVector<EventStanding> lines;
    for (int i = 1; i <= n; ++i) {
        EventStanding s;
        s.place = i;
        s.driverId = i;
        lines.append(s);
    }
    return lines;
}

// "number final: driver@lane ..." per heat; a seat kept for a winner shows
// the final he comes from.
QString text(const QVector<Heat> &finals)
{
    QStringList heats;
    for (const Heat &h : finals) {
        QStringList seats;
        for (const HeatSeat &s : h.seats)
            seats << (s.driverId ? QString::number(s.driverId) : h.winnerFrom) + QLatin1Char('@') + QString::number(s.lane);
        heats << QStringLiteral("%1 %2: %3").arg(h.number).arg(h.final, seats.join(QLatin1Char(' ')));
    }
    return heats.join(QLatin1String(" | "));
}

QString order(const QVector<EventStanding> &lines)
{
    QStringList out;
    for (const EventStanding &s : lines)
        out << QStringLiteral("%1%2").arg(s.driverId).arg(s.final.isEmpty() ? QString() : QLatin1Char('/') + s.final);
    return out.join(QLatin1Char(' '));
}

HeatResult placed(int heat, int driver, int place, bool dsq = false)
{
    return {heat, driver, 10, 0, 60000, place, dsq};
}
}

class TestEventFinals : public QObject {
    Q_OBJECT
private slots:
    void finals_takeTheirDrivers_data();
    void finals_takeTheirDrivers();
    void finals_winnersMoveUpAndOrderTheEnd_data();
    void finals_winnersMoveUpAndOrderTheEnd();
};

void TestEventFinals::finals_takeTheirDrivers_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("lanes");
    QTest::addColumn<int>("finals");
    QTest::addColumn<bool>("promote");
    QTest::addColumn<QString>("expected"); // in running order
    QTest::newRow("14 drivers, A and B, the B winner moves up") << 14 << 6 << 2 << true
        << QStringLiteral("30 B: 6@1 7@2 8@3 9@4 10@5 11@6 | 31 A: 1@1 2@2 3@3 4@4 5@5 B@6");
    QTest::newRow("20 drivers, A, B and C with winners moving up") << 20 << 6 << 3 << true
        << QStringLiteral("30 C: 11@1 12@2 13@3 14@4 15@5 16@6 | 31 B: 6@1 7@2 8@3 9@4 10@5 C@6 | "
                          "32 A: 1@1 2@2 3@3 4@4 5@5 B@6");
    QTest::newRow("20 drivers, A, B and C, nobody moves up") << 20 << 6 << 3 << false
        << QStringLiteral("30 C: 13@1 14@2 15@3 16@4 17@5 18@6 | 31 B: 7@1 8@2 9@3 10@4 11@5 12@6 | "
                          "32 A: 1@1 2@2 3@3 4@4 5@5 6@6");
    QTest::newRow("13 drivers: a C final of one is left out") << 13 << 6 << 3 << false
        << QStringLiteral("30 B: 7@1 8@2 9@3 10@4 11@5 12@6 | 31 A: 1@1 2@2 3@3 4@4 5@5 6@6");
    QTest::newRow("13 drivers moving up: the C final holds three") << 13 << 6 << 3 << true
        << QStringLiteral("30 C: 11@1 12@2 13@3 | 31 B: 6@1 7@2 8@3 9@4 10@5 C@6 | 32 A: 1@1 2@2 3@3 4@4 5@5 B@6");
    QTest::newRow("4 lanes, 9 drivers, A and B") << 9 << 4 << 2 << true
        << QStringLiteral("30 B: 4@1 5@2 6@3 7@4 | 31 A: 1@1 2@2 3@3 B@4");
    QTest::newRow("5 drivers: the A final only") << 5 << 6 << 2 << false
        << QStringLiteral("30 A: 1@1 2@2 3@3 4@4 5@5");
    QTest::newRow("one driver: no final") << 1 << 6 << 1 << false << QString();
    QTest::newRow("four finals asked: none") << 30 << 6 << 4 << false << QString();
}

void TestEventFinals::finals_takeTheirDrivers()
{
    QFETCH(int, field);
    QFETCH(int, lanes);
    QFETCH(int, finals);
    QFETCH(bool, promote);
    QFETCH(QString, expected);
    const QVector<Heat> heats = planFinals(standings(field), lanes, finals, promote, 30);
    QCOMPARE(text(heats), expected);
    for (const Heat &h : heats)
        QCOMPARE(h.round, 0);
}

void TestEventFinals::finals_winnersMoveUpAndOrderTheEnd_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("finals");
    QTest::addColumn<Results>("results");
    QTest::addColumn<QString>("seats");    // the finals once the winners moved up
    QTest::addColumn<QString>("endOrder");
    // B final (heat 30): 9 wins and moves up. A final (heat 31): 9 wins
    // again; 3 is disqualified, 5 has no result: behind those placed.
    QTest::newRow("14 drivers, A and B")
        << 14 << 2
        << Results{placed(30, 9, 1), placed(30, 6, 2), placed(30, 11, 3), placed(30, 7, 4), placed(30, 10, 5),
                   placed(30, 8, 6), placed(31, 9, 1), placed(31, 3, 2, true), placed(31, 1, 3), placed(31, 2, 4),
                   placed(31, 4, 5)}
        << QStringLiteral("30 B: 6@1 7@2 8@3 9@4 10@5 11@6 | 31 A: 1@1 2@2 3@3 4@4 5@5 9@6")
        << QStringLiteral("9/A 1/A 2/A 4/A 3/A 5/A 6/B 11/B 7/B 10/B 8/B 12 13 14");
    // The C winner 15 moves up and wins the B final too: he races the A
    // final. In the C final the disqualified 11 came first: 15 wins it.
    QTest::newRow("20 drivers, A, B and C")
        << 20 << 3
        << Results{placed(30, 11, 1, true), placed(30, 15, 2), placed(30, 12, 3), placed(30, 16, 4), placed(30, 13, 5),
                   placed(30, 14, 6), placed(31, 15, 1), placed(31, 6, 2), placed(31, 7, 3), placed(31, 8, 4),
                   placed(31, 9, 5), placed(31, 10, 6), placed(32, 1, 1), placed(32, 15, 2), placed(32, 2, 3),
                   placed(32, 3, 4), placed(32, 4, 5), placed(32, 5, 6)}
        << QStringLiteral("30 C: 11@1 12@2 13@3 14@4 15@5 16@6 | 31 B: 6@1 7@2 8@3 9@4 10@5 15@6 | "
                          "32 A: 1@1 2@2 3@3 4@4 5@5 15@6")
        << QStringLiteral("1/A 15/A 2/A 3/A 4/A 5/A 6/B 7/B 8/B 9/B 10/B 12/C 16/C 13/C 14/C 11/C 17 18 19 20");
    // Before the B final is run its winner's seat stays open; the end order
    // then has the A final's drivers without a result in their order.
    QTest::newRow("14 drivers, nothing run yet")
        << 14 << 2 << Results{}
        << QStringLiteral("30 B: 6@1 7@2 8@3 9@4 10@5 11@6 | 31 A: 1@1 2@2 3@3 4@4 5@5 B@6")
        << QStringLiteral("1/A 2/A 3/A 4/A 5/A 6/B 7/B 8/B 9/B 10/B 11/B 12 13 14");
}

void TestEventFinals::finals_winnersMoveUpAndOrderTheEnd()
{
    QFETCH(int, field);
    QFETCH(int, finals);
    QFETCH(Results, results);
    QFETCH(QString, seats);
    QFETCH(QString, endOrder);
    const QVector<EventStanding> afterHeats = standings(field);
    QVector<Heat> heats = planFinals(afterHeats, 6, finals, true, 30);
    promoteWinners(heats, results);
    QCOMPARE(text(heats), seats);
    const QVector<EventStanding> end = eventFinalOrder(afterHeats, heats, results);
    QCOMPARE(order(end), endOrder);
    for (int i = 0; i < end.size(); ++i)
        QCOMPARE(end.at(i).place, i + 1);
}

QTEST_GUILESS_MAIN(TestEventFinals)
#include "test_eventfinals.moc"
