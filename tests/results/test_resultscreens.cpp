// The results screens as a person uses them: the list of past races (count,
// rows, scrolling by buttons and keys), one race (standings, the chart
// switch), EXPORT into the data folder's EXPORT, DELETE after asking.
#include "app.h"
#include "archive/archivefile.h"
#include "archive/archivefixture.h"
#include "results/raceresultscreen.h"
#include "results/resultsdb.h"
#include "results/resultsscreen.h"
#include "shell/controls.h"
#include "shell/datafolder.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screenmanager.h"
#include "testsupport.h"

#include <QDir>
#include <QKeyEvent>
#include <QtTest>

using namespace zvt;

namespace {
// Races 1..n, each of Anna (row 1) and Ben (row 2) with three laps; Ben wins.
void writeRaces(int n)
{
    const archivefile::OpenResult r = archivefile::open(ResultsDb::path(), QStringLiteral("make"));
    QCOMPARE(r.state, archivefile::OpenState::Ready);
    archivefile::close(QStringLiteral("make"));
    ArchiveWriter writer(ResultsDb::path(), {}, {});
    for (int t = 1; t <= n; ++t) {
        ArchiveOp begin;
        begin.kind = ArchiveOp::Kind::BeginRace;
        begin.token = t;
        begin.start = zvttest::ArchiveFixture::raceStart();
        begin.startedAt = QStringLiteral("2026-12-%1T20:00:00").arg(t, 2, 10, QLatin1Char('0'));
        writer.post(begin);
        for (int lap = 1; lap <= 3; ++lap)
            for (int row = 1; row <= 2; ++row) {
                ArchiveOp op;
                op.kind = ArchiveOp::Kind::Lap;
                op.token = t;
                op.lap.row = row;
                op.lap.car = row;
                op.lap.lap = lap;
                op.lap.lapMs = 4000 - 100 * row;
                op.lap.raceMs = lap * (4000 - 100 * row);
                op.lap.totalMs = op.lap.raceMs;
                op.lap.personalBest = lap == 1;
                writer.post(op);
            }
        ArchiveOp end;
        end.kind = ArchiveOp::Kind::Finish;
        end.token = t;
        end.status = t == n ? QStringLiteral("abandoned") : QStringLiteral("ended");
        writer.post(end);
    }
    writer.waitIdle();
}

struct Answering {
    explicit Answering(bool yes)
    {
        setQuestionPresenter([this, yes](bool *answer) {
            ++questions;
            *answer = yes;
            return true;
        });
    }
    ~Answering() { setQuestionPresenter({}); }
    int questions = 0;
};
}

class TestResultScreens : public QObject {
    Q_OBJECT
    QWidget *host = nullptr;
    std::unique_ptr<zvttest::TempAppData> app;

    template <class T>
    T *open(const QString &name)
    {
        screens().show(name);
        T *s = nullptr;
        [&] { QTRY_VERIFY((s = qobject_cast<T *>(screens().find(name))) && s->drawnLive() && !s->isClosing()); }();
        return s;
    }

private slots:
    void init()
    {
        app = std::make_unique<zvttest::TempAppData>();
        app->installShippedLanguage();
        configform().setupdata[11] = "2";
        loadlanguage();
        createDataFolders();
        host = new QWidget;
        host->resize(1024, 768);
        host->show();
        screens().setHost(host);
        screens().setScreenSize(1024, 768);
        registerAllScreens();
        setErrorPresenter([] { return true; }); // messages are read from temp21
    }
    void cleanup()
    {
        screens().reset();
        setQuestionPresenter({});
        setErrorPresenter({});
        delete host;
        app.reset();
    }

    void noArchive_saysSoAndShowsNoRow()
    {
        auto *list = open<ResultsScreen>(QStringLiteral("results"));
        QCOMPARE(list->raceCount(), 0);
        for (int n = 0; n < ResultsScreen::rows; ++n)
            QVERIFY(!list->row(n)->isVisible());
        QVERIFY(!QFileInfo::exists(ResultsDb::path())); // looking made no file
    }

    void list_newestFirst_scrollsByButtonsAndKeys()
    {
        writeRaces(9);
        auto *list = open<ResultsScreen>(QStringLiteral("results"));
        QCOMPARE(list->raceCount(), 9);
        QVERIFY(list->row(5)->isVisible());
        const QString first = list->row(0)->findChild<HoverLabel *>()->text();
        QVERIFY2(first.contains(QStringLiteral("12/09/2026")) && first.contains(QStringLiteral("ABORTED")),
                 qPrintable(first));
        QVERIFY2(first.contains(QStringLiteral("WINNER Ben")), qPrintable(first));
        QMetaObject::invokeMethod(list->downButton(), "clicked");
        QCOMPARE(list->firstShown(), 3); // the last six
        QVERIFY(!list->row(5)->findChild<HoverLabel *>()->text().isEmpty());
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &up);
        QCOMPARE(list->firstShown(), 2);
        QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &home);
        QCOMPARE(list->firstShown(), 0);
        QMetaObject::invokeMethod(list->upButton(), "clicked"); // at the top: nothing
        QCOMPARE(list->firstShown(), 0);
    }

    void race_chartExportAndDelete()
    {
        writeRaces(2);
        auto *list = open<ResultsScreen>(QStringLiteral("results"));
        list->openRow(1); // the older, ended race
        auto *race = open<RaceResultScreen>(QStringLiteral("raceresult"));
        QVERIFY(race->race().has_value());
        QCOMPARE(race->race()->summary.id, qint64(1));
        QCOMPARE(race->race()->drivers.at(0).standing.driver, QStringLiteral("Ben"));
        QCOMPARE(race->chartButton()->caption(), QStringLiteral("LAP TIMES"));
        QMetaObject::invokeMethod(race->chartButton(), "clicked");
        QVERIFY(race->showingLapTimes());
        QCOMPARE(race->chartButton()->caption(), QStringLiteral("LAP CHART"));

        QMetaObject::invokeMethod(race->exportButton(), "clicked");
        const QDir out(RaceResultScreen::exportFolder());
        QCOMPARE(out.entryList(QDir::Files),
                 (QStringList{"race-1-laps.csv", "race-1-standings.csv", "race-1.json", "race-1.pdf"}));
        QVERIFY(tempform().temp21.caption.contains(QStringLiteral("EXPORTED TO")));

        {
            Answering no(false);
            QMetaObject::invokeMethod(race->deleteButton(), "clicked");
            QCOMPARE(no.questions, 1);
            QVERIFY(!race->isClosing());
        }
        Answering yes(true);
        QMetaObject::invokeMethod(race->deleteButton(), "clicked");
        auto *again = open<ResultsScreen>(QStringLiteral("results"));
        QCOMPARE(again->raceCount(), 1);
    }
};

QTEST_MAIN(TestResultScreens)
#include "test_resultscreens.moc"
