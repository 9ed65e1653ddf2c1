// A race cut off and resumed from the archive: the board comes back as it
// was at the last crossing, the CU's lap timers go on from the stored ones,
// and the race ends lap for lap as the same race run without the cut.
#include "archive/racearchive.h"
#include "culink/cupoll.h"
#include "race/racecontrol.h"
#include "shell/holders.h"
#include "freshrace.h"
#include "resumefixture.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace zvt;
using zvttest::ResumeFixture;
using zvttest::Script;
using zvttest::knockoutScript;
using zvttest::raceScript;

namespace {
// What the board shows and the race knows, row by row.
QStringList snapshot()
{
    const RaceEngine &e = racecontrol().engine();
    QStringList out;
    for (int r = 1; r <= RaceEngine::rowCount; ++r) {
        const BoardRow &row = e.row(r);
        out << QStringList{row.drivername, row.lapsText(), row.lasttimeText(), row.geszeitText(),
                           row.shownBestText(), row.flapText(), row.legende.join(QLatin1Char(' ')),
                           row.out ? QStringLiteral("out") : QString(), row.pos, row.gaspercent,
                           QString::number(e.lapClockMs(r))}
                   .join(QLatin1Char('|'));
    }
    out << e.state().aktlap << QString::number(e.raceMs()) << QString::number(e.state().leaderLaps);
    return out;
}

QStringList standingsText()
{
    QStringList out;
    for (const StandingLine &l : racecontrol().engine().standings())
        out << QStringLiteral("%1 %2 %3 %4 %5/%6 %7").arg(l.place).arg(l.driver).arg(l.laps).arg(l.totalMs)
                   .arg(l.bestMs).arg(l.bestLap).arg(l.out);
    return out;
}

}

class TestRaceResume : public QObject {
    Q_OBJECT
private slots:
    void cutOffAndResumed_boardAsItWasAndSameEnd_data()
    {
        ResumeFixture::addCutPoints();
    }
    void cutOffAndResumed_boardAsItWasAndSameEnd()
    {
        QFETCH(int, entry);
        QFETCH(QString, knockout);
        QFETCH(QString, laps);
        QFETCH(int, cutAfter);
        const Script script = knockout.isEmpty() ? raceScript() : knockoutScript();

        // The race without a cut.
        QStringList atCut, endBoard, endStandings;
        {
            ResumeFixture f;
            f.begin(knockout, entry, laps);
            f.run(script, 0, cutAfter);
            atCut = snapshot();
            f.run(script, cutAfter, script.size());
            endBoard = snapshot();
            endStandings = standingsText();
        }

        // The same race, cut off where the program closed, and resumed.
        ResumeFixture f;
        f.openArchive();
        f.begin(knockout, entry, laps);
        f.run(script, 0, cutAfter);
        const qint64 cutAt = f.clock.nowMs();
        racecontrol().cutOff();
        QVERIFY(!racecontrol().running());
        f.archive.reset(); // the program is gone

        const auto point = f.reopenCutOffRace();
        QVERIFY(point.has_value());
        QCOMPARE(f.clock.nowMs(), cutAt);
        racecontrol().resumeRace(*point);
        QVERIFY(racecontrol().running());
        QCOMPARE(racecontrol().activities(), int(RaceController::AllActivities));
        // Every crossing of this script is the newest event when cut: the
        // board is as it was then.
        QCOMPARE(snapshot(), atCut);
        for (int car = 1; car <= 3; ++car)
            QCOMPARE(cupoller().lasttimer(1, car), f.cuTimer[size_t(car)]);

        f.run(script, cutAfter, script.size());
        QCOMPARE(snapshot(), endBoard);
        QCOMPARE(standingsText(), endStandings);

        // The archive holds the race once, lap for lap, as one race.
        f.archive.reset();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(f.path);
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT race_id) FROM laps")));
            QVERIFY(q.next());
            int counted = 0;
            for (int r = 1; r <= RaceEngine::rowCount; ++r)
                counted += racecontrol().engine().row(r).laps;
            QCOMPARE(q.value(0).toInt(), counted);
            QVERIFY(q.value(1).toInt() <= 1);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM races")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    // The first lap after the program was away spans laps nobody counted:
    // it counts, is marked, is never a best lap and never knocks a car out.
    void lapOverTheGap_countsButNeverBestNorKnockedOut()
    {
        ResumeFixture f;
        f.openArchive();
        f.begin(QStringLiteral("X"), 3, QStringLiteral("0"));
        f.run(knockoutScript(), 0, 6);
        racecontrol().cutOff();
        f.archive.reset();
        f.openArchive();
        const auto cut = f.archive->cutOffRace();
        QVERIFY(cut.has_value());
        QString error;
        const auto point = f.archive->resumePoint(cut->id, &error);
        QVERIFY(point.has_value());
        f.archive->continueRace(cut->id);
        racecontrol().resumeRace(*point);
        const BoardRow &row = racecontrol().engine().row(1);
        const QString best = row.shownBestText();
        CuLap gap;
        gap.port = 1;
        gap.car = 1;
        gap.lapMs = 500; // under the knock-out minimum and shorter than any lap
        gap.afterResume = true;
        f.feed.putLap(gap);
        racecontrol().processlaps();
        QCOMPARE(row.laps, 2);
        QVERIFY(!row.out);
        QCOMPARE(row.lasttimeText(), QStringLiteral("0,500*"));
        QCOMPARE(row.legende.last(), QStringLiteral("0000,500*"));
        QCOMPARE(row.shownBestText(), best);
        // Kept as such, and read back so.
        racecontrol().cutOff();
        f.archive.reset();
        f.openArchive();
        const auto again = f.archive->resumePoint(cut->id, &error);
        QVERIFY(again.has_value());
        QVERIFY(std::any_of(again->laps.begin(), again->laps.end(),
                            [](const LapCount &l) { return l.row == 1 && l.lap == 2 && l.afterResume && !l.personalBest; }));
    }

