// The heats of an event: every promise of a schedule checked over many seeds
// for fields from 7 to 64 drivers (every driver the same number of heats,
// lanes even, heat sizes within one, no back to back heat where the field
// allows and no more than it must otherwise); groups as ordered; bad plans
// refused; and the schedule planned again after a late driver or a
// withdrawal, the heats run untouched.
#include "event/heatplan.h"
#include "schedulecheck.h"

#include <QtTest>

using namespace zvt;
using namespace eventtest;

Q_DECLARE_METATYPE(zvt::HeatFormat)
Q_DECLARE_METATYPE(zvt::GroupOrder)

namespace {
constexpr int kSeeds = 50;

EventPlan makePlan(HeatFormat format, int lanes, int rounds, quint32 seed, GroupOrder order = GroupOrder::Random)
{
    EventPlan p;
    p.format = format;
    p.lanes = lanes;
    p.rounds = rounds;
    p.order = order;
    p.seed = seed;
    return p;
}

QString seatsText(const Heat &h)
{
    QStringList parts;
    for (const HeatSeat &s : h.seats)
        parts << QStringLiteral("%1@%2").arg(s.driverId).arg(s.lane);
    return parts.join(QLatin1Char(' '));
}

QString scheduleText(const QVector<Heat> &heats)
{
    QStringList lines;
    for (const Heat &h : heats)
        lines << QStringLiteral("%1/%2: %3").arg(h.number).arg(h.round).arg(seatsText(h));
    return lines.join(QLatin1Char('\n'));
}
}

class TestHeatPlan : public QObject {
    Q_OBJECT
private slots:
    void plan_keepsEveryPromise_data();
    void plan_keepsEveryPromise();
    void plan_sameSeedSameSchedule();
    void rotation_mixesTheField();
    void groups_followTheirOrder_data();
    void groups_followTheirOrder();
    void plan_refusesWhatItCannotTake_data();
    void plan_refusesWhatItCannotTake();
    void replan_keepsRunHeatsAndPromises_data();
    void replan_keepsRunHeatsAndPromises();
    void replan_refusesAFinal();
};

void TestHeatPlan::plan_keepsEveryPromise_data()
{
    QTest::addColumn<HeatFormat>("format");
    QTest::addColumn<int>("drivers");
    QTest::addColumn<int>("lanes");
    QTest::addColumn<int>("rounds"); // as planned; 0: the format's default
    QTest::addColumn<int>("heatsEach");
    QTest::addColumn<bool>("avoidable"); // back to back: the field allows none
    const HeatFormat rot = HeatFormat::Rotation;
    const HeatFormat grp = HeatFormat::Groups;
    // Heats of 6: avoidable from 12 drivers on.
    for (int n : {7, 12, 13, 24, 40, 64})
        QTest::addRow("rotation %d drivers, 6 lanes", n) << rot << n << 6 << 0 << 6 << (n >= 12);
    for (int n : {7, 13, 24})
        QTest::addRow("rotation %d drivers, 4 lanes", n) << rot << n << 4 << 0 << 4 << (n >= 8);
    // 7 drivers, 3 heats each: 4 heats, one of 6 and three of 5.
    for (int n : {7, 13, 40})
        QTest::addRow("rotation %d drivers, 3 of 6 lanes", n) << rot << n << 6 << 3 << 3 << (n >= 12);
    for (int n : {12, 64})
        QTest::addRow("rotation %d drivers, 2 of 4 lanes", n) << rot << n << 4 << 2 << 2 << true;
    // Heats of 5 and 6: where the larger ones go decides what must be
    // shared. 11 drivers: 10 heats, five of 6 kept apart.
    QTest::addRow("rotation 8 drivers, 5 of 6 lanes") << rot << 8 << 6 << 5 << 5 << false;
    QTest::addRow("rotation 11 drivers, 5 of 6 lanes") << rot << 11 << 6 << 5 << 5 << true;
    QTest::addRow("rotation 4 drivers, 6 lanes") << rot << 4 << 6 << 0 << 6 << false;
    QTest::addRow("rotation 2 drivers, 6 lanes") << rot << 2 << 6 << 0 << 6 << false;
    QTest::addRow("rotation 9 drivers, 1 lane") << rot << 9 << 1 << 0 << 1 << true;
    // Groups: two groups or more never race back to back.
    for (int n : {7, 12, 13, 24, 40, 64})
        QTest::addRow("groups %d drivers, 6 lanes, 3 rounds", n) << grp << n << 6 << 3 << 3 << true;
    for (int n : {13, 24})
        QTest::addRow("groups %d drivers, 4 lanes, 2 rounds", n) << grp << n << 4 << 2 << 2 << true;
    QTest::addRow("groups 13 drivers, 4 lanes, 9 rounds") << grp << 13 << 4 << 9 << 9 << true;
    QTest::addRow("groups 5 drivers, 6 lanes, 4 rounds") << grp << 5 << 6 << 4 << 4 << false;
    QTest::addRow("groups 24 drivers, one round") << grp << 24 << 6 << 0 << 1 << true;
}

