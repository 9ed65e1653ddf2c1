// The race board's two layouts on a faked CU: BY PLACE read from a few
// metres (text heights measured in the pixels drawn, cars by place and
// sliding to a new one, gaps, out and finished cars, the clock), and the
// marks both layouts share (why the race stands, the record legend),
// which move nothing of the CLASSIC board.
#include "racescreens/boardmarks.h"
#include "race/boardrow.h"
#include "racescreens/boardrowview.h"
#include "racescreens/placeboardview.h"
#include "racescreens/raceboard.h"
#include "race/raceclock.h"
#include "racescreens/racesetuppanel.h"
#include "racescreenfixture.h"
#include "screens/checks.h"
#include "shell/settings.h"

#include <QLabel>

using namespace zvt;
using zvttest::RaceWorld;
using zvttest::startRace;

namespace {

// Rows of the box that hold ink (dark pixels): the height of what is drawn.
int inkHeight(const QImage &image, const QRect &box)
{
    int first = -1;
    int last = -1;
    const QRect area = box.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 96) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

const PlaceLine *lineOf(PlaceBoardView *view, int row)
{
    for (const PlaceLine &l : view->lines())
        if (l.row == row)
            return &l;
    return nullptr;
}

QStringList driversByPlace(PlaceBoardView *view)
{
    QStringList names;
    for (const PlaceLine &l : view->lines())
        names << l.driver;
    return names;
}

// Where every widget of the classic board is, by name and order.
QStringList classicGeometry(RaceBoard *board)
{
    QStringList out;
    const auto widgets = board->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w == board->standMark() || w == board->recordLegend() || w == board->placeView())
            continue;
        const QRect g = w->geometry();
        out << QStringLiteral("%1 %2,%3 %4x%5 %6")
                   .arg(w->objectName())
                   .arg(g.x())
                   .arg(g.y())
                   .arg(g.width())
                   .arg(g.height())
                   .arg(w->isVisibleTo(board));
    }
    return out;
}

// Pixels that differ outside the given rectangles.
int differingOutside(const QImage &a, const QImage &b, const QVector<QRect> &except)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            bool skipped = false;
            for (const QRect &r : except)
                skipped = skipped || r.contains(x, y);
            if (!skipped && a.pixel(x, y) != b.pixel(x, y))
                ++n;
        }
    return n;
}
}

class TestPlaceBoard : public QObject {
    Q_OBJECT
private slots:
    void gapAndClockTexts_data()
    {
        QTest::addColumn<int>("aheadLaps");
        QTest::addColumn<qint64>("aheadMs");
        QTest::addColumn<int>("laps");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<bool>("training");
        QTest::addColumn<QString>("gap");
        QTest::newRow("same lap: time at the line") << 3 << qint64(12000) << 3 << qint64(12412) << false << "+0,412";
        QTest::newRow("a lap down") << 4 << qint64(15000) << 3 << qint64(11000) << false << "+1 L";
        QTest::newRow("three laps down") << 7 << qint64(28000) << 4 << qint64(17000) << false << "+3 L";
        QTest::newRow("no lap yet") << 1 << qint64(4000) << 0 << qint64(0) << false << "";
        QTest::newRow("over a minute") << 20 << qint64(60000) << 20 << qint64(125500) << false << "+65,500";
        QTest::newRow("training: best laps") << 3 << qint64(3500) << 9 << qint64(3910) << true << "+0,410";
        QTest::newRow("training: no best lap yet") << 3 << qint64(3500) << 0 << qint64(-1) << true << "";
    }
    void gapAndClockTexts()
    {
        QFETCH(int, aheadLaps);
        QFETCH(qint64, aheadMs);
        QFETCH(int, laps);
        QFETCH(qint64, ms);
        QFETCH(bool, training);
        QFETCH(QString, gap);
        BoardRow ahead;
        BoardRow row;
        ahead.started = row.started = true;
        ahead.laps = aheadLaps;
        row.laps = laps;
        ahead.totalMs = aheadMs;
        row.totalMs = ms;
        ahead.best = BoardRow::Best::Set;
        ahead.bestMs = aheadMs;
        row.best = ms < 0 ? BoardRow::Best::Sentinel : BoardRow::Best::Set;
        row.bestMs = ms < 0 ? noLapSentinelMs : ms;
        QCOMPARE(gapToAheadText(ahead, row, training), gap);
    }

