// The race director's decisions on a race of two cars, against standings
// worked out by hand.
#include "racefixture.h"
#include "race/carcorrection.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zvt;

namespace {
// "strike 1 3": row 1's lap 3; "add 2 3 [ms]"; "time 1 10000"; "laps 1 2";
// "sg 1 10000 2" (stop for 10 s within 2 laps); "warn 1"; "dsq 1";
// "reinstate 1"; "undo 2" (decision 2).
Decision parse(const QString &text)
{
    // Fields are split on single spaces, so "add 2 3" gives three fields. Any field past the end
    // reads as 0, which is how a missing typed time, lap or count comes out as 0.
    const QStringList f = text.split(QLatin1Char(' '));
    // QStringList::value returns an empty string for an index out of range, and toLongLong of
    // that, or of a non-numeric word, is 0. For "warn 1", for example, num(2) and num(3) are both
    // 0.
    auto num = [&f](int i) { return f.value(i).toLongLong(); };
    Decision d;
    // Every kind takes its row from the second field; only "undo" overrides it below.
    d.row = int(num(1));
    // Splitting even an empty text yields one element, so the first field always exists.
    const QString k = f.at(0);
    if (k == QLatin1String("strike")) {
        d.kind = Decision::Kind::StrikeLap;
        d.lap = int(num(2));
    } else if (k == QLatin1String("add")) {
        d.kind = Decision::Kind::AddLap;
        d.lap = int(num(2));
        d.ms = num(3);
    } else if (k == QLatin1String("time")) {
        d.kind = Decision::Kind::TimePenalty;
        d.ms = num(2);
    } else if (k == QLatin1String("laps")) {
        d.kind = Decision::Kind::LapPenalty;
        d.laps = int(num(2));
    } else if (k == QLatin1String("sg")) {
        d.kind = Decision::Kind::StopAndGo;
        d.ms = num(2);
        d.laps = int(num(3));
    } else if (k == QLatin1String("warn")) {
        d.kind = Decision::Kind::Warning;
    } else if (k == QLatin1String("dsq")) {
        d.kind = Decision::Kind::Disqualify;
    } else if (k == QLatin1String("reinstate")) {
        d.kind = Decision::Kind::Reinstate;
    } else if (k == QLatin1String("undo")) {
        d.kind = Decision::Kind::Undo;
        // For undo the second field is the number of the decision to revert, not a row, so row is
        // cleared and the number moves to undoes.
        d.row = 0;
        d.undoes = int(num(1));
    }
    // An unrecognised keyword leaves kind at Decision's default, with only row set.
    return d;
}

// Anna (row 1): 4,000 4,100 0,300 (a phantom) 3,800 4,000 = 16,200 in 5.
// Ben (row 2): 4,200 4,200 8,400 (a missed crossing) 4,200 = 21,000 in 4.
void driveTheRace(zvttest::EngineFixture &f)
{
    // Both cars' first crossing at 1,000 starts their timing: the totals in the comment above
    // leave it out.
    f.start();
    f.cross(1, QStringLiteral("1,000"));
    f.cross(2, QStringLiteral("1,000"));
    const QStringList anna{"4,000", "4,100", "0,300", "3,800", "4,000"};
    const QStringList ben{"4,200", "4,200", "8,400", "4,200"};
    for (int i = 0; i < 5; ++i) {
        // The fixture clock moves 4 s per round whatever lap time is passed. The lap times
        // themselves come only from the strings, so Ben's 8,400 arrives on the same 4 s beat.
        f.clock.advance(4000);
        f.cross(1, anna.at(i));
        // Ben has four laps to Anna's five, so in the last round only Anna crosses.
        if (i < ben.size())
            f.cross(2, ben.at(i));
    }
}

// Formats one standing the way the data rows expect it: driver, laps, total ms, best ms (-1 when
// bestLap is 0 or less) and mark.
QString line(const StandingLine &s)
{
    // trimmed() drops the trailing space left by an empty mark, so "Anna 5 16200 300 " compares as
    // "Anna 5 16200 300".
    return QStringLiteral("%1 %2 %3 %4 %5").arg(s.driver).arg(s.laps).arg(s.totalMs).arg(s.bestLap > 0 ? s.bestMs : -1).arg(s.mark).trimmed();
}
}