void TestHeatPlan::plan_keepsEveryPromise()
{
    QFETCH(HeatFormat, format);
    QFETCH(int, drivers);
    QFETCH(int, lanes);
    QFETCH(int, rounds);
    QFETCH(int, heatsEach);
    QFETCH(bool, avoidable);
    const QVector<EventDriver> field = eventtest::field(drivers);
    const QSet<int> ids = idsOf(field);
    const int seats = drivers * heatsEach;
    // The fewest heats: a rotation's heats hold min(lanes, drivers); groups
    // are the fewest of at most `lanes`, one heat each per round.
    const int perHeat = std::min(lanes, drivers);
    const int fewest = format == HeatFormat::Rotation ? (seats + perHeat - 1) / perHeat
                                                      : (drivers + lanes - 1) / lanes * heatsEach;
    const int least = leastBackToBack(drivers, seats, fewest);
    QCOMPARE(least == 0, avoidable);
    for (quint32 seed = 1; seed <= kSeeds; ++seed) {
        QString error;
        const QVector<Heat> heats = planHeats(field, makePlan(format, lanes, rounds, seed), &error);
        const QString where = QStringLiteral("seed %1:\n%2").arg(seed).arg(scheduleText(heats));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(heats.size(), fewest);
        for (int h = 0; h < heats.size(); ++h) {
            QCOMPARE(heats.at(h).number, h + 1);
            QVERIFY(heats.at(h).final.isEmpty());
            QVERIFY(heats.at(h).round >= 1 && heats.at(h).round <= heatsEach);
            QVERIFY(h == 0 || heats.at(h).round >= heats.at(h - 1).round);
        }
        QString fault = seatFault(heats, ids, lanes);
        QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral(" at ") + where));
        fault = fairnessFault(heats, ids, lanes, heatsEach);
        QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral(" at ") + where));
        fault = sizeFault(heats);
        QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral(" at ") + where));
        QVERIFY2(backToBack(heats) == least,
                 qPrintable(QStringLiteral("%1 back to back, least %2, at %3").arg(backToBack(heats)).arg(least).arg(where)));
    }
}

void TestHeatPlan::plan_sameSeedSameSchedule()
{
    for (HeatFormat format : {HeatFormat::Rotation, HeatFormat::Groups}) {
        const EventPlan plan = makePlan(format, 6, 3, 4711);
        const QVector<Heat> first = planHeats(field(24), plan);
        QVERIFY(!first.isEmpty());
        QCOMPARE(scheduleText(planHeats(field(24), plan)), scheduleText(first));
        QVERIFY(scheduleText(planHeats(field(24), makePlan(format, 6, 3, 4712))) != scheduleText(first));
    }
}

// A rotation is no set of fixed groups: over its heats a driver meets far
// more of the field than the five others of one heat.
void TestHeatPlan::rotation_mixesTheField()
{
    const QVector<Heat> heats = planHeats(field(24), makePlan(HeatFormat::Rotation, 6, 0, 99));
    QHash<int, QSet<int>> met;
    for (const Heat &h : heats)
        for (const HeatSeat &a : h.seats)
            for (const HeatSeat &b : h.seats)
                if (a.driverId != b.driverId)
                    met[a.driverId].insert(b.driverId);
    int fewest = 24;
    for (const QSet<int> &m : met)
        fewest = std::min(fewest, int(m.size()));
    QVERIFY2(fewest >= 10, qPrintable(QStringLiteral("a driver met only %1 others").arg(fewest)));
}

void TestHeatPlan::groups_followTheirOrder_data()
{
    QTest::addColumn<GroupOrder>("order");
    QTest::addColumn<QVector<int>>("lastGroup"); // seeds or numbers of the last heat of a round
    // 14 drivers on 6 lanes: groups of 5, 5 and 4. Seeds 1..14 (driver i has
    // seed i, number 100 + i - 1), but the first two have no seeding.
    QTest::newRow("by seed: the best seeded last") << GroupOrder::BySeed << QVector<int>{3, 4, 5, 6};
    QTest::newRow("by number: the highest numbers last") << GroupOrder::ByNumber << QVector<int>{110, 111, 112, 113};
}