    void shortClock()
    {
        QCOMPARE(raceClockShortText(280), QStringLiteral("4:40"));
        QCOMPARE(raceClockShortText(5), QStringLiteral("0:05"));
        QCOMPARE(raceClockShortText(3599), QStringLiteral("59:59"));
        QCOMPARE(raceClockShortText(3723), QStringLiteral("1:02:03"));
        QCOMPARE(raceClockShortText(-3), QStringLiteral("0:00"));
    }

    // From two metres: place and laps at least 36 pixels of ink, names 24
    // (capitals, no accents: the ink height is the capitals' height), at
    // 1024 x 768.
    void byPlace_textsTallEnoughToReadFromTwoMetres()
    {
        RaceWorld w({"HAAS\tPORSCHE\t1\t", "VOGT\tFORD\t2\t", "ROSSI\tFERRARI\t3\t"});
        configform().setupdata[setting::BoardLayout] = QStringLiteral("1");
        QVERIFY(startRace(w, 3, "5", "50"));
        auto *board = w.live<RaceBoard>("RBS");
        QVERIFY(board->byPlace());
        PlaceBoardView *view = board->placeView();
        QVERIFY(view->isVisible());
        QVERIFY(!board->row(1)->isVisible()); // the classic rows hide
        w.cross(1, 10000);
        w.cross(2, 10300);
        w.cross(3, 10600);
        for (int lap = 1; lap <= 4; ++lap) {
            w.cross(1, 10000 + lap * 4000);
            w.cross(2, 10300 + lap * 4100);
            w.cross(3, 10600 + lap * 4200);
        }
        board->refreshNow();
        QCOMPARE(driversByPlace(view), QStringList({"HAAS", "VOGT", "ROSSI"}));
        QVERIFY(view->width() >= 1024 && view->height() == 656); // above the control strip
        const QImage image = view->grab().toImage();
        // The band's edge line below left out: only the text's own ink.
        const QRect band = view->bandOf(1).adjusted(0, 0, 0, -2);
        const int place = inkHeight(image, view->cellRect("place", band));
        const int laps = inkHeight(image, view->cellRect("laps", band));
        const int name = inkHeight(image, view->cellRect("driver", band));
        qInfo("ink heights at 1024 x 768: place %d px, laps %d px, name %d px", place, laps, name);
        QVERIFY2(place >= 36, qPrintable(QString::number(place)));
        QVERIFY2(laps >= 36, qPrintable(QString::number(laps)));
        QVERIFY2(name >= 24, qPrintable(QString::number(name)));
        // Gap, last and best lap: smaller, still large.
        for (const char *cell : {"gap", "last", "best"}) {
            const int h = inkHeight(image, view->cellRect(cell, view->bandOf(2).adjusted(0, 0, 0, -2)));
            QVERIFY2(h >= 18, qPrintable(QStringLiteral("%1: %2").arg(cell).arg(h)));
        }
    }

