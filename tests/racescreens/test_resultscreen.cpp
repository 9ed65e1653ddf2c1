// The result ceremony: places, flags, the ticker and CONTINUE.
#include "culink/cupoll.h"
#include "culink/laptime.h"
#include "racescreens/resultceremony.h"
#include "racescreenfixture.h"
#include "shell/controls.h"
#include "shell/format.h"

#include <QLabel>

using namespace zvt;
using zvttest::RaceWorld;

namespace {
// Drives a race on the engine alone: every lap goes through the poller's feed.
void lap(int car, const QString &time)
{
    CuLap l;
    l.port = 1;
    l.car = car;
    // secondsTextToMs reads comma-decimal text such as "4,500", and value_or(0) turns text it
    // cannot read into a 0 ms lap.
    l.lapMs = secondsTextToMs(time).value_or(0);
    // The lap goes straight into the poller's feed, so no port or poll cycle is involved.
    cupoller().feed().putLap(l);
    // processlaps runs at once so the engine counts the fed lap before the next call; without it,
    // laps would wait in the feed.
    racecontrol().engine().processlaps();
}

void startRace(const QString &mode = QStringLiteral("SINGLE RACE"))
{
    RaceSettings settings;
    settings.knockout = false;
    // restzeit is set on the engine state before startRace, so the race starts with it.
    racecontrol().engine().state().restzeit = 300;
    racecontrol().engine().startRace(mode, QStringLiteral("50"), settings);
}

ResultScreen *openResult(RaceWorld &w)
{
    // The screen is shown by name, and live<ResultScreen> then finds its instance; it is null if
    // no such screen is live, which callers check with QVERIFY.
    screens().show(QStringLiteral("siegerehrung"));
    auto *s = w.live<ResultScreen>("siegerehrung");
    if (s) {
        // Timer1 is started with a zero interval, and processEvents lets its tick run before the
        // test reads labels, flags and ticker.
        s->Timer1.start(0);
        QCoreApplication::processEvents();
    }
    return s;
}
}