void TestHeatPlan::groups_followTheirOrder()
{
    QFETCH(GroupOrder, order);
    QFETCH(QVector<int>, lastGroup);
    QVector<EventDriver> drivers = field(14);
    drivers[0].seed = 0;
    drivers[1].seed = 0;
    std::reverse(drivers.begin(), drivers.end()); // the order given is not the order wanted
    const QVector<Heat> heats = planHeats(drivers, makePlan(HeatFormat::Groups, 6, 2, 5, order));
    QCOMPARE(heats.size(), 6);
    QHash<int, EventDriver> byId;
    for (const EventDriver &d : drivers)
        byId.insert(d.id, d);
    for (int round = 0; round < 2; ++round) {
        QVector<int> values;
        for (const HeatSeat &s : heats.at(round * 3 + 2).seats)
            values.append(order == GroupOrder::BySeed ? byId.value(s.driverId).seed : byId.value(s.driverId).number);
        std::sort(values.begin(), values.end());
        QCOMPARE(values, lastGroup);
        // The same groups every round.
        for (int g = 0; g < 3; ++g) {
            QSet<int> first;
            QSet<int> again;
            for (const HeatSeat &s : heats.at(g).seats)
                first.insert(s.driverId);
            for (const HeatSeat &s : heats.at(round * 3 + g).seats)
                again.insert(s.driverId);
            QCOMPARE(again, first);
        }
    }
    // The unseeded are the weakest: together in the first group.
    if (order == GroupOrder::BySeed) {
        QSet<int> first;
        for (const HeatSeat &s : heats.at(0).seats)
            first.insert(s.driverId);
        QVERIFY(first.contains(1) && first.contains(2));
    }
}

void TestHeatPlan::plan_refusesWhatItCannotTake_data()
{
    QTest::addColumn<QVector<EventDriver>>("drivers");
    QTest::addColumn<HeatFormat>("format");
    QTest::addColumn<int>("lanes");
    QTest::addColumn<int>("rounds");
    const HeatFormat rot = HeatFormat::Rotation;
    const HeatFormat grp = HeatFormat::Groups;
    QVector<EventDriver> twice = field(8);
    twice[5].id = 3;
    QVector<EventDriver> noId = field(8);
    noId[2].id = 0;
    QTest::newRow("one driver") << field(1) << rot << 6 << 0;
    QTest::newRow("65 drivers") << field(65) << grp << 6 << 1;
    QTest::newRow("an id twice") << twice << rot << 6 << 0;
    QTest::newRow("an id of 0") << noId << grp << 6 << 1;
    QTest::newRow("no lanes") << field(8) << rot << 0 << 0;
    QTest::newRow("seven lanes") << field(8) << grp << 7 << 1;
    QTest::newRow("rotation beyond its lanes") << field(8) << rot << 4 << 5;
    QTest::newRow("rounds below 0") << field(8) << rot << 6 << -1;
    QTest::newRow("21 rounds of groups") << field(8) << grp << 6 << 21;
    QTest::newRow("no such format") << field(8) << HeatFormat(7) << 6 << 1;
}

void TestHeatPlan::plan_refusesWhatItCannotTake()
{
    QFETCH(QVector<EventDriver>, drivers);
    QFETCH(HeatFormat, format);
    QFETCH(int, lanes);
    QFETCH(int, rounds);
    QString error;
    QVERIFY(planHeats(drivers, makePlan(format, lanes, rounds, 1), &error).isEmpty());
    QVERIFY(!error.isEmpty());
    error.clear();
    QVERIFY(replanHeats(planHeats(field(8), makePlan(HeatFormat::Rotation, 6, 0, 1)), drivers,
                        makePlan(format, lanes, rounds, 1), &error).isEmpty()
            || drivers.size() == 1); // one driver left is enough to plan again
    QVERIFY(!error.isEmpty() || drivers.size() == 1);
}

void TestHeatPlan::replan_keepsRunHeatsAndPromises_data()
{
    QTest::addColumn<HeatFormat>("format");
    QTest::addColumn<int>("drivers");
    QTest::addColumn<int>("lanes");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("heatsRun");
    QTest::addColumn<int>("change"); // 1: a late driver; -1: the first driver of the last heat run withdraws
    QTest::addColumn<bool>("noBackToBack"); // the field allows none
    const HeatFormat rot = HeatFormat::Rotation;
    const HeatFormat grp = HeatFormat::Groups;
    QTest::newRow("rotation 12, one late after 3 heats (6 of 10 heats left)") << rot << 12 << 6 << 0 << 3 << 1 << false;
    QTest::newRow("rotation 24, one late after 3 heats") << rot << 24 << 6 << 0 << 3 << 1 << true;
    QTest::newRow("rotation 40, one late after 3 heats") << rot << 40 << 6 << 0 << 3 << 1 << true;
    QTest::newRow("rotation 13, one withdraws after 3 heats") << rot << 13 << 6 << 0 << 3 << -1 << true;
    QTest::newRow("rotation 24, one withdraws after 3 heats") << rot << 24 << 6 << 0 << 3 << -1 << true;
    QTest::newRow("rotation 64, one withdraws after 20 heats") << rot << 64 << 6 << 0 << 20 << -1 << true;
    QTest::newRow("rotation 8, one late after 3 heats (back to back must be)") << rot << 8 << 6 << 0 << 3 << 1 << false;
    QTest::newRow("rotation 24 on 3 of 6 lanes, one late") << rot << 24 << 6 << 3 << 3 << 1 << true;
    QTest::newRow("rotation 13 on 4 lanes, one withdraws") << rot << 13 << 4 << 0 << 5 << -1 << true;
    QTest::newRow("groups 24, 3 rounds, one late after round 1") << grp << 24 << 6 << 3 << 4 << 1 << true;
    QTest::newRow("groups 13, 2 rounds, one withdraws after 3 heats") << grp << 13 << 6 << 2 << 3 << -1 << true;
    QTest::newRow("groups 13 on 4 lanes, 9 rounds, one late") << grp << 13 << 4 << 9 << 8 << 1 << true;
}

