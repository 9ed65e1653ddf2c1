/*
 * Tests the JSON event-plan reader. eventplanfile::parse takes UTF-8 bytes and returns a result
 * that is tested for truth and read through "->"; when it refuses a plan, it fills an optional
 * reason string. eventplanfile::read does the same for a file path. The cases check that every key
 * is read as written and that left-out keys take their defaults. They also check that minutes and
 * points each accept two spellings, that each malformed plan is refused with a reason naming the
 * offending key or driver, and that file errors start with the path.
 */
#include "eventday/eventplanfile.h"
#include "race/racesettings.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zvt;

class TestEventPlanFile : public QObject {
    Q_OBJECT
private slots:
    // Every key given, none at its default.
    void everyKey_readAsWritten()
    {
        QString why;
        // The name is padded with spaces to check that it is trimmed. The seed of 4000000000 lies
        // above the signed 32-bit maximum but within the unsigned range, so it tests that the seed
        // is held unsigned.
        const auto f = eventplanfile::parse(R"({
            "name": " Winter cup ",
            "drivers": [{"name": "Anna", "car": "Red 7", "number": 7, "seeding": 2},
                        {"name": "Ben"}, {"name": "Cleo", "seeding": 1}],
            "format": "groups", "lanes": 4, "rounds": 2, "order": "seeding",
            "scoring": "points", "points": [10, 8, 6],
            "finals": {"count": 3, "promote": false},
            "heat": {"minutes": "2,5", "laps": 12},
            "seed": 4000000000})",
                                            &why);
        QVERIFY2(f, qPrintable(why));
        QCOMPARE(f->name, QStringLiteral("Winter cup"));
        QCOMPARE(f->entrants.size(), 3);
        const EventEntrant &anna = f->entrants.at(0);
        // The JSON gives no ids. Entrants are numbered by their place in "drivers", starting at 1:
        // Anna is 1 and Ben is 2.
        QCOMPARE(anna.id, 1);
        QCOMPARE(anna.name, QStringLiteral("Anna"));
        QCOMPARE(anna.car, QStringLiteral("Red 7"));
        QCOMPARE(anna.number, 7);
        QCOMPARE(anna.seeding, 2);
        QCOMPARE(f->entrants.at(1).id, 2);
        // Ben gives no car, so his car stays an empty string rather than failing the parse.
        QCOMPARE(f->entrants.at(1).car, QString());
        QCOMPARE(f->entrants.at(2).seeding, 1);
        QCOMPARE(f->plan.format, HeatFormat::Groups);
        QCOMPARE(f->plan.lanes, 4);
        QCOMPARE(f->plan.rounds, 2);
        QCOMPARE(f->plan.order, GroupOrder::BySeed);
        QCOMPARE(f->plan.seed, 4000000000u);
        QCOMPARE(f->scoring.kind, EventScoring::Kind::Points);
        QCOMPARE(f->scoring.points, (QVector<int>{10, 8, 6}));
        QCOMPARE(f->finals.count, 3);
        QCOMPARE(f->finals.promote, false);
        // Minutes are kept as the text given, decimal comma included. The number 12 for laps is
        // also stored as the text "12".
        QCOMPARE(f->length.minutes, QStringLiteral("2,5"));
        QCOMPARE(f->length.laps, QStringLiteral("12"));
        // With 12 laps set, overTime() is false. The defaults case, which has no laps, expects it
        // true.
        QVERIFY(!f->length.overTime());
    }

    // Only a name and drivers: the defaults, as the usage text gives them.
    void nameAndDrivers_defaults()
    {
        // No reason pointer is passed here, so the reason argument must be optional.
        const auto f = eventplanfile::parse(R"({"name": "Night", "drivers": [{"name": "A"}, {"name": "B"}]})");
        QVERIFY(f);
        QCOMPARE(f->plan.format, HeatFormat::Rotation);
        QCOMPARE(f->plan.lanes, 6);
        QCOMPARE(f->plan.rounds, 0);
        QCOMPARE(f->plan.order, GroupOrder::Random);
        QCOMPARE(f->plan.seed, 0u);
        QCOMPARE(f->scoring.kind, EventScoring::Kind::Distance);
        QCOMPARE(f->finals.count, 0);
        QCOMPARE(f->finals.promote, true);
        QCOMPARE(f->length.minutes, QStringLiteral("5"));
        QVERIFY(f->length.overTime());
    }

    // Minutes as a number or as the race setup's box takes them; points as text.
    void minutesAndPoints_eitherWay_data()
    {
        QTest::addColumn<QString>("heat");
        QTest::addColumn<QString>("points");
        QTest::addColumn<qint64>("raceMs");
        // Worked values: 0.5 minutes gives 30000 ms, "1,25" gives 75 s or 75000 ms, and 3 gives
        // 180000 ms. The points string, with or without stray spaces, must give the same list as
        // the JSON array.
        QTest::newRow("number") << R"({"minutes": 0.5})" << R"("10,8,6,5")" << qint64(30000);
        QTest::newRow("decimal comma") << R"({"minutes": "1,25"})" << R"([10, 8, 6, 5])" << qint64(75000);
        QTest::newRow("whole number") << R"({"minutes": 3, "laps": 0})" << R"(" 10, 8,6 ,5")" << qint64(180000);
    }
    void minutesAndPoints_eitherWay()
    {
        QFETCH(QString, heat);
        QFETCH(QString, points);
        QFETCH(qint64, raceMs);
        QString why;
        // arg(points, heat) fills %1 with the points and %2 with the heat, so the column order
        // matters.
        const auto f = eventplanfile::parse(QStringLiteral(R"({"name": "N", "drivers": [{"name": "A"}],
            "scoring": "points", "points": %1, "heat": %2})")
                                                .arg(points, heat)
                                                .toUtf8(),
                                            &why);
        QVERIFY2(f, qPrintable(why));
        qint64 ms = 0;
        // raceMsOfBox reads the stored minutes text the way the race setup's box does. This ties
        // the file format to that box.
        QVERIFY(raceMsOfBox(f->length.minutes, &ms));
        QCOMPARE(ms, raceMs);
        QCOMPARE(f->scoring.points, (QVector<int>{10, 8, 6, 5}));
    }

    // Each refusal names what is wrong.
    void badPlan_refusedNamingTheFault_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("named");
        const QString drivers = QStringLiteral(R"("drivers": [{"name": "A"}, {"name": "B"}])");
        // Builds an otherwise valid plan with two drivers and appends the extra keys. When nothing
        // is added it adds no comma, so the JSON stays well formed.
        auto plan = [&drivers](const QString &more) {
            return QStringLiteral(R"({"name": "N", %1%2})").arg(drivers, more.isEmpty() ? QString() : ", " + more);
        };
        // Cut-off JSON must be refused with a reason mentioning JSON, before any key is checked.
        QTest::newRow("no JSON") << "{\"name\": " << "JSON";
        QTest::newRow("a list") << "[1, 2]" << "object";
        QTest::newRow("no name") << QStringLiteral("{%1}").arg(drivers) << "\"name\"";
        QTest::newRow("empty name") << QStringLiteral(R"({"name": "  ", %1})").arg(drivers) << "\"name\"";
        QTest::newRow("name a number") << QStringLiteral(R"({"name": 5, %1})").arg(drivers) << "\"name\"";
        QTest::newRow("no drivers") << R"({"name": "N"})" << "\"drivers\"";
        QTest::newRow("drivers empty") << R"({"name": "N", "drivers": []})" << "\"drivers\"";
        QTest::newRow("driver no object") << R"({"name": "N", "drivers": ["A"]})" << "driver 1";
        QTest::newRow("driver without name") << R"({"name": "N", "drivers": [{"name": "A"}, {"car": "X"}]})"
                                             << "driver 2: \"name\"";
        // "Anna" and "anna" count as the same driver, so names are compared without regard to
        // case.
        QTest::newRow("driver twice") << R"({"name": "N", "drivers": [{"name": "Anna"}, {"name": "anna"}]})"
                                      << "twice";
        // Unknown keys are refused rather than ignored, and the reason quotes the misspelt key.
        // The same holds at the top level, in "finals" and in "heat".
        QTest::newRow("driver key unknown") << R"({"name": "N", "drivers": [{"name": "A", "nmae": "B"}]})"
                                            << "\"nmae\"";
        QTest::newRow("driver number negative") << R"({"name": "N", "drivers": [{"name": "A", "number": -1}]})"
                                                << "\"number\"";
        QTest::newRow("key unknown") << plan(R"("lane": 4)") << "\"lane\"";
        QTest::newRow("format") << plan(R"("format": "ladder")") << "\"format\"";
        // Lanes must be a whole JSON number. 4 and the default 6 are accepted, while 7, 0, 2.5 and
        // the text "4" are refused.
        QTest::newRow("lanes 7") << plan(R"("lanes": 7)") << "\"lanes\"";
        QTest::newRow("lanes 0") << plan(R"("lanes": 0)") << "\"lanes\"";
        QTest::newRow("lanes a fraction") << plan(R"("lanes": 2.5)") << "\"lanes\"";
        QTest::newRow("lanes text") << plan(R"("lanes": "4")") << "\"lanes\"";
        QTest::newRow("rounds negative") << plan(R"("rounds": -1)") << "\"rounds\"";
        QTest::newRow("order") << plan(R"("order": "age")") << "\"order\"";
        QTest::newRow("scoring") << plan(R"("scoring": "time")") << "\"scoring\"";
        QTest::newRow("points missing") << plan(R"("scoring": "points")") << "\"points\"";
        QTest::newRow("points negative") << plan(R"("scoring": "points", "points": [10, -2])") << "\"points\"";
        QTest::newRow("points not numbers") << plan(R"("scoring": "points", "points": ["ten"])") << "\"points\"";
        // A points list is refused unless "scoring" is "points".
        QTest::newRow("points without scoring") << plan(R"("points": [3, 2, 1])") << "\"points\"";
        QTest::newRow("finals a number") << plan(R"("finals": 2)") << "\"finals\"";
        // A finals count of 3 is accepted and 4 is refused.
        QTest::newRow("finals 4") << plan(R"("finals": {"count": 4})") << "\"count\"";
        QTest::newRow("promote text") << plan(R"("finals": {"count": 1, "promote": "yes"})") << "\"promote\"";
        QTest::newRow("finals key unknown") << plan(R"("finals": {"cont": 1})") << "\"cont\"";
        QTest::newRow("minutes 0") << plan(R"("heat": {"minutes": 0})") << "\"minutes\"";
        QTest::newRow("minutes text") << plan(R"("heat": {"minutes": "soon"})") << "\"minutes\"";
        QTest::newRow("laps negative") << plan(R"("heat": {"laps": -3})") << "\"laps\"";
        QTest::newRow("heat key unknown") << plan(R"("heat": {"seconds": 30})") << "\"seconds\"";
        QTest::newRow("seed negative") << plan(R"("seed": -1)") << "\"seed\"";
        // 4294967296 is 2^32, one past the largest unsigned 32-bit value.
        QTest::newRow("seed too large") << plan(R"("seed": 4294967296)") << "\"seed\"";
    }
    void badPlan_refusedNamingTheFault()
    {
        QFETCH(QString, json);
        QFETCH(QString, named);
        QString why;
        QVERIFY(!eventplanfile::parse(json.toUtf8(), &why));
        // Only containment is checked, so a reason may say more as long as it names the fault.
        QVERIFY2(why.contains(named), qPrintable(why));
    }

    void file_readOrRefusedWithItsPath()
    {
        // The directory starts empty, so the first read fails for a missing file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plan.json"));
        QString why;
        QVERIFY(!eventplanfile::read(path, &why));
        QVERIFY2(why.startsWith(path), qPrintable(why));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file now exists and is valid JSON, but it has 9 lanes. The refusal must still start
        // with the path and name "lanes".
        file.write(R"({"name": "N", "drivers": [{"name": "A"}, {"name": "B"}], "lanes": 9})");
        file.close();
        QVERIFY(!eventplanfile::read(path, &why));
        QVERIFY2(why.startsWith(path) && why.contains(QStringLiteral("\"lanes\"")), qPrintable(why));
    }
};

// The tests need an event loop but no widgets, so they run without a GUI.
QTEST_GUILESS_MAIN(TestEventPlanFile)
#include "test_eventplanfile.moc"