    // The cars by place; one that overtakes slides to its new place on the
    // program's clock, and the gaps follow the car ahead.
    void byPlace_carsByPlaceSlideToANewPlace()
    {
        RaceWorld w;
        configform().setupdata[setting::BoardLayout] = QStringLiteral("1");
        configform().setupdata[setting::Knockout].clear();
        QVERIFY(startRace(w, 3, "5", "50"));
        auto *board = w.live<RaceBoard>("RBS");
        PlaceBoardView *view = board->placeView();
        w.cross(1, 10000);
        w.cross(2, 10200);
        w.cross(3, 10400);
        w.cross(1, 14000); // Anna: lap 1 at 4,000
        w.cross(2, 14600); // Ben:  lap 1 at 4,400
        w.cross(3, 15400); // Cleo: lap 1 at 5,000
        board->refreshNow();
        view->settle();
        QCOMPARE(driversByPlace(view), QStringList({"Anna", "Ben", "Cleo"}));
        QCOMPARE(lineOf(view, 1)->gap, QString());
        QCOMPARE(lineOf(view, 2)->gap, QStringLiteral("+0,400"));
        QCOMPARE(lineOf(view, 3)->gap, QStringLiteral("+0,600")); // to Ben, not to the leader
        const int firstTop = view->bandOf(1).top();
        const int thirdTop = view->bandOf(3).top();
        QVERIFY(thirdTop > firstTop);

        // Cleo's two quick laps take her past both.
        w.cross(1, 18000);
        w.cross(3, 18900);
        w.cross(3, 22400);
        board->refreshNow();
        QCOMPARE(driversByPlace(view), QStringList({"Cleo", "Anna", "Ben"}));
        QCOMPARE(lineOf(view, 3)->gap, QString());
        QCOMPARE(lineOf(view, 1)->gap, QStringLiteral("+1 L"));
        QCOMPARE(lineOf(view, 2)->gap, QStringLiteral("+1 L"));
        QVERIFY(view->sliding());
        QCOMPARE(view->bandOf(3).top(), thirdTop); // still where she was
        w.clock.advance(PlaceBoardView::slideMs / 3);
        const int between = view->bandOf(3).top();
        QVERIFY2(between < thirdTop && between > firstTop, qPrintable(QString::number(between)));
        w.clock.advance(PlaceBoardView::slideMs);
        QCOMPARE(view->bandOf(3).top(), firstTop);
        QTRY_VERIFY(!view->sliding());
    }

    // Out and finished look different: struck and greyed with the reason,
    // or in colour with a chequered mark. The clock: time left, m:ss.
    void byPlace_outAndFinishedApart_clockWithItsCaption()
    {
        RaceWorld w;
        configform().setupdata[setting::BoardLayout] = QStringLiteral("1");
        configform().setupdata[setting::Knockout] = QStringLiteral("X");
        configform().setupdata[setting::EndMode] = QStringLiteral("1"); // all cars finish
        QVERIFY(startRace(w, 3, "5", "2"));
        auto *board = w.live<RaceBoard>("RBS");
        PlaceBoardView *view = board->placeView();
        board->refreshNow();
        QCOMPARE(view->header().clockCaption, langtext(235));
        QCOMPARE(view->header().clock, QStringLiteral("5:00"));
        QCOMPARE(view->header().lap, QStringLiteral("0 / 2"));
        racecontrol().updateraceclock();
        board->refreshNow();
        QCOMPARE(view->header().clock, QStringLiteral("4:59"));

        w.cross(1, 10000);
        w.cross(2, 10200);
        w.cross(3, 10400);
        w.cross(1, 14000);
        w.cross(2, 20200); // 10 s: slower than the knock-out's 4,80
        w.cross(1, 18000); // Anna finishes
        board->refreshNow();
        QCOMPARE(lineOf(view, 1)->state, PlaceLine::State::Finished);
        QCOMPARE(lineOf(view, 2)->state, PlaceLine::State::Out);
        QCOMPARE(lineOf(view, 2)->outReason, QStringLiteral("TOO SLOW"));
        QCOMPARE(lineOf(view, 3)->state, PlaceLine::State::Racing);
        QCOMPARE(view->header().lap, QStringLiteral("2 / 2"));

        const QImage image = view->grab().toImage();
        const QRect ben = view->bandOf(2);
        const QRect anna = view->bandOf(1);
        // Greyed: the out car's band is grey, the finished car's is not.
        const QColor outGround = image.pixelColor(view->cellRect("gap", ben).left() + 2, ben.top() + 3);
        const QColor finishedGround = image.pixelColor(view->cellRect("gap", anna).left() + 2, anna.top() + 3);
        QCOMPARE(outGround.saturation(), 0);
        QVERIFY(finishedGround.saturation() > 0 || finishedGround == QColor(Qt::white));
        QVERIFY(outGround != finishedGround);
    }

