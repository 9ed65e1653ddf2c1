// A race through the control strip and the race board on a faked CU: laps
// on the board, the function keys, the race's end with the ceremony, the
// start light when the CU falls silent, RACE MENU.
#include "culink/startlightcu.h"
#include "racescreens/boardrowview.h"
#include "racescreens/raceboard.h"
#include "racescreens/racesetuppanel.h"
#include "racescreens/resultceremony.h"
#include "racescreenfixture.h"
#include "shell/controls.h"

#include <QLabel>
#include <QTemporaryDir>

using namespace zvt;
using zvttest::RaceWorld;
using zvttest::startRace;

namespace {
QString offered(RaceControlScreen *s)
{
    QStringList on;
    for (int n : RaceControlScreen::entries()) {
        const bool button = s->racemenue(n)->isVisibleTo(s);
        if (button != s->racemenuelabel(n)->isVisibleTo(s))
            return QStringLiteral("button and key caption disagree at %1").arg(n);
        if (button)
            on << QString::number(n);
    }
    return on.join(',');
}

// The CU stops answering; the cycles run until the poller holds the race.
void silenceUntilHeld(RaceWorld &w)
{
    w.port.silent = true;
    for (int i = 0; i < 12 && !cupoller().holding(); ++i)
        w.cycle();
}

void key(RaceControlScreen *s, Qt::Key k)
{
    QTest::keyClick(s->keyField(), k);
}
}

class TestRaceScreens : public QObject {
    Q_OBJECT
private slots:
    void strip_layoutAndKeyField()
    {
        RaceWorld w;
        RaceControlScreen *s = startRace(w, 3, "5", "50");
        QVERIFY(s);
        QCOMPARE(s->opacity(), 225);
        QCOMPARE(s->strip()->geometry(), QRect(0, 656, 1025, 113));
        QCOMPARE(s->racemenue(5)->caption(), QStringLiteral("PAUSE"));
        QCOMPARE(s->racemenuelabel(10)->text(), QStringLiteral("F10"));
        QCOMPARE(s->racemenue(10)->mapTo(s, QPoint(0, 0)), QPoint(904, 696));
        // The key field lies outside the visible area and holds the focus.
        const QRect key = s->keyField()->geometry();
        QVERIFY(key.right() < 0 && key.bottom() < 0);
        QVERIFY(s->keyField()->isVisible());
        QVERIFY(!s->mask().intersects(key));
        QVERIFY(s->mask().contains(QPoint(500, 700)));
        QVERIFY(!s->mask().contains(QPoint(500, 300)));
        QCOMPARE(offered(s), QStringLiteral("5"));
        QCOMPARE(w.soundFiles().last(), QStringLiteral("start.wav@104"));
    }