// Each test builds its race on a fresh EngineFixture, usually through driveTheRace. It then checks
// the engine's standings, the board rows and the signals on its events object.
class TestRaceDirection : public QObject {
    Q_OBJECT
private slots:
    void decisions_giveTheHandWorkedStandings_data();
    void decisions_giveTheHandWorkedStandings();
    void lapsAfterADecision_areCorrectedToo();
    void stopAndGo_servedByAStopOrTimeAddedAtTheEnd();
    void badDecisions_refusedAndNothingChanges_data();
    void badDecisions_refusedAndNothingChanges();
    void decisionsOnTheEventStream_inOrderWithIds();
    void resume_bringsTheDecisionsBack();
    void knockout_aDisqualifiedCarNoLongerKeepsTheRaceGoing();
    void suspiciousLaps_flaggedThenAcceptedDismissedOrDecidedByRule_data();
    void suspiciousLaps_flaggedThenAcceptedDismissedOrDecidedByRule();
    void jumpStart_penalisedByRuleWithinTheReactionTime_data();
    void jumpStart_penalisedByRuleWithinTheReactionTime();
    void jumpStart_aCrossingBeforeTheLightsWentOutPenalisedOnce();
};

// Each row applies its decisions in order to the race from driveTheRace. Undo numbers refer to
// decision ids, which start at 1 and count every decision, undos included.
void TestRaceDirection::decisions_giveTheHandWorkedStandings_data()
{
    QTest::addColumn<QStringList>("decisions");
    QTest::addColumn<QStringList>("expected"); // "driver laps totalMs bestMs mark", best place first
    const QStringList none{"Anna 5 16200 300", "Ben 4 21000 4200"};
    QTest::newRow("none") << QStringList{} << none;
    // The phantom's time joins lap 4: 4,000 4,100 4,100 4,000.
    QTest::newRow("strike a phantom") << QStringList{"strike 1 3"} << QStringList{"Anna 4 16200 4000", "Ben 4 21000 4200"};
    // Lap 3 split at Ben's usual 4,200: five laps, same total; the split lap is no best.
    QTest::newRow("add a missed lap") << QStringList{"add 2 3"} << QStringList{"Anna 5 16200 300", "Ben 5 21000 4200"};
    // Anna drops to 4 laps while Ben gains a fifth, so Ben leads despite his larger total. His
    // 8,400 splits into 3,000 and 5,400; neither part is a best, so his best stays 4,200.
    QTest::newRow("add at a typed time") << QStringList{"strike 1 3", "add 2 3 3000"}
                                         << QStringList{"Ben 5 21000 4200", "Anna 4 16200 4000"};
    // 16,200 + 10,000 = 26,200; Anna still leads on laps.
    QTest::newRow("time penalty") << QStringList{"time 1 10000"} << QStringList{"Anna 5 26200 300 +10 s", "Ben 4 21000 4200"};
    // On equal laps Anna's 16,200 + 5,500 = 21,700 exceeds Ben's 21,000, so she falls to second.
    // The mark uses a decimal comma.
    QTest::newRow("time penalty decides on equal laps")
        << QStringList{"strike 1 3", "time 1 5500"} << QStringList{"Ben 4 21000 4200", "Anna 4 21700 4000 +5,5 s"};
    // One lap off leaves Anna level with Ben on 4. Her lower total keeps her first, and the total
    // itself is unchanged.
    QTest::newRow("lap penalty") << QStringList{"laps 1 1"} << QStringList{"Anna 4 16200 300 -1 L", "Ben 4 21000 4200"};
    QTest::newRow("two laps off") << QStringList{"laps 1 2"} << QStringList{"Ben 4 21000 4200", "Anna 3 16200 300 -2 L"};
    // Warnings accumulate: two give W2 and change nothing else.
    QTest::newRow("warning") << QStringList{"warn 1", "warn 1"} << QStringList{"Anna 5 16200 300 W2", "Ben 4 21000 4200"};
    // A disqualified car ranks last even with more laps.
    QTest::newRow("disqualified") << QStringList{"dsq 1"} << QStringList{"Ben 4 21000 4200", "Anna 5 16200 300 DSQ"};
    QTest::newRow("reinstated") << QStringList{"dsq 1", "reinstate 1"} << none;
    QTest::newRow("undo a strike") << QStringList{"strike 1 3", "undo 1"} << none;
    // Decision 2 is the first undo, so reverting it puts the strike back in force.
    QTest::newRow("undo the undo") << QStringList{"strike 1 3", "undo 1", "undo 2"}
                                   << QStringList{"Anna 4 16200 4000", "Ben 4 21000 4200"};
    // Only the lap penalty, decision 2, is reverted; the time penalty stays.
    QTest::newRow("undo one of two") << QStringList{"time 1 10000", "laps 1 2", "undo 2"}
                                     << QStringList{"Anna 5 26200 300 +10 s", "Ben 4 21000 4200"};
    QTest::newRow("undo a disqualification") << QStringList{"dsq 2", "undo 1"} << none;
}