    // Why the race stands, on both layouts: a pause, and the holds with
    // their reasons. On the CLASSIC board nothing moves and nothing outside
    // the mark changes; when the race goes on, the board is as before.
    void standMark_bothLayouts_classicUnmoved_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("kind"); // -1 pause, else the hold
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("reason");
        for (const char *layout : {"0", "1"}) {
            const QString name = QString::fromLatin1(layout) == "0" ? "classic" : "by place";
            QTest::newRow(qPrintable(name + ": paused")) << layout << -1 << "PAUSED" << "";
            QTest::newRow(qPrintable(name + ": CU silent")) << layout << int(RaceEvents::Hold::CuOut) << "HELD"
                                                            << "THE CU DOES NOT ANSWER";
            QTest::newRow(qPrintable(name + ": cable out")) << layout << int(RaceEvents::Hold::LinkLost) << "HELD"
                                                            << "CONNECTION TO THE CU LOST";
            QTest::newRow(qPrintable(name + ": CU start light"))
                << layout << int(RaceEvents::Hold::CuStopped) << "HELD" << "CU START LIGHT";
        }
    }
    void standMark_bothLayouts_classicUnmoved()
    {
        QFETCH(QString, layout);
        QFETCH(int, kind);
        QFETCH(QString, word);
        QFETCH(QString, reason);
        RaceWorld w;
        configform().setupdata[setting::BoardLayout] = layout;
        QVERIFY(startRace(w, 3, "5", "50"));
        auto *board = w.live<RaceBoard>("RBS");
        w.cross(1, 10000);
        w.cross(1, 14000);
        board->refreshNow();
        const QStringList geometry = classicGeometry(board);
        const QImage before = board->grab().toImage();
        StandMark *mark = board->standMark();
        QVERIFY(!mark->isVisible());

        RaceEvents &events = racecontrol().events();
        if (kind < 0)
            emit events.paused(4000);
        else
            emit events.holdBegan(RaceEvents::Hold(kind), 4000);
        QVERIFY(mark->isVisible());
        QCOMPARE(mark->word(), word);
        QCOMPARE(mark->reason(), reason);
        // Large: a fifth of the board's width at least, and readable.
        QVERIFY(mark->width() >= 512 && mark->height() >= 120);
        const double contrast = zvtscreens::contrastRatio(zvtscreens::luminance(mark->background().rgb()),
                                                          zvtscreens::luminance(mark->foreground().rgb()));
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        board->refreshNow();
        QCOMPARE(classicGeometry(board), geometry);
        const QImage during = board->grab().toImage();
        if (layout == "0")
            QCOMPARE(differingOutside(before, during, {mark->geometry()}), 0);

        if (kind < 0)
            emit events.resumed(4000);
        else
            emit events.holdEnded(4000);
        QVERIFY(!mark->isVisible());
        board->refreshNow();
        QCOMPARE(differingOutside(before, board->grab().toImage(), {}), 0);
    }

    // The record colours get a legend while a mark shows; on the classic
    // board it takes the empty strip above LAPS and TIME and moves nothing.
    void recordLegend_showsWithAMark_classicUnmoved()
    {
        RaceWorld w({"Anna\tRed\t1\t", "Ben\tBlue\t2\t"});
        QVERIFY(startRace(w, 3, "5", "50"));
        auto *board = w.live<RaceBoard>("RBS");
        QVERIFY(!board->byPlace()); // CLASSIC is the default
        QVERIFY(!board->placeView()->isVisible());
        const QStringList geometry = classicGeometry(board);
        QVERIFY(!board->recordLegend()->isVisible());
        emit racecontrol().events().recordLap(1, 3800, RaceEvents::Record::AllTime, 3850);
        QVERIFY(board->recordLegend()->isVisible());
        QCOMPARE(classicGeometry(board), geometry);
        // It lies between the titles, clear of every title's text.
        const QRect legend = board->recordLegend()->geometry();
        for (QLabel *l : board->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            if (l->isVisible() && !l->text().isEmpty())
                QVERIFY2(!legend.intersects(l->geometry()), qPrintable(l->text()));
        emit racecontrol().events().raceStarted(RaceStart{});
        QVERIFY(!board->recordLegend()->isVisible());
    }
};

QTEST_MAIN(TestPlaceBoard)
#include "test_placeboard.moc"
