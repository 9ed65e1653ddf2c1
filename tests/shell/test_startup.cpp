/*
 * Tests the start screen's first load, its choice and rotation of background pictures, the
 * fade-out at program end, and the /PROGRAMMED switch. The tests replace StartScreen's hooks
 * loadDriverList, loadLanguage, random01 and onOpacity. This lets them see the call order, fix the
 * random pick and record each opacity step. ScopedManualClock accounts the time slept, as slept()
 * shows, and cleanup() resets the screen manager after each test.
 */
#include "shell/backgroundrotation.h"
#include "shell/commandline.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/screenmanager.h"
#include "shell/startscreen.h"
#include "testsupport.h"

#include <QDir>
#include <QImage>
#include <QtTest>

using namespace zvt;

namespace {
void makePicture(const QString &path, QColor c)
{
    // A small single-colour picture is enough for loading. A failed QVERIFY here returns only from
    // this helper.
    QImage img(16, 12, QImage::Format_RGB32);
    img.fill(c);
    QVERIFY(img.save(path));
}
}

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls cleanup() after every test function, so no screen state passes from one test to
    // the next.
    void cleanup() { screens().reset(); }

    void firstRun_createsFoldersAndDefaults()
    {
        zvttest::TempAppData app;
        zvttest::ScopedManualClock clock;
        QVERIFY(!QDir(app.zvt()).exists());
        StartScreen start;
        bool driversLoaded = false, languageLoaded = false;
        start.loadDriverList = [&] { driversLoaded = true; };
        // The language hook checks that the driver list was loaded before it.
        start.loadLanguage = [&] { languageLoaded = true; QVERIFY(driversLoaded); };
        start.load(1024, 768);
        for (const char *sub : {"", "TEMP", "WERBUNG"})
            QVERIFY2(QDir(app.zvt(sub)).exists(), sub);
        QVERIFY(driversLoaded && languageLoaded);
        QCOMPARE(tempform().fahrerlist.size(), 24);
        QCOMPARE(configform().setupdata[8], QString("30"));
        // The default rotation interval in slot 8, 30, becomes a 30000 ms timer.
        QCOMPARE(start.Timer1.interval(), 30000);
        QCOMPARE(start.opacity(), 0);
        QCOMPARE(start.windowTitle(), QString("ZVT - ZAZU ZOV LAPCOUNTER"));
        QVERIFY(tempform().backpiclist.isEmpty());
        QVERIFY(!start.startbackimage()->hasPicture());
    }

    void firstPicture_isRandomAndSkipsUnloadable()
    {
        zvttest::TempAppData app;
        QDir().mkpath(app.zvt("BACKGROUNDS"));
        makePicture(app.zvt("BACKGROUNDS/a.jpg"), Qt::red);
        zvttest::writeAll(app.zvt("BACKGROUNDS/b.jpg"), "not a picture");
        makePicture(app.zvt("BACKGROUNDS/c.png"), Qt::blue);
        makePicture(app.zvt("BACKGROUNDS/d.bmp"), Qt::green);
        StartScreen start;
        // The entries are a, b, c and d, so 0.3 × 4 = 1.2 picks entry 1, b.jpg. That file cannot
        // be loaded, so the next entry, c.png at index 2, is shown.
        start.random01 = [] { return 0.3; }; // 0.3 x 4 = entry 1, which is broken
        start.load(1024, 768);
        // The unloadable file still counts in the list.
        QCOMPARE(tempform().backpiclist.size(), 4);
        QCOMPARE(start.backpictureindex(), 2);
        QVERIFY(start.startbackimage()->path().endsWith("c.png"));

        StartScreen other;
        // 0.99 × 4 = 3.96 picks entry 3.
        other.random01 = [] { return 0.99; };
        other.load(1024, 768);
        QCOMPARE(other.backpictureindex(), 3);
    }

    void rotation_wrapsAndHonoursSettings()
    {
        zvttest::TempAppData app;
        QDir().mkpath(app.zvt("BACKGROUNDS"));
        makePicture(app.zvt("BACKGROUNDS/a.jpg"), Qt::red);
        makePicture(app.zvt("BACKGROUNDS/b.bmp"), Qt::blue);
        StartScreen start;
        // 0.6 × 2 = 1.2 picks entry 1. The next rotation wraps to 0.
        start.random01 = [] { return 0.6; };
        start.load(1024, 768);
        QCOMPARE(start.backpictureindex(), 1);
        start.rotateBackground();
        QCOMPARE(start.backpictureindex(), 0); // wrapped
        // The new interval is read at the next rotation and becomes 45000 ms.
        configform().setupdata[8] = "45";
        start.rotateBackground();
        QCOMPARE(start.backpictureindex(), 1);
        QCOMPARE(start.Timer1.interval(), 45000); // a changed interval applies at the tick
        // Slot 7 set to 1 turns the automatic change off, so the picture stays.
        configform().setupdata[7] = "1";
        start.rotateBackground();
        QCOMPARE(start.backpictureindex(), 1); // automatic change off
    }

    void rotation_stopsAfterOneFruitlessRound()
    {
        BackgroundRotation rot;
        rot.setList({"a", "b", "c"});
        int attempts = 0;
        // When every picture fails, start() tries each of the three once and gives up. After that,
        // advance() makes no further attempts.
        QVERIFY(!rot.start(0.0, [&](const QString &) { ++attempts; return false; }));
        QCOMPARE(attempts, 3);
        QVERIFY(rot.stopped());
        QVERIFY(!rot.advance([&](const QString &) { ++attempts; return true; }));
        QCOMPARE(attempts, 3);

        BackgroundRotation one;
        one.setList({"only"});
        // With one entry, advancing comes back to the same picture.
        QVERIFY(one.start(0.5, [](const QString &) { return true; }));
        QVERIFY(one.advance([](const QString &) { return true; }));
        QCOMPARE(one.index(), 0); // the same picture again

        BackgroundRotation empty;
        // An empty list cannot start and leaves the index at 0.
        QVERIFY(!empty.start(0.7, [](const QString &) { return true; }));
        QCOMPARE(empty.index(), 0);
    }

    void programEnd_fadesOutInStepsOfFive()
    {
        zvttest::TempAppData app;
        zvttest::ScopedManualClock clock;
        StartScreen start;
        start.load(1024, 768);
        QVector<int> seen;
        start.onOpacity = [&](int v) { seen.append(v); };
        start.endProgram();
        // From 255 down to 0 in steps of 5 is 51 steps plus the starting value, 52 values. Each is
        // followed by a 10 ms sleep on the manual clock, 520 ms in all.
        QCOMPARE(seen.size(), 52);
        QCOMPARE(seen.first(), 255);
        QCOMPARE(seen.last(), 0);
        QCOMPARE(clock.slept(), 52 * 10);
    }

    void programmedSwitch_isCaseSensitive_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("programmed");
        // The first argument is the program name and is never taken as the switch. Only an exact,
        // upper-case /PROGRAMMED in a later position counts.
        QTest::newRow("none") << QStringList{"zvt"} << false;
        QTest::newRow("upper") << QStringList{"zvt", "/PROGRAMMED"} << true;
        QTest::newRow("later position") << QStringList{"zvt", "x", "/PROGRAMMED"} << true;
        QTest::newRow("lower") << QStringList{"zvt", "/programmed"} << false;
        QTest::newRow("program name only") << QStringList{"/PROGRAMMED"} << false;
    }
    void programmedSwitch_isCaseSensitive()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, programmed);
        QCOMPARE(isProgrammedSwitch(args), programmed);
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