void TestRaceDirection::decisions_giveTheHandWorkedStandings()
{
    QFETCH(QStringList, decisions);
    QFETCH(QStringList, expected);
    zvttest::EngineFixture f;
    driveTheRace(f);
    for (const QString &d : decisions) {
        QString error;
        // The error text is put into the failure message so a refused decision shows why.
        QVERIFY2(f.engine.decide(parse(d), &error), qPrintable(d + QStringLiteral(": ") + error));
    }
    QStringList got;
    for (const StandingLine &s : f.engine.standings())
        got << line(s);
    QCOMPARE(got, expected);
    // The board shows the same: places, laps, total and mark.
    for (const StandingLine &s : f.engine.standings()) {
        // The board row shows the place as text and mirrors laps, total and mark of the same
        // standing.
        QCOMPARE(f.row(s.row).pos, QString::number(s.place));
        QCOMPARE(f.row(s.row).laps, s.laps);
        QCOMPARE(f.row(s.row).totalMs, s.totalMs);
        QCOMPARE(f.row(s.row).penaltyMark, s.mark);
    }
    // The lap counter counts the leader's laps as corrected.
    int leader = 0;
    for (const StandingLine &s : f.engine.standings())
        if (!s.disqualified)
            leader = qMax(leader, s.laps);
    // The counter counts down from 50: 45 with no decisions, and 46 after striking Anna's phantom.
    QCOMPARE(f.engine.state().aktlapValue, 50 - leader);
}