    void race_lapsOnTheBoard_functionKeys_endAndRestart()
    {
        RaceWorld w;
        configform().setupdata[12] = QStringLiteral("2"); // the winner ends it
        RaceControlScreen *s = startRace(w, 3, "5", "2");
        QVERIFY(s);
        auto *board = w.live<RaceBoard>("RBS");
        QCOMPARE(board->aktlap()->text(), QStringLiteral("2"));

        w.cross(1, 10000); // first crossings only start the cars
        w.cross(2, 10500);
        w.cross(1, 14500);
        w.cycle(); // a status message between the laps: the fuel levels
        board->refreshNow();
        BoardRowView *anna = board->row(1);
        QCOMPARE(anna->laps()->text(), QStringLiteral("1"));
        QCOMPARE(anna->lasttime()->text(), QStringLiteral("4,500"));
        QCOMPARE(anna->ftime()->text(), QStringLiteral("4,500"));
        QCOMPARE(anna->flap()->text(), QStringLiteral("1"));
        QCOMPARE(anna->pos()->text(), QStringLiteral("1"));
        QCOMPARE(anna->legende()->selected(), QStringLiteral("0004,500"));
        QCOMPARE(board->row(2)->laps()->text(), QStringLiteral("0"));
        QCOMPARE(board->row(2)->pos()->text(), QStringLiteral("2"));
        QCOMPARE(board->row(3)->laps()->text(), QString());
        QCOMPARE(board->aktlap()->text(), QStringLiteral("1"));
        QCOMPARE(anna->gaspercent()->text(), QStringLiteral("100%"));

        // F1 while running: TRAINING is not offered.
        key(s, Qt::Key_F1);
        QCOMPARE(racecontrol().parameters().arcemode, QStringLiteral("SINGLE RACE"));
        // F5 pauses; F5 again does nothing; F6 goes on.
        key(s, Qt::Key_F5);
        QCOMPARE(offered(s), QStringLiteral("6,8"));
        QCOMPARE(racecontrol().activities(), 0);
        key(s, Qt::Key_F5);
        QCOMPARE(offered(s), QStringLiteral("6,8"));
        QCOMPARE(w.soundFiles().last(), QStringLiteral("bremse.wav@104"));
        key(s, Qt::Key_F6);
        QCOMPARE(offered(s), QStringLiteral("5"));
        QCOMPARE(racecontrol().activities(), int(RaceController::AllActivities));

        // Anna's second lap reaches the limit: the race ends, the ceremony
        // shows; CONTINUE leads to ABORT.
        bool ceremonySeen = false;
        QTimer::singleShot(0, [&w, &ceremonySeen] {
            auto *r = w.live<ResultScreen>("siegerehrung");
            ceremonySeen = r && r->placeLabel(1)->text().startsWith(QLatin1String("Anna\n"));
            if (r)
                QTest::mouseClick(r->continueButton(), Qt::LeftButton);
        });
        w.cross(1, 18700);
        QVERIFY(ceremonySeen);
        QVERIFY(!w.live("siegerehrung"));
        QCOMPARE(offered(s), QStringLiteral("1,3,10"));
        board->refreshNow();
        QVERIFY(anna->drivername()->font().strikeOut());
        QVERIFY(board->row(2)->drivername()->font().strikeOut());
        QCOMPARE(anna->laps()->text(), QStringLiteral("2"));
        QCOMPARE(board->aktlap()->text(), QStringLiteral("0"));

        // F4 is not offered after a race; F1 starts a training with the
        // same race time and laps.
        key(s, Qt::Key_F4);
        QCOMPARE(offered(s), QStringLiteral("1,3,10"));
        key(s, Qt::Key_F1);
        QCOMPARE(offered(s), QStringLiteral("5"));
        QCOMPARE(racecontrol().parameters().arcemode, QStringLiteral("TRAINING"));
        QCOMPARE(board->arcemode()->text(), langtext(61));
        QCOMPARE(board->akttime()->text(), QStringLiteral("00:05.00"));
        QCOMPARE(anna->laps()->text(), QString());
        QVERIFY(!anna->drivername()->font().strikeOut());
    }

    void abort_offersTrainingSingleAndRaceMenu_raceMenuReturnsToThePanel()
    {
        RaceWorld w;
        RaceControlScreen *s = startRace(w, 1, "5", "50");
        QVERIFY(s);
        QTest::mouseClick(s->racemenue(5), Qt::LeftButton);
        QCOMPARE(offered(s), QStringLiteral("6,8"));
        QVERIFY(s->keyField()->hasFocus());
        QTest::mouseClick(s->racemenue(8), Qt::LeftButton);
        QCOMPARE(offered(s), QStringLiteral("1,3,10"));
        key(s, Qt::Key_F6); // CONTINUE is gone
        QCOMPARE(offered(s), QStringLiteral("1,3,10"));

        QVector<int> fade;
        s->onOpacity = [&fade](int v) { fade << v; };
        key(s, Qt::Key_F10);
        QCOMPARE(fade.first(), 230);
        QCOMPARE(fade.last(), 5);
        QVERIFY(!w.live("racing"));
        QVERIFY(w.live("RBS_STATUS"));
        QVERIFY(w.live("RBS"));
    }