    void discarded_staysInterruptedAndIsNotOfferedAgain()
    {
        ResumeFixture f;
        f.openArchive();
        f.begin(QString(), 3, QStringLiteral("5"));
        f.run(raceScript(), 0, 6);
        racecontrol().cutOff();
        f.archive.reset();
        f.openArchive();
        const auto cut = f.archive->cutOffRace();
        QVERIFY(cut.has_value());
        QCOMPARE(cut->leaderLaps, 1);
        QCOMPARE(cut->modeWord, QStringLiteral("SINGLE RACE"));
        QVERIFY(f.archive->discard(cut->id));
        f.archive.reset();
        f.openArchive();
        QVERIFY(!f.archive->cutOffRace().has_value());
    }

    // A hand-edited or half-written file: no resume, no crash.
    void badRecords_noResumeOrASafeBoard()
    {
        ResumeFixture f;
        f.openArchive();
        f.begin(QString(), 3, QStringLiteral("5"));
        f.run(raceScript(), 0, 8);
        racecontrol().cutOff();
        f.archive.reset();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
            db.setDatabaseName(f.path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("UPDATE entries SET row = 99, flag = '../../etc/passwd' WHERE row = 2")));
            QVERIFY(q.exec(QStringLiteral("UPDATE laps SET row = -1 WHERE row = 3")));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("edit"));
        f.openArchive();
        const auto cut = f.archive->cutOffRace();
        QVERIFY(cut.has_value());
        QString error;
        auto point = f.archive->resumePoint(cut->id, &error);
        QVERIFY(point.has_value());
        racecontrol().resumeRace(*point);
        const RaceEngine &e = racecontrol().engine();
        QVERIFY(!e.row(2).hasDriver());
        QCOMPARE(e.row(3).laps, 0);
        QVERIFY(e.row(1).laps > 0);

        // A race with no time or mode is refused.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit2"));
        db.setDatabaseName(f.path);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE races SET race_time_ms = 0")));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("edit2"));
        QVERIFY(!f.archive->resumePoint(cut->id, &error).has_value());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRaceResume)
#include "test_raceresume.moc"