// Checks that laps counted after a decision are corrected the same way as the ones before it.
void TestRaceDirection::lapsAfterADecision_areCorrectedToo()
{
    zvttest::EngineFixture f;
    driveTheRace(f);
    QVERIFY(f.engine.decide(parse(QStringLiteral("strike 1 5"))));
    QCOMPARE(f.row(1).laps, 4);
    // Striking Anna's fifth lap, a 4,000, takes 16,200 down to 12,200.
    QCOMPARE(f.row(1).totalMs, 12200);
    // The struck crossing's time joins the next lap: 4,000 + 4,100.
    f.clock.advance(4000);
    f.cross(1, QStringLiteral("4,100"));
    QCOMPARE(f.row(1).laps, 5);
    // The struck 4,000 joins the new 4,100: 8,100 for that lap, and 12,200 + 8,100 = 20,300.
    QCOMPARE(f.row(1).totalMs, 20300);
    QCOMPARE(f.row(1).lastMs, 8100);
    // Lap times are shown zero-padded to four integer digits.
    QCOMPARE(f.row(1).legende, (QStringList{"0004,000", "0004,100", "0000,300", "0003,800", "0008,100"}));
    // The CU's own record keeps all six laps; corrections only change what is shown.
    QCOMPARE(f.engine.countedLaps(1).size(), 6); // what the CU counted stays
    // A lap added on top of it and counted on: six laps.
    QVERIFY(f.engine.decide(parse(QStringLiteral("add 1 6 4000")))); // lap 6 as shown: 8,100 from lap 4
    QCOMPARE(f.row(1).laps, 6);
    QCOMPARE(f.row(1).lastMs, 4100);
    QCOMPARE(f.row(1).totalMs, 20300);
    // Split parts are guessed times and are marked with an asterisk.
    QCOMPARE(f.row(1).legende.mid(4), (QStringList{"0004,000*", "0004,100*"})); // the split lap's parts are guesses
}

// Each of the first two runs makes one crossing within the two laps the penalty allows, then the
// second and last. Only the run with 14,500, at least the usual 4,000 plus the 10 s, clears the
// penalty. At 13,900 it becomes "+10 s".
void TestRaceDirection::stopAndGo_servedByAStopOrTimeAddedAtTheEnd()
{
    // Anna's usual lap is 4,000 (median of her counted laps).
    for (const bool stops : {true, false}) {
        zvttest::EngineFixture f;
        driveTheRace(f);
        QVERIFY(f.engine.decide(parse(QStringLiteral("sg 1 10000 2"))));
        QCOMPARE(f.row(1).penaltyMark, QStringLiteral("S&G"));
        f.clock.advance(5000);
        f.cross(1, QStringLiteral("4,000"));
        f.clock.advance(15000);
        f.cross(1, stops ? QStringLiteral("14,500") : QStringLiteral("13,900")); // a stop of 10 s, or not quite
        QCOMPARE(f.row(1).penaltyMark, stops ? QString() : QStringLiteral("+10 s"));
        f.engine.closeDecisions();
        // Served: 16,200 + 4,000 + 14,500 = 34,700. Not served: 16,200 + 4,000 + 13,900 + 10,000 =
        // 44,100.
        QCOMPARE(f.row(1).totalMs, 16200 + 4000 + (stops ? 14500 : 13900) + (stops ? 0 : 10000));
    }
    // The race ends before the laps it had: the time is added then.
    zvttest::EngineFixture f;
    driveTheRace(f);
    // Ben gets three laps to serve the penalty but drives none. His total stays 21,000 until
    // closeDecisions adds the 10 s.
    QVERIFY(f.engine.decide(parse(QStringLiteral("sg 2 10000 3"))));
    QCOMPARE(f.row(2).totalMs, 21000);
    f.engine.closeDecisions();
    QCOMPARE(f.row(2).totalMs, 31000);
    QCOMPARE(f.engine.standings().last().mark, QStringLiteral("+10 s"));
}

// Cleo is entered in row 3 with no laps and row 4 is empty. The split time 4,100 equals lap 2's
// own length, so it does not fall inside the lap. Decision 5 does not exist.
void TestRaceDirection::badDecisions_refusedAndNothingChanges_data()
{
    QTest::addColumn<QString>("decision");
    QTest::newRow("no such lap") << "strike 1 9";
    QTest::newRow("lap 0 of a car without laps") << "strike 3 0";
    QTest::newRow("an empty row") << "dsq 4";
    QTest::newRow("row out of range") << "warn 7";
    QTest::newRow("split after the lap") << "add 1 2 4100";
    QTest::newRow("no time") << "time 1 0";
    QTest::newRow("undo of nothing") << "undo 5";
}

