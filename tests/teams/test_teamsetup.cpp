// The teams as a file and as kept: read back the same, and a bad file
// refused with its reason, nothing half read.
#include "teams/teamsetup.h"

#include <QJsonDocument>
#include <QtTest>

using namespace zvt;

namespace {
// Two good teams and a change, the text a case changes.
const char *const kGood = R"({"schema": "zvt-teams", "version": 1,
  "teams": [{"name": "Red", "row": 1, "drivers": ["Ann", "Bob"]},
            {"name": "Blue", "row": 4, "drivers": ["Cy", "Di", "Ed", "Flo"]}],
  "rules": {"leastStintMinutes": 2.5, "mostStintMinutes": 20},
  "changes": [{"raceMs": 90000, "row": 4, "driver": 3}]})";

// Replaces every occurrence of from in kGood, not just the first, and parses the result; text that
// no longer parses comes back as an empty object.
QJsonObject withReplaced(const QString &from, const QString &to)
{
    QString text = QString::fromLatin1(kGood);
    text.replace(from, to);
    return QJsonDocument::fromJson(text.toUtf8()).object();
}
}

class TestTeamSetup : public QObject {
    Q_OBJECT
private slots:
    // Reads kGood, checks what it holds, then writes it and reads it back, checking that the
    // second read gives the same JSON as the first.
    void goodFile_readAndWrittenBackTheSame()
    {
        TeamSetup setup;
        QVector<TeamChange> changes;
        QString why;
        QVERIFY2(teamsetup::fromJson(QJsonDocument::fromJson(kGood).object(), &setup, &changes, &why),
                 qPrintable(why));
        QCOMPARE(setup.teams.size(), 2);
        QCOMPARE(setup.teams.at(1).drivers, QStringList({"Cy", "Di", "Ed", "Flo"}));
        QCOMPARE(setup.teamOnRow(4)->name, QStringLiteral("Blue"));
        // Row 2 has no team, so teamOnRow gives nothing to dereference.
        QVERIFY(!setup.teamOnRow(2));
        // Stint minutes become milliseconds: 2.5 × 60000 = 150000, and 20 × 60000 = 1200000.
        QCOMPARE(setup.rules.leastMs, qint64(150000));
        QCOMPARE(setup.rules.mostMs, qint64(1200000));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).raceMs, qint64(90000));
        QCOMPARE(changes.at(0).driver, 3);

        TeamSetup again;
        QVector<TeamChange> changesAgain;
        QVERIFY(teamsetup::fromJson(teamsetup::toJson(setup, changes), &again, &changesAgain, &why));
        // Compares the JSON of the two reads rather than the structures, so every field that
        // toJson writes must survive the round trip.
        QCOMPARE(teamsetup::toJson(again, changesAgain), teamsetup::toJson(setup, changes));
        QCOMPARE(again.rules.leastMs, setup.rules.leastMs);
        // Without rules or changes: none.
        QVERIFY(teamsetup::fromJson(withReplaced(R"("rules": {"leastStintMinutes": 2.5, "mostStintMinutes": 20},)", ""),
                                    &again, nullptr, &why));
        // With "rules" removed, both limits read as 0; this call also passes nullptr for the
        // changes out-parameter.
        QCOMPARE(again.rules.leastMs, qint64(0));
        QCOMPARE(again.rules.mostMs, qint64(0));
    }

    // Each row names text to find in kGood, what to put in its place, and the exact reason
    // fromJson must give.
    void badFile_refusedWithItsReason_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("reason");
        QTest::newRow("another schema") << "zvt-teams" << "zvt-event" << "the schema is not zvt-teams";
        QTest::newRow("a newer version") << R"("version": 1)" << R"("version": 2)" << "version 2 of zvt-teams is not known";
        // Adding "x": [ keeps the opened list's brackets balanced, so the text still parses and
        // only "teams" is wrong.
        QTest::newRow("teams not a list") << R"("teams": [)" << R"("teams": 3, "x": [)" << "\"teams\" is no list";
        QTest::newRow("no team") << R"("teams": [)" << R"("teams": [], "x": [)" << "no team";
        QTest::newRow("a team without a name") << R"("name": "Red", )" << "" << "team 1 has no \"name\"";
        QTest::newRow("an empty name") << R"("name": "Red")" << R"("name": "  ")" << "team 1 has no name";
        QTest::newRow("a tab in a name") << R"("name": "Red")" << R"("name": "R\ted")" << "team 1's name has a tab or a line break";
        QTest::newRow("row 0") << R"("row": 1)" << R"("row": 0)" << "team 1's \"row\" is not a board row 1..6";
        QTest::newRow("row 7") << R"("row": 4)" << R"("row": 7)" << "team 2's \"row\" is not a board row 1..6";
        QTest::newRow("row not whole") << R"("row": 1)" << R"("row": 1.5)" << "team 1's \"row\" is not a board row 1..6";
        // Both "row": 4 texts, Blue's and the change's, become row 1; Blue is refused before the
        // change is looked at.
        QTest::newRow("row twice") << R"("row": 4)" << R"("row": 1)" << "Blue: row 1 has a team already";
        // A team needs 2 to 4 drivers; the reason states the count found.
        QTest::newRow("one driver") << R"(["Ann", "Bob"])" << R"(["Ann"])" << "Red has 1 drivers, not 2 to 4";
        QTest::newRow("five drivers") << R"("Flo"])" << R"("Flo", "Gil"])" << "Blue has 5 drivers, not 2 to 4";
        QTest::newRow("a driver not a name") << R"("Bob")" << "7" << "team 1's drivers are not all names";
        QTest::newRow("a driver without a name") << R"("Bob")" << R"("")" << "Red's driver 2 has no name";
        QTest::newRow("rules not an object") << R"({"leastStintMinutes": 2.5, "mostStintMinutes": 20})" << "5"
                                             << "\"rules\" is no object";
        QTest::newRow("least below 0") << "2.5" << "-1" << "rules.leastStintMinutes is no number of minutes of 0 or more";
        QTest::newRow("most a text") << "20}" << R"("20"})" << "rules.mostStintMinutes is no number of minutes of 0 or more";
        QTest::newRow("least above most") << "2.5" << "25" << "the least stint is longer than the most";
        QTest::newRow("changes not a list") << R"("changes": [)" << R"("changes": 1, "x": [)" << "\"changes\" is no list";
        QTest::newRow("a change without a time") << R"("raceMs": 90000, )" << ""
                                                 << "change 1 needs whole numbers \"raceMs\", \"row\" and \"driver\"";
        // "90000" occurs only as the change's time, so only raceMs becomes -5.
        QTest::newRow("a change before the start") << "90000" << "-5" << "change 1: a change at race time -5 ms, before the start";
        QTest::newRow("a change on a row without a team") << R"("row": 4, "driver")" << R"("row": 2, "driver")"
                                                          << "change 1: no team drives row 2";
        // Driver numbers count from 0, so Blue's four drivers are 0 to 3, and driver 4 is refused.
        QTest::newRow("a change to no such driver") << R"("driver": 3)" << R"("driver": 4)"
                                                    << "change 1: Blue has no driver 4 (0 to 3)";
    }
    void badFile_refusedWithItsReason()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, reason);
        // A from missing from kGood would leave the good file unchanged, and the case would test
        // nothing.
        QVERIFY2(QString::fromLatin1(kGood).contains(from), "the case changes nothing");
        const QJsonObject json = withReplaced(from, to);
        // An empty object means the replaced text is no longer JSON.
        QVERIFY2(!json.isEmpty(), "the case's text is no JSON");
        TeamSetup setup;
        // Setup and changes start filled so that a refused read which wrote any part of its result
        // shows up in the checks below.
        setup.teams = {{QStringLiteral("Kept"), 2, {QStringLiteral("A"), QStringLiteral("B")}}};
        QVector<TeamChange> changes{{1, 2, 1}};
        QString why;
        // A refusal returns false and puts the reason in why.
        QVERIFY(!teamsetup::fromJson(json, &setup, &changes, &why));
        QCOMPARE(why, reason);
        // Nothing half read.
        QCOMPARE(setup.teams.size(), 1);
        QCOMPARE(setup.teams.at(0).name, QStringLiteral("Kept"));
        QCOMPARE(changes.size(), 1);
    }
};

// Runs the slots as a test program without a GUI application.
QTEST_GUILESS_MAIN(TestTeamSetup)
#include "test_teamsetup.moc"