    void knockOut_lapClocksShowAtDisplayRateNotPerTick()
    {
        RaceWorld w; // knock-out is on by default
        configform().setupdata[4] = QStringLiteral("60"); // nobody is knocked out meanwhile
        RaceControlScreen *s = startRace(w, 3, "5", "50");
        QVERIFY(s);
        auto *board = w.live<RaceBoard>("RBS");
        HoverLabel *clock = board->row(1)->lfdzeit();
        QVERIFY(clock->isVisible());
        QVERIFY(board->row(4)->lfdzeit()->isHidden());
        board->refreshNow();
        const QString before = clock->text();
        // Time passing changes the engine's clock, not the label, until the
        // board draws.
        w.clock.advance(25);
        QCOMPARE(clock->text(), before);
        QVERIFY(board->refreshPending());
        board->refreshNow();
        QCOMPARE(clock->text(), racecontrol().engine().lapClockText(1));
        QVERIFY(clock->text() != before);
        QCOMPARE(RaceBoard::refreshIntervalMs, 100);
        // Paused: the refresh stops once the board is up to date.
        key(s, Qt::Key_F5);
        board->refreshNow();
        QVERIFY(!board->refreshPending());
    }

    void lapCounted_drawnRightAfterThePass_paintLogged()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("shown.log"));
        qputenv("ZVT_LAP_PROBE", log.toLocal8Bit());
        RaceWorld w;
        configform().setupdata[9] = QString(); // no knock-out: no lap clocks ticking
        RaceControlScreen *s = startRace(w, 3, "5", "50");
        qunsetenv("ZVT_LAP_PROBE");
        QVERIFY(s);
        auto *board = w.live<RaceBoard>("RBS");
        board->refreshNow();
        QVERIFY(!board->refreshPending());

        w.cross(1, 10000);
        w.cross(1, 14500);
        // Not inside the engine pass, but at the next turn of the event
        // loop, well before a 40 ms display tick.
        QCOMPARE(board->row(1)->laps()->text(), QString());
        QVERIFY(board->refreshPending());
        QCoreApplication::processEvents();
        QCOMPARE(board->row(1)->laps()->text(), QStringLiteral("1"));
        QCOMPARE(board->row(1)->lasttime()->text(), QStringLiteral("4,500"));
        QVERIFY(!board->refreshPending());

        // The probe logs each new count once, when it is painted: time,
        // row, controller ID, laps, last lap.
        QTRY_VERIFY(zvttest::readAll(log).contains("\t1\t1\t1\t4,500\n"));
        board->row(1)->laps()->repaint();
        const QList<QByteArray> lines = zvttest::readAll(log).split('\n');
        QCOMPARE(lines.first(), QByteArray("# zvt lap display 1"));
        int ones = 0;
        for (const QByteArray &l : lines) {
            const QList<QByteArray> f = l.split('\t');
            if (f.size() == 5 && f[1] == "1" && f[3] == "1")
                ++ones;
        }
        QCOMPARE(ones, 1);
    }

    // A lap that beat a kept record marks the row's best lap: green for the
    // driver's own, purple for the best of all (only one row at a time);
    // the next race starts unmarked.
    void recordLaps_markTheBestLapCell()
    {
        RaceWorld w({"Anna\tRed\t1\t", "Ben\tBlue\t2\t"});
        QVERIFY(startRace(w, 3, "5", "50"));
        auto *board = w.live<RaceBoard>("RBS");
        RaceEvents &events = racecontrol().events();
        using Mark = BoardRowView::RecordMark;
        emit events.recordLap(2, 3900, RaceEvents::Record::Driver, 4000);
        emit events.recordLap(1, 3800, RaceEvents::Record::AllTime, 3850);
        QCOMPARE(board->row(1)->recordMark(), Mark::AllTime);
        QCOMPARE(board->row(2)->recordMark(), Mark::Driver);
        emit events.recordLap(2, 3700, RaceEvents::Record::AllTime, 3800);
        QCOMPARE(board->row(1)->recordMark(), Mark::Driver); // still her own best ever
        QCOMPARE(board->row(2)->recordMark(), Mark::AllTime);
        auto *cell = qobject_cast<HoverLabel *>(board->row(2)->ftime());
        QVERIFY(cell && !cell->transparentBackground());
        QCOMPARE(cell->foreground(), QColor(Qt::white));
        QCOMPARE(board->row(3)->recordMark(), Mark::None);

        emit events.raceStarted(RaceStart{});
        QCOMPARE(board->row(1)->recordMark(), Mark::None);
        QCOMPARE(board->row(2)->recordMark(), Mark::None);
        QVERIFY(cell->transparentBackground());
    }

    void fuel_gaugeAndPercent()
    {
        RaceWorld w({"Anna\tRed\t1\t", QString(), "Cleo\tGreen\t3\t"});
        RaceControlScreen *s = startRace(w, 3, "5", "50");
        QVERIFY(s);
        auto *board = w.live<RaceBoard>("RBS");
        w.port.idle = zvttest::statusMessage({7, 0, 15, 15, 15, 15});
        w.cycle();
        w.cycle();
        board->refreshNow();
        QCOMPARE(board->row(1)->gaspercent()->text(), QStringLiteral("47%"));
        // The bar stands 7/15 of the row high on the row's bottom.
        QCOMPARE(board->row(1)->tank()->y(), qRound(8 * 89 / 15.0));
        QCOMPARE(board->row(1)->tank()->height(), board->row(1)->height());
        QCOMPARE(board->row(3)->gaspercent()->text(), QStringLiteral("100%"));
        QCOMPARE(board->row(3)->tank()->y(), 0);
        // A row without a driver shows no percentage.
        QCOMPARE(board->row(2)->gaspercent()->text(), QString());
    }

    void cuFallsSilent_startLightHoldsTheRace_raceMenuEndsIt()
    {
        RaceWorld w;
        RaceControlScreen *s = startRace(w, 3, "5", "50");
        QVERIFY(s);
        silenceUntilHeld(w);
        QVERIFY(cupoller().holding());
        QCOMPARE(offered(s), QStringLiteral("10"));
        QCOMPARE(racecontrol().activities(), 0);
        QVERIFY(w.live("startlightcu"));
        QCOMPARE(cupoller().hold(), CuPoller::Hold::CuOut);

        QTest::mouseClick(s->racemenue(10), Qt::LeftButton);
        QVERIFY(!w.live("startlightcu"));
        QVERIFY(!cupoller().holding());
        QCOMPARE(cupoller().hold(), CuPoller::Hold::None);
        QVERIFY(!w.live("racing"));
        QVERIFY(w.live("RBS_STATUS"));
    }

    void cuAnswersAgain_startLightReleasesTheRace()
    {
        RaceWorld w;
        RaceControlScreen *s = startRace(w, 3, "5", "50");
        QVERIFY(s);
        silenceUntilHeld(w);
        w.settle();
        auto *light = w.live<StartLightScreen>("startlightcu");
        QVERIFY(light);
        light->Timer2.stop();
        light->step();
        QVERIFY(w.live("startlightcu"));
        w.port.silent = false;
        light->step(); // polls: the answer comes with the next step
        light->step();
        QVERIFY(!w.live("startlightcu"));
        QCOMPARE(offered(s), QStringLiteral("5"));
        QCOMPARE(racecontrol().activities(), int(RaceController::AllActivities));
        // The race goes on where it was.
        w.cross(1, 5000);
        w.cross(1, 9000);
        QCOMPARE(racecontrol().engine().row(1).laps, 1);
    }
};

QTEST_MAIN(TestRaceScreens)
#include "test_racescreens.moc"