// Each refusal must give an error text and leave the engine untouched: no decided signal, no
// recorded decision, and Anna still on 5 laps.
void TestRaceDirection::badDecisions_refusedAndNothingChanges()
{
    QFETCH(QString, decision);
    zvttest::EngineFixture f({"Anna\tRed\t1\t", "Ben\tBlue\t2\t", "Cleo\tGreen\t3\t"});
    driveTheRace(f);
    QSignalSpy decided(&f.events, &RaceEvents::decided);
    QString error;
    QVERIFY(!f.engine.decide(parse(decision), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(decided.count(), 0);
    QVERIFY(f.engine.decisions().isEmpty());
    QCOMPARE(f.row(1).laps, 5);
}

// The rule-made time penalty and its undo must arrive as two decided signals numbered 1 and 2,
// each followed by the car's corrected totals.
void TestRaceDirection::decisionsOnTheEventStream_inOrderWithIds()
{
    zvttest::EngineFixture f;
    driveTheRace(f);
    QSignalSpy decided(&f.events, &RaceEvents::decided);
    QSignalSpy corrected(&f.events, &RaceEvents::carCorrected);
    QSignalSpy laps(&f.events, &RaceEvents::lapCounted);
    Decision d = parse(QStringLiteral("time 2 5000"));
    d.reason = QStringLiteral("jump start");
    d.by = Decision::By::Rule;
    QVERIFY(f.engine.decide(d));
    QVERIFY(f.engine.decide(parse(QStringLiteral("undo 1"))));
    QCOMPARE(decided.count(), 2);
    const auto first = decided.at(0).at(0).value<Decision>();
    QCOMPARE(first.id, 1);
    QCOMPARE(first.car, 2);
    QCOMPARE(first.reason, QStringLiteral("jump start"));
    QCOMPARE(first.by, Decision::By::Rule);
    QCOMPARE(first.raceMs, f.engine.raceMs());
    const auto undo = decided.at(1).at(0).value<Decision>();
    QCOMPARE(undo.id, 2);
    // The undo was parsed with row 0; the engine reports the row of the decision it reverted.
    QCOMPARE(undo.row, 2);
    QCOMPARE(corrected.count(), 2);
    QCOMPARE(corrected.at(0).at(0).value<CorrectedCar>().totalMs, 26000);
    // Ben's total goes 21,000 + 5,000 = 26,000, then back to 21,000 when the undo reverts it.
    QCOMPARE(corrected.at(1).at(0).value<CorrectedCar>().totalMs, 21000);
    // A lap of a car with decisions: counted as the CU counted it, then corrected.
    f.cross(2, QStringLiteral("4,000"));
    QCOMPARE(laps.count(), 1);
    // The raw lap number is reported as the CU counted it, Ben's fifth, before the corrected
    // signal follows.
    QCOMPARE(laps.at(0).at(0).value<LapCount>().lap, 5);
    QCOMPARE(corrected.count(), 3);
}

void TestRaceDirection::resume_bringsTheDecisionsBack()
{
    zvttest::EngineFixture f;
    driveTheRace(f);
    QVERIFY(f.engine.decide(parse(QStringLiteral("strike 1 3"))));
    QVERIFY(f.engine.decide(parse(QStringLiteral("laps 2 1"))));
    const QVector<StandingLine> before = f.engine.standings();

    // The resume point carries the entries, settings, every counted lap of both rows, the
    // decisions and the race time. A fresh fixture rebuilt from it must give the same standings.
    ResumePoint p;
    p.start.modeWord = QStringLiteral("SINGLE RACE");
    p.start.entries = f.engine.entries();
    p.start.settings = f.settings;
    for (int r = 1; r <= 2; ++r)
        p.laps += f.engine.countedLaps(r);
    p.decisions = f.engine.decisions();
    p.raceMs = f.engine.raceMs();
    zvttest::EngineFixture g;
    g.engine.resumeRace(p, QStringLiteral("50"));
    QStringList a, b;
    for (const StandingLine &s : before)
        a << line(s);
    for (const StandingLine &s : g.engine.standings())
        b << line(s);
    QCOMPARE(b, a);
    QCOMPARE(g.engine.decisions().size(), 2);
    // The next decision goes on numbering.
    const auto next = g.engine.decide(parse(QStringLiteral("warn 1")));
    QVERIFY(next);
    QCOMPARE(next->id, 3);
}

// A disqualified car's crossings no longer count for knockout, so a race with knockout on can end
// with it still driving.
void TestRaceDirection::knockout_aDisqualifiedCarNoLongerKeepsTheRaceGoing()
{
    zvttest::EngineFixture f;
    f.settings.knockout = true;
    f.settings.knockoutMinMs = 100;
    f.settings.knockoutMaxMs = 60000;
    driveTheRace(f);
    QVERIFY(f.engine.decide(parse(QStringLiteral("dsq 1"))));
    QVERIFY(!f.pass());
    // 61 s is past the 60 s maximum for Ben, who has not crossed since the last round.
    f.clock.advance(61000);
    f.cross(1, QStringLiteral("4,000")); // Anna drives on, disqualified
    // Ben has not crossed within the maximum: out, and the race is over.
    QVERIFY(f.pass());
}

// After six laps of 4,000, lap 7 is odd: 1,200 looks like a phantom and 8,100 like two laps with a
// missed crossing. 4,300 passes as normal.
void TestRaceDirection::suspiciousLaps_flaggedThenAcceptedDismissedOrDecidedByRule_data()
{
    QTest::addColumn<QString>("odd");     // the lap after six of 4,000
    QTest::addColumn<QString>("handling"); // accept, dismiss, rule
    QTest::addColumn<int>("laps");        // Anna's laps after it
    QTest::addColumn<QString>("decision"); // made, "" for none
    QTest::newRow("phantom accepted") << "1,200" << "accept" << 6 << "strike lap 7 phantom lap director";
    QTest::newRow("phantom dismissed") << "1,200" << "dismiss" << 7 << "";
    QTest::newRow("phantom by rule") << "1,200" << "rule" << 6 << "strike lap 7 phantom lap rule";
    QTest::newRow("missed accepted") << "8,100" << "accept" << 8 << "add lap 7 missed lap director";
    QTest::newRow("missed by rule") << "8,100" << "rule" << 8 << "add lap 7 missed lap rule";
    QTest::newRow("clean lap") << "4,300" << "none" << 7 << "";
}

void TestRaceDirection::suspiciousLaps_flaggedThenAcceptedDismissedOrDecidedByRule()
{
    QFETCH(QString, odd);
    QFETCH(QString, handling);
    QFETCH(int, laps);
    QFETCH(QString, decision);
    zvttest::EngineFixture f;
    // In "rule" mode the engine corrects the lap itself at once and flags nothing; otherwise it
    // flags the lap and waits for the director.
    f.settings.strikePhantoms = f.settings.addMissed = handling == QLatin1String("rule");
    f.start();
    QSignalSpy flagged(&f.events, &RaceEvents::lapFlagged);
    f.cross(1, QStringLiteral("1,000"));
    for (int i = 0; i < 6; ++i) {
        f.clock.advance(4000);
        f.cross(1, QStringLiteral("4,000"));
    }
    f.clock.advance(4000);
    f.cross(1, odd);
    const bool suspicious = handling != QLatin1String("none") && handling != QLatin1String("rule");
    QCOMPARE(f.engine.suspicions().size(), suspicious ? 1 : 0);
    QCOMPARE(flagged.count(), suspicious ? 1 : 0);
    QCOMPARE(f.row(1).flagged, suspicious);
    // Before the director answers, the flagged lap still counts, so Anna shows 7.
    QCOMPARE(f.row(1).laps, handling == QLatin1String("rule") ? laps : 7); // nothing changed silently
    if (suspicious) {
        QCOMPARE(f.engine.suspicions().at(0).lap, 7);
        // true accepts the suspicion and makes the decision; false dismisses it and leaves the lap
        // as counted.
        QVERIFY(f.engine.resolveSuspicion(0, handling == QLatin1String("accept")));
        QVERIFY(f.engine.suspicions().isEmpty());
        QVERIFY(!f.row(1).flagged);
    }
    QCOMPARE(f.row(1).laps, laps);
    QString made;
    if (!f.engine.decisions().isEmpty()) {
        const Decision &d = f.engine.decisions().last();
        // Gives kind word, lap, reason and who decided, such as "strike 7 phantom lap director".
        made = QStringLiteral("%1 %2 %3 %4").arg(decisionKindWord(d.kind)).arg(d.lap).arg(d.reason, decisionByWord(d.by));
    }
    QCOMPARE(made, decision);
}

// With a reaction time of 150 ms, crossing at 149 ms or sooner is a jump start and at 150 ms it is
// not. An empty penalty or no start light means no rule decision.
void TestRaceDirection::jumpStart_penalisedByRuleWithinTheReactionTime_data()
{
    QTest::addColumn<bool>("startLight");
    QTest::addColumn<QString>("penalty");
    QTest::addColumn<int>("crossesAfterMs");
    QTest::addColumn<QString>("expected"); // Anna's mark
    QTest::newRow("too soon: +10 s") << true << "10" << 90 << "+10 s";
    QTest::newRow("too soon: a lap") << true << "L" << 0 << "-1 L";
    QTest::newRow("too soon: stop and go") << true << "SG" << 149 << "S&G";
    QTest::newRow("after the reaction time") << true << "10" << 150 << "";
    QTest::newRow("rule off") << true << "" << 0 << "";
    QTest::newRow("no start light") << false << "10" << 0 << "";
}

void TestRaceDirection::jumpStart_penalisedByRuleWithinTheReactionTime()
{
    QFETCH(bool, startLight);
    QFETCH(QString, penalty);
    QFETCH(int, crossesAfterMs);
    QFETCH(QString, expected);
    zvttest::EngineFixture f;
    f.settings.startLight = startLight;
    f.settings.jumpStartPenalty = penalty;
    f.settings.reactionMs = 150;
    f.start();
    f.clock.advance(crossesAfterMs);
    f.cross(1, QStringLiteral("1,000"));
    f.clock.advance(300);
    // Ben crosses 300 ms later, well after the reaction time, so he must stay unpenalised.
    f.cross(2, QStringLiteral("1,000")); // Ben reacted
    QCOMPARE(f.row(1).penaltyMark, expected);
    QCOMPARE(f.row(2).penaltyMark, QString());
    if (!expected.isEmpty()) {
        QCOMPARE(f.engine.decisions().size(), 1);
        QCOMPARE(f.engine.decisions().at(0).by, Decision::By::Rule);
        QCOMPARE(f.engine.decisions().at(0).reason, QStringLiteral("jump start"));
    }
}

// A repeated report for the same car yields one decision; car 7 is not on the grid and is ignored.
// With an empty penalty no decision is made at all.
void TestRaceDirection::jumpStart_aCrossingBeforeTheLightsWentOutPenalisedOnce()
{
    for (const QString &penalty : {QStringLiteral("5"), QString()}) {
        zvttest::EngineFixture f;
        f.settings.jumpStartPenalty = penalty;
        f.start();
        f.engine.crossedBeforeLightsOut(2);
        f.engine.crossedBeforeLightsOut(2);
        f.engine.crossedBeforeLightsOut(7); // no such car on the grid
        QCOMPARE(f.row(2).penaltyMark, penalty.isEmpty() ? QString() : QStringLiteral("+5 s"));
        QCOMPARE(f.engine.decisions().size(), penalty.isEmpty() ? 0 : 1);
        QCOMPARE(f.row(1).penaltyMark, QString());
    }
}

QTEST_GUILESS_MAIN(TestRaceDirection)
#include "test_racedirection.moc"