void TestHeatPlan::replan_keepsRunHeatsAndPromises()
{
    QFETCH(HeatFormat, format);
    QFETCH(int, drivers);
    QFETCH(int, lanes);
    QFETCH(int, rounds);
    QFETCH(int, heatsRun);
    QFETCH(int, change);
    QFETCH(bool, noBackToBack);
    const int heatsEach = rounds > 0 ? rounds : (format == HeatFormat::Rotation ? lanes : 1);
    for (quint32 seed = 1; seed <= 20; ++seed) {
        const EventPlan plan = makePlan(format, lanes, rounds, seed);
        QVector<EventDriver> field = eventtest::field(drivers);
        const QVector<Heat> planned = planHeats(field, plan);
        const QVector<Heat> run = planned.mid(0, heatsRun);
        int gone = 0;
        if (change > 0) {
            field.append({500, QStringLiteral("Late"), 0, 500});
        } else {
            gone = run.last().seats.first().driverId;
            field.erase(std::find_if(field.begin(), field.end(), [&](const EventDriver &d) { return d.id == gone; }));
        }
        QString error;
        const QVector<Heat> heats = replanHeats(run, field, plan, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString where = QStringLiteral("seed %1:\n%2").arg(seed).arg(scheduleText(heats));
        QVERIFY(heats.size() > heatsRun);
        QCOMPARE(scheduleText(heats.mid(0, heatsRun)), scheduleText(run));
        const QVector<Heat> rest = heats.mid(heatsRun);
        for (int h = 0; h < rest.size(); ++h) {
            QCOMPARE(rest.at(h).number, heatsRun + h + 1);
            QVERIFY(rest.at(h).round >= heats.at(heatsRun + h - 1).round);
        }
        // The field as it is now: everyone his heats, lanes even over all of them.
        QSet<int> ids = idsOf(field);
        QString fault = seatFault(rest, ids, lanes);
        QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral(" at ") + where));
        fault = fairnessFault(heats, ids, lanes, heatsEach);
        QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral(" at ") + where));
        fault = sizeFault(rest);
        QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral(" at ") + where));
        // As few heats to come as the busiest driver or lane needs (with a
        // heat on every lane for a driver, which lanes are left is settled).
        if (heatsEach == lanes) {
            const QHash<int, QVector<int>> driven = laneCounts(run, lanes);
            int fewest = 0;
            for (int lane = 0; lane < lanes; ++lane) {
                int waiting = 0;
                for (int id : ids)
                    waiting += driven.value(id, QVector<int>(lanes, 0)).at(lane) == 0 ? 1 : 0;
                fewest = std::max(fewest, waiting);
            }
            QCOMPARE(rest.size(), fewest);
        }
        // No more back to back heats than must be; none where the field allows.
        const int least = leastBackToBackAfter(run, rest);
        QVERIFY2(backToBack(heats, heatsRun) == least,
                 qPrintable(QStringLiteral("%1 back to back, least %2, at %3").arg(backToBack(heats, heatsRun)).arg(least).arg(where)));
        QCOMPARE(least == 0, noBackToBack);
        if (gone) {
            for (const Heat &h : rest)
                for (const HeatSeat &s : h.seats)
                    QVERIFY(s.driverId != gone);
        }
    }
}

void TestHeatPlan::replan_refusesAFinal()
{
    QVector<Heat> run = planHeats(field(12), makePlan(HeatFormat::Rotation, 6, 0, 1)).mid(0, 2);
    run[1].final = QStringLiteral("A");
    QString error;
    QVERIFY(replanHeats(run, field(12), makePlan(HeatFormat::Rotation, 6, 0, 1), &error).isEmpty());
    QVERIFY(error.contains(QStringLiteral("final")));
}

QTEST_GUILESS_MAIN(TestHeatPlan)
#include "test_heatplan.moc"