class TestResultScreen : public QObject {
    Q_OBJECT
private slots:
    void threeCars_fillThreePlacesAndTheTicker()
    {
        // Rows are tab-separated; the last field is the flag file, left empty for Ben.
        RaceWorld w({"Anna\tRed\t1\tat.png", "Ben\tBlue\t2\t", "Cleo\tGreen\t3\tde.png"});
        // The flag images must exist under _FLAGGEN; each save is verified so a missing file
        // cannot pass as "no picture".
        QDir().mkpath(w.appdata.zvt("_FLAGGEN"));
        for (const char *f : {"at.png", "de.png"}) {
            QImage img(8, 8, QImage::Format_RGB32);
            img.fill(Qt::red);
            QVERIFY(img.save(w.appdata.zvt(QStringLiteral("_FLAGGEN/") + f)));
        }
        startRace();
        for (int car : {1, 2, 3})
            lap(car, QStringLiteral("1,000")); // first crossings start the cars
        // Anna: 4,500 + 62,125 = 66,625 over 2 laps, best 4,500; Ben: one 4,000 lap; so places go
        // by laps, then time.
        lap(1, QStringLiteral("4,500"));
        lap(2, QStringLiteral("4,000"));
        lap(1, QStringLiteral("62,125")); // Anna: 2 laps, 66,625
        // Cleo never completes a lap.

        ResultScreen *s = openResult(w);
        QVERIFY(s);
        QCOMPARE(s->opacity(), 240);
        // The last sound file played is compared as one whole string, including its "@102" suffix.
        QCOMPARE(w.soundFiles().last(), QStringLiteral("jubel.wav@102"));
        QCOMPARE(s->continueButton()->caption(), QStringLiteral("CONTINUE"));
        QCOMPARE(s->placeLabel(1)->text(),
                 QStringLiteral("Anna\nRed\nLAPS: 2\nTIME: ") + formattime(QStringLiteral("66,625"))
                     + QStringLiteral("\nBEST LAP: 4,500"));
        QCOMPARE(s->placeLabel(2)->text().section('\n', 0, 0), QStringLiteral("Ben"));
        QVERIFY(s->placeLabel(2)->text().endsWith(QStringLiteral("LAPS: 1\nTIME: ") + formattime("4,000")
                                                  + QStringLiteral("\nBEST LAP: 4,000")));
        // No counted lap: empty laps, time and best lap.
        QCOMPARE(s->placeLabel(3)->text(), QStringLiteral("Cleo\nGreen\nLAPS: \nTIME: \nBEST LAP: "));
        // Readable from the track: 24 pixels at 1024 x 768, and it fits its box.
        for (int p = 1; p <= 3; ++p) {
            QVERIFY(s->placeLabel(p)->font().pixelSize() >= 24);
            QCOMPARE(captionFont(s->placeLabel(p)).pixelSize(), s->placeLabel(p)->font().pixelSize());
        }
        // With three drivers, places 4 to 6 stay empty.
        for (int p = 4; p <= 6; ++p)
            QCOMPARE(s->placeLabel(p)->text(), QString());
        // Flags by driver name.
        QVERIFY(s->placeFlag(1)->path().endsWith(QLatin1String("_FLAGGEN/at.png")));
        // Ben's empty flag field leaves his flag without a picture.
        QVERIFY(!s->placeFlag(2)->hasPicture());
        QVERIFY(s->placeFlag(3)->path().endsWith(QLatin1String("_FLAGGEN/de.png")));

        // One pass names every place in order; Cleo's L: and T: stay blank.
        const QString once = QStringLiteral(" +++ P: 1  Anna   L: 2   T: ") + formattime("66,625")
            + QStringLiteral(" +++ P: 2  Ben   L: 1   T: ") + formattime("4,000")
            + QStringLiteral(" +++ P: 3  Cleo   L:    T: ");
        // The ticker text is that pass five times over.
        QCOMPARE(s->lbtext(), once.repeated(5));
        QCOMPARE(s->laufband()->text(), s->lbtext());
        // The ticker starts at 1 and its 50 ms timer is already running: on
        // a slow machine it may have moved on by some steps.
        const int start = s->lbpos();
        // The position starts at 1 and grows by 10 a step, so every value it can have keeps (start
        // - 1) % 10 == 0.
        QVERIFY2(start >= 1 && (start - 1) % 10 == 0, qPrintable(QString::number(start)));
        // The ticker is as wide as its text and moves 10 twips a step.
        const int width = s->tickerWidthTwips();
        QVERIFY(width > 15375);
        // Twips become pixels at 15 per pixel, rounded.
        QCOMPARE(s->laufband()->width(), qRound(width / 15.0));
        s->scrollticker();
        s->scrollticker();
        // Two steps move the position by 2 x 10 = 20.
        QCOMPARE(s->lbpos(), start + 20);
        // The label's x is minus the position in pixels; for example, position 21 gives
        // -qRound(1.4) = -1.
        QCOMPARE(s->laufband()->x(), -qRound((start + 20) / 15.0));
        // It jumps back once it has moved by one of its five copies.
        while (s->lbpos() != 0) {
            // The position never reaches a fifth of the width, the length of one copy, before it
            // jumps back to 0.
            QVERIFY(s->lbpos() < width / 5);
            s->scrollticker();
        }
        QCOMPARE(s->laufband()->x(), 0);
        QCOMPARE(s->tickerTimer.interval(), 50);
        QVERIFY(s->tickerTimer.isActive());

        QVector<int> fade;
        // onOpacity records each fade value the screen sets.
        s->onOpacity = [&fade](int v) { fade << v; };
        QTest::mouseClick(s->continueButton(), Qt::LeftButton);
        QCOMPARE(fade.first(), 240);
        QCOMPARE(fade.last(), 0);
        // After the fade reaches 0, the screen is no longer live.
        QVERIFY(!w.live("siegerehrung"));
    }

    void sameDriverName_twice_bothShowTheFirstRowsFlag()
    {
        // Both rows carry the same name, so a lookup by name finds the first row, and both places
        // get at.png.
        RaceWorld w({"Anna\tRed\t1\tat.png", "Anna\tBlue\t2\tde.png"});
        QDir().mkpath(w.appdata.zvt("_FLAGGEN"));
        for (const char *f : {"at.png", "de.png"}) {
            QImage img(8, 8, QImage::Format_RGB32);
            img.fill(Qt::blue);
            QVERIFY(img.save(w.appdata.zvt(QStringLiteral("_FLAGGEN/") + f)));
        }
        startRace();
        ResultScreen *s = openResult(w);
        QVERIFY(s->placeFlag(1)->path().endsWith(QLatin1String("at.png")));
        QVERIFY(s->placeFlag(2)->path().endsWith(QLatin1String("at.png")));
    }

    void training_fastestBestLapIsFirst()
    {
        RaceWorld w;
        startRace(QStringLiteral("TRAINING"));
        for (int car : {1, 2})
            lap(car, QStringLiteral("1,000"));
        lap(1, QStringLiteral("5,000"));
        lap(1, QStringLiteral("5,000"));
        // In TRAINING the best lap ranks: Ben's single 4,250 lap beats Anna's two laps of 5,000.
        lap(2, QStringLiteral("4,250"));
        ResultScreen *s = openResult(w);
        QCOMPARE(s->placeLabel(1)->text().section('\n', 0, 0), QStringLiteral("Ben"));
        QCOMPARE(s->placeLabel(2)->text().section('\n', 0, 0), QStringLiteral("Anna"));
    }
};

QTEST_MAIN(TestResultScreen)
#include "test_resultscreen.moc"
