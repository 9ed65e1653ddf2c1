// The event's standings from heat results, against hand calculations:
// laps and thousandths (carried into whole laps), ties by total time, and
// points by place with ties by wins, second places and the best heat; a
// disqualified result scores nothing but counts as a heat.
#include "event/eventstandings.h"

#include <QtTest>

using namespace zvt;

namespace {
using Results = QVector<HeatResult>;

HeatResult r(int heat, int driver, int laps, int fraction, qint64 ms, int place, bool dsq = false)
{
    return {heat, driver, laps, fraction, ms, place, dsq};
}

QVector<EventDriver> drivers(int n)
{
    QVector<EventDriver> d;
    for (int i = 1; i <= n; ++i)
        d.append({i, QStringLiteral("D%1").arg(i), 0, i});
    return d;
}

// "driver:place laps.thousandths ms points/wins heats(dsq)" per line.
QString text(const QVector<EventStanding> &lines)
{
    QStringList out;
    for (const EventStanding &s : lines)
        out << QStringLiteral("%1:%2 %3.%4 %5 %6p/%7w %8(%9)")
                   .arg(s.driverId).arg(s.place).arg(s.laps).arg(s.fraction, 3, 10, QLatin1Char('0'))
                   .arg(s.totalMs).arg(s.points).arg(s.wins()).arg(s.heats).arg(s.disqualified);
    return out.join(QLatin1String(" | "));
}
}

class TestEventStandings : public QObject {
    Q_OBJECT
private slots:
    void standings_matchHandCalculation_data();
    void standings_matchHandCalculation();
    void standings_bestHeatBreaksAFullPointsTie();
    void scoring_readsTheSeriesPointsText_data();
    void scoring_readsTheSeriesPointsText();
};

void TestEventStandings::standings_matchHandCalculation_data()
{
    QTest::addColumn<QString>("points"); // "": laps and distance
    QTest::addColumn<int>("field");
    QTest::addColumn<Results>("results");
    QTest::addColumn<QString>("expected");

    // 10.500 + 9.800, 10.250 + 10.050 and 9.900 + 10.400 are all 20.300:
    // the least time first. Driver 4 is disqualified in heat 2: his 12
    // laps and time count for nothing, the heat does.
    QTest::newRow("distance: thousandths carried, ties by time, a DSQ")
        << QString() << 4
        << Results{r(1, 1, 10, 500, 60000, 1), r(1, 2, 10, 250, 60100, 2), r(1, 3, 9, 900, 60000, 3),
                   r(1, 4, 9, 0, 60000, 4), r(2, 1, 9, 800, 61000, 4), r(2, 2, 10, 50, 60500, 2),
                   r(2, 3, 10, 400, 60650, 3), r(2, 4, 12, 0, 59000, 1, true)}
        << QStringLiteral("2:1 20.300 120600 0p/1w 2(0) | 3:2 20.300 120650 0p/0w 2(0) | "
                          "1:3 20.300 121000 0p/1w 2(0) | 4:4 9.000 60000 0p/0w 2(1)");
    // The same distance in the same time: one place for both, in the
    // order of the field; a driver with no heat raced comes last, behind
    // one who raced and scored nothing.
    QTest::newRow("distance: a full tie shares its place, no heat last")
        << QString() << 4
        << Results{r(1, 2, 8, 0, 50000, 1), r(1, 1, 8, 0, 50000, 2), r(1, 3, 0, 0, 0, 3)}
        << QStringLiteral("1:1 8.000 50000 0p/0w 1(0) | 2:1 8.000 50000 0p/1w 1(0) | "
                          "3:3 0.000 0 0p/0w 1(0) | 4:4 0.000 0 0p/0w 0(0)");
    // Points 5,3,2,1: drivers 1 and 2 both 11 points, driver 1 with two
    // wins to one.
    QTest::newRow("points: wins break a tie")
        << QStringLiteral("5,3,2,1") << 4
        << Results{r(1, 1, 10, 0, 60000, 1), r(1, 2, 9, 0, 60000, 2), r(1, 3, 8, 0, 60000, 3), r(1, 4, 7, 0, 60000, 4),
                   r(2, 1, 10, 0, 60000, 1), r(2, 2, 9, 0, 60000, 2), r(2, 3, 8, 0, 60000, 3), r(2, 4, 7, 0, 60000, 4),
                   r(3, 2, 10, 0, 60000, 1), r(3, 3, 9, 0, 60000, 2), r(3, 4, 8, 0, 60000, 3), r(3, 1, 7, 0, 60000, 4)}
        << QStringLiteral("1:1 27.000 180000 11p/2w 3(0) | 2:2 28.000 180000 11p/1w 3(0) | "
                          "3:3 25.000 180000 7p/0w 3(0) | 4:4 22.000 180000 4p/0w 3(0)");
    // Points 6,4,3,2: drivers 2 and 1 have 6 points each and no win;
    // driver 2's second place (4 + 2) beats two thirds (3 + 3). Driver 5's
    // fifth places are beyond the list: nothing.
    QTest::newRow("points: second places break a tie, none beyond the list")
        << QStringLiteral("6,4,3,2") << 5
        << Results{r(1, 3, 10, 0, 60000, 1), r(1, 2, 9, 0, 60000, 2), r(1, 1, 8, 0, 60000, 3), r(1, 4, 7, 0, 60000, 4),
                   r(1, 5, 6, 0, 60000, 5), r(2, 4, 10, 0, 60000, 1), r(2, 3, 9, 0, 60000, 2), r(2, 1, 8, 0, 60000, 3),
                   r(2, 2, 7, 0, 60000, 4), r(2, 5, 6, 0, 60000, 5)}
        << QStringLiteral("3:1 19.000 120000 10p/1w 2(0) | 4:2 17.000 120000 8p/1w 2(0) | "
                          "2:3 16.000 120000 6p/0w 2(0) | 1:4 16.000 120000 6p/0w 2(0) | 5:5 12.000 120000 0p/0w 2(0)");
    // A disqualified winner scores nothing and holds no place: those behind
    // him move up (driver 2 wins the heat's 10 points).
    QTest::newRow("points: a disqualified winner, the others move up")
        << QStringLiteral("10,8,6,5,4,3") << 3
        << Results{r(1, 1, 12, 0, 60000, 1, true), r(1, 2, 11, 0, 60000, 2), r(1, 3, 10, 0, 60000, 3)}
        << QStringLiteral("2:1 11.000 60000 10p/1w 1(0) | 3:2 10.000 60000 8p/0w 1(0) | "
                          "1:3 0.000 0 0p/0w 1(1)");
    // What a hand-edited file may hold: negative laps and times count 0,
    // thousandths above 999 as 999, a second result for a heat and a driver
    // not in the field are left out.
    QTest::newRow("distance: bad values held in bounds")
        << QString() << 2
        << Results{r(1, 1, -3, 1500, -10, 1), r(1, 1, 50, 0, 1000, 1), r(1, 9, 99, 0, 1000, 1), r(1, 2, 1, -5, 700, 2)}
        << QStringLiteral("2:1 1.000 700 0p/0w 1(0) | 1:2 0.999 0 0p/1w 1(0)");
}

