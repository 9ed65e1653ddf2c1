// The record watch over a kept archive: which laps of a new race beat a
// driver's best lap ever or the best of all, whether the records arrive
// before or after the laps; the race under way never counts as a record.
#include "archive/archivefixture.h"
#include "results/recordwatch.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zvt;

namespace {
using Record = RaceEvents::Record;

zvt::LapCount bestLap(int row, qint64 ms)
{
    zvt::LapCount lap;
    lap.row = row;
    lap.car = row;
    lap.lap = 2;
    lap.lapMs = ms;
    lap.personalBest = true;
    return lap;
}

// Kept races: Anna's best 3.800, Ben's 3.900 (ended), and a race still
// running with a 2.000 of Anna's (the race under way: not a record).
void keepRaces(zvttest::ArchiveFixture &a)
{
    a.startWriter();
    auto post = [&](int token, int row, qint64 ms, bool best) {
        static int lap = 0;
        ArchiveOp op;
        op.kind = ArchiveOp::Kind::Lap;
        op.token = token;
        op.lap = bestLap(row, ms);
        op.lap.lap = ++lap;
        op.lap.personalBest = best;
        a.writer->post(op);
    };
    a.begin(1);
    post(1, 1, 3800, true);
    post(1, 2, 3900, true);
    post(1, 2, 3500, false); // not a best lap (the engine said so): never a record
    a.finish(1);
    a.begin(2);
    post(2, 1, 2000, true);
    a.writer->waitIdle();
    QVERIFY(a.problems().isEmpty());
}

RaceStart grid()
{
    RaceStart s = zvttest::ArchiveFixture::raceStart();
    s.entries.append({3, 3, QStringLiteral("Cara"), QStringLiteral("Green"), QStringLiteral("3"), QString()});
    return s;
}

struct Told {
    int row;
    qint64 ms;
    Record kind;
    qint64 previous;
};

QVector<Told> told(const QSignalSpy &spy)
{
    QVector<Told> out;
    for (const QList<QVariant> &a : spy)
        out.append({a.at(0).toInt(), a.at(1).toLongLong(), a.at(2).value<Record>(), a.at(3).toLongLong()});
    return out;
}
}

Q_DECLARE_METATYPE(zvt::RaceEvents::Record)

class TestRecordWatch : public QObject {
    Q_OBJECT
private slots:
    void read_keptRacesOnly()
    {
        zvttest::ArchiveFixture a;
        keepRaces(a);
        const RecordWatch::Records r = RecordWatch::read(a.path);
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(r.drivers.value(QStringLiteral("Anna")), qint64(3800)); // not the running race's 2.000
        QCOMPARE(r.drivers.value(QStringLiteral("Ben")), qint64(3900));  // not the 3.500 that was no best lap
        QCOMPARE(r.allTime, qint64(3800));
    }

    // Laps counted before the records arrive are judged when they do; laps
    // after that at once. Cara's first race beats the best of all.
    void laps_beforeAndAfterTheRecords_markedInOrder()
    {
        zvttest::ArchiveFixture a;
        keepRaces(a);
        RaceEvents events;
        RecordWatch watch(events, a.path);
        QSignalSpy spy(&events, &RaceEvents::recordLap);
        emit events.raceStarted(grid());
        emit events.lapCounted(bestLap(2, 3850)); // before the records, most likely
        QTRY_VERIFY(watch.ready());
        QCOMPARE(watch.allTimeRecord(), qint64(3800));
        emit events.lapCounted(bestLap(3, 3700)); // Cara: no record of hers, but the best of all
        emit events.lapCounted(bestLap(1, 3750)); // Anna: her own, no longer the best of all
        LapCount slow = bestLap(1, 3790);
        slow.personalBest = false;
        emit events.lapCounted(slow);
        LapCount gap = bestLap(2, 1000);
        gap.afterResume = true;
        emit events.lapCounted(gap);
        emit events.lapCounted(bestLap(1, 3600)); // Anna: the best of all now
        const QVector<Told> t = told(spy);
        QCOMPARE(t.size(), 4);
        QCOMPARE((QVector<int>{t[0].row, t[1].row, t[2].row, t[3].row}), (QVector<int>{2, 3, 1, 1}));
        QVERIFY(t[0].kind == Record::Driver && t[0].previous == 3900);
        QVERIFY(t[1].kind == Record::AllTime && t[1].previous == 3800);
        QVERIFY(t[2].kind == Record::Driver && t[2].previous == 3800);
        QVERIFY(t[3].kind == Record::AllTime && t[3].previous == 3700);
    }

    // No archive yet, or a file that is no database: nothing to beat, no mark, no crash.
    void noOrBrokenArchive_marksNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("garbage") << QByteArray("this is not a database, just text\n").repeated(200);
    }
    void noOrBrokenArchive_marksNothing()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("races.db"));
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        RaceEvents events;
        RecordWatch watch(events, path);
        QSignalSpy spy(&events, &RaceEvents::recordLap);
        emit events.raceStarted(grid());
        QTRY_VERIFY(watch.ready());
        emit events.lapCounted(bestLap(1, 100));
        QCOMPARE(spy.size(), 0);
        QVERIFY(!QFileInfo::exists(path) || QFileInfo(path).size() == content.size()); // never made or changed
    }

    // A new race while the records of the last are on their way: only the
    // new race's records count.
    void newRaceWhileReading_oldRecordsDropped()
    {
        zvttest::ArchiveFixture a;
        keepRaces(a);
        RaceEvents events;
        RecordWatch watch(events, a.path);
        emit events.raceStarted(grid());
        emit events.raceStarted(grid());
        QTRY_VERIFY(watch.ready());
        QCOMPARE(watch.driverRecord(QStringLiteral("Ben")), qint64(3900));
    }
};

QTEST_MAIN(TestRecordWatch)
#include "test_recordwatch.moc"
