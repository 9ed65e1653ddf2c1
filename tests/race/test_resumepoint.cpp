// What a cut-off race's pauses and holds mean when it goes on: the race
// clock's ticks and phase, the poll's phase, and the pause still to be
// taken off each car's next lap.
#include "race/resumepoint.h"

#include <QtTest>

using namespace zvt;

namespace {
using Stop = ResumePoint::Stop;

// Row 1's car crossed last at race time 2000, row 2's at 9000; the race
// goes on from 9000, at clock 50000.
ResumePoint pointWith(const QVector<Stop> &stops)
{
    ResumePoint p;
    p.started = {{1, 1, 100, 0}, {2, 2, 200, 500}};
    LapCount lap;
    lap.row = 1;
    lap.car = 1;
    lap.raceMs = 2000;
    p.laps << lap;
    lap.row = 2;
    lap.car = 2;
    lap.raceMs = 9000;
    p.laps << lap;
    p.stops = stops;
    p.raceMs = 9000;
    p.clockMs = 50000;
    return p;
}
}
Q_DECLARE_METATYPE(QVector<Stop>)

class TestResumePoint : public QObject {
    Q_OBJECT
private slots:
    void timing_andPauseToTakeOff_data()
    {
        QTest::addColumn<QVector<Stop>>("stops");
        QTest::addColumn<qint64>("ticks");
        QTest::addColumn<qint64>("nextTick");
        QTest::addColumn<qint64>("wentOnClock");
        QTest::addColumn<qint64>("row1Pause");
        QTest::addColumn<qint64>("row1PauseReread");
        QTest::newRow("no stop") << QVector<Stop>{} << qint64(10) << qint64(10000) << qint64(0) << qint64(0)
                                 << qint64(0);
        // Stopped at 2500 for 4 s of clock: 2 ticks before it, 6 from 2500 to
        // 9000 (3500 .. 8500), the next at 9500.
        QTest::newRow("the CU's stop after row 1's crossing")
            << QVector<Stop>{{2500, 30000, 34000, true}} << qint64(9) << qint64(9500) << qint64(34000) << qint64(4000)
            << qint64(4000);
        QTest::newRow("a cable out: nothing to take off")
            << QVector<Stop>{{2500, 30000, 34000, false}} << qint64(9) << qint64(9500) << qint64(34000) << qint64(0)
            << qint64(0);
        QTest::newRow("a pause before row 1's crossing is spent")
            << QVector<Stop>{{1500, 20000, 25000, true}} << qint64(9) << qint64(9500) << qint64(25000) << qint64(0)
            << qint64(0);
        // A stop at the resume point's race time came after the newest
        // crossing: a replay reads it again, the program does not.
        QTest::newRow("paused right after the newest crossing")
            << QVector<Stop>{{9000, 50000, 53000, true}} << qint64(10) << qint64(10000) << qint64(53000)
            << qint64(3000) << qint64(0);
        QTest::newRow("cut during a pause") << QVector<Stop>{{9000, 50000, -1, true}} << qint64(10) << qint64(10000)
                                            << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("a stop after the resume point is not counted")
            << QVector<Stop>{{9500, 51000, 52000, true}} << qint64(10) << qint64(10000) << qint64(0) << qint64(1000)
            << qint64(0);
    }
    void timing_andPauseToTakeOff()
    {
        QFETCH(QVector<Stop>, stops);
        QFETCH(qint64, ticks);
        QFETCH(qint64, nextTick);
        QFETCH(qint64, wentOnClock);
        QFETCH(qint64, row1Pause);
        QFETCH(qint64, row1PauseReread);
        const ResumePoint p = pointWith(stops);
        const ResumeTiming t = resumeTiming(p);
        QCOMPARE(t.raceClockTicks, ticks);
        QCOMPARE(t.nextTickRaceMs, nextTick);
        QCOMPARE(t.wentOnClockMs, wentOnClock);
        QCOMPARE(pauseToTakeOff(p, 1, false), row1Pause);
        QCOMPARE(pauseToTakeOff(p, 1, true), row1PauseReread);
        QCOMPARE(pauseToTakeOff(p, 3, false), qint64(0)); // never crossed: its first crossing is no lap
    }
};

QTEST_GUILESS_MAIN(TestResumePoint)
#include "test_resumepoint.moc"