void TestEventStandings::standings_matchHandCalculation()
{
    QFETCH(QString, points);
    QFETCH(int, field);
    QFETCH(Results, results);
    QFETCH(QString, expected);
    EventScoring scoring = EventScoring::distance();
    if (!points.isEmpty()) {
        const std::optional<EventScoring> byPoints = EventScoring::byPoints(points);
        QVERIFY(byPoints.has_value());
        scoring = *byPoints;
    }
    QCOMPARE(text(eventStandings(drivers(field), results, scoring)), expected);
}

// Points 10,8,6: three drivers with a win, a second and a third each (in
// heat 3 the disqualified driver 4 is given place 1: the others move up).
// Their best heats decide: 12.300 laps for drivers 1 and 2, driver 2 in
// less time, then driver 3's 12.100.
void TestEventStandings::standings_bestHeatBreaksAFullPointsTie()
{
    const Results results{r(1, 1, 12, 300, 61000, 1), r(1, 2, 11, 0, 60000, 2), r(1, 3, 10, 0, 60000, 3), r(1, 4, 9, 0, 60000, 4),
                          r(2, 2, 12, 300, 60500, 1), r(2, 3, 11, 0, 60000, 2), r(2, 1, 10, 0, 60000, 3), r(2, 4, 9, 0, 60000, 4),
                          r(3, 4, 14, 0, 60000, 1, true), r(3, 3, 12, 100, 60000, 2), r(3, 1, 11, 0, 60000, 3),
                          r(3, 2, 10, 0, 60000, 4)};
    const QVector<EventStanding> lines = eventStandings(drivers(4), results, *EventScoring::byPoints(QStringLiteral("10,8,6")));
    QCOMPARE(text(lines), QStringLiteral("2:1 33.300 180500 24p/1w 3(0) | 1:2 33.300 181000 24p/1w 3(0) | "
                                         "3:3 33.100 180000 24p/1w 3(0) | 4:4 18.000 120000 0p/0w 3(1)"));
    QCOMPARE(lines.at(0).bestLaps, 12);
    QCOMPARE(lines.at(0).bestFraction, 300);
    QCOMPARE(lines.at(0).bestMs, qint64(60500));
    QCOMPARE(lines.at(0).placeCounts, (QVector<int>{1, 1, 1}));
}

void TestEventStandings::scoring_readsTheSeriesPointsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<int>>("points"); // empty: refused
    QTest::newRow("the usual list") << QStringLiteral("10,8,6,5,4,3") << QVector<int>{10, 8, 6, 5, 4, 3};
    QTest::newRow("spaces") << QStringLiteral(" 3, 2 ,1") << QVector<int>{3, 2, 1};
    QTest::newRow("a word") << QStringLiteral("10,eight,6") << QVector<int>{};
    QTest::newRow("below 0") << QStringLiteral("10,-8") << QVector<int>{};
    QTest::newRow("nothing") << QString() << QVector<int>{};
}

void TestEventStandings::scoring_readsTheSeriesPointsText()
{
    QFETCH(QString, text);
    QFETCH(QVector<int>, points);
    const std::optional<EventScoring> scoring = EventScoring::byPoints(text);
    QCOMPARE(scoring.has_value(), !points.isEmpty());
    if (scoring) {
        QCOMPARE(scoring->kind, EventScoring::Kind::Points);
        QCOMPARE(scoring->points, points);
    }
}

QTEST_GUILESS_MAIN(TestEventStandings)
#include "test_eventstandings.moc"
