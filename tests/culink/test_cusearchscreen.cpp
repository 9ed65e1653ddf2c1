/*
 * Tests for the CU search screen: each test shows the "suchecu" screen over fake COM ports, a
 * manual clock and a recording sound, waits until it closes itself, then checks what it tried,
 * played and stored. Three cases are covered: nothing answers (three full searches, an error
 * report, the main menu), a device answers (one search), and a search already marked done in the
 * config (no ports, no sound). init and cleanup rebuild the shared screen manager and holders
 * around every test.
 */
#include "culink/cumodel.h"
#include "culink/register.h"
#include "culink/cusearchscreen.h"
#include "fakecombus.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screen.h"
#include "shell/screenmanager.h"
#include "testsupport.h"

#include <QtTest>

using namespace zvt;

namespace {
// Counts the recorded sound calls whose file ends with the given name and whose second part is
// "MyWAVE_101".
int count(const zvttest::RecordingSound &sound, const char *file)
{
    int n = 0;
    for (const auto &c : sound.calls)
        if (c.first.endsWith(QLatin1String(file)) && c.second == QLatin1String("MyWAVE_101"))
            ++n;
    return n;
}
}

class TestSucheCu : public QObject {
    Q_OBJECT
    QWidget *m_host = nullptr;

private slots:
    // Runs before every test: holders are reset so config and temp state from one test never reach
    // the next.
    void init()
    {
        resetHolders();
        m_host = new QWidget;
        m_host->resize(1024, 768);
        screens().setHost(m_host);
        screens().setScreenSize(1024, 768);
        registerCulinkScreens();
        screens().registerScreen(QStringLiteral("menue"), [](QWidget *h) { return new Screen(QStringLiteral("menue"), h); });
        // 65 entries so that index 64, the search title, exists.
        configform().langlist = QStringList(65, QString());
        configform().langlist[64] = QStringLiteral("SEARCHING PORTS FOR CU");
    }
    // Screens are reset before the host they were parented to is deleted.
    void cleanup()
    {
        screens().reset();
        delete m_host;
        // A try-it data row sets this variable; unsetting it keeps later tests on the real-CU
        // path.
        qunsetenv("ZVT_TRYIT");
    }

    // Nothing answers: three searches, the number showing each COM tried,
    // then the main menu.
    void noDevice_searchesThreeTimesThenOpensTheMainMenu()
    {
        zvttest::ScopedManualClock clk;
        zvttest::RecordingSound sound;
        zvttest::FakePorts ports;
        QStringList shown;
        // Records the number on the screen at each port open, or "gone" if the screen has already
        // closed.
        ports.bus.onOpen = [&](int) {
            auto *s = static_cast<SearchScreen *>(screens().find(QStringLiteral("suchecu")));
            shown.append(s ? s->number()->text() : QStringLiteral("gone"));
        };

        auto *screen = static_cast<SearchScreen *>(screens().show(QStringLiteral("suchecu")));
        QVERIFY(screen);
        QCOMPARE(screen->title()->caption(), QStringLiteral("SEARCHING PORTS FOR CU"));
        QCOMPARE(screen->number()->text(), QString());
        QCOMPARE(screen->number()->font().pixelSize(), 64); // 48 points at scale 1
        QVERIFY(tempform().searchShowsProgress);
        QVector<int> opacity;
        screen->onOpacity = [&](int v) { opacity.append(v); };
        QStringList reports;
        // Captures each error report instead of showing it; returning true lets the search go on
        // to the main menu.
        setErrorPresenter([&reports] {
            reports << tempform().temp21.caption;
            return true;
        });
        QTRY_VERIFY(!screens().find(QStringLiteral("suchecu")));
        // Said over the main menu, with what to check and how to try without a track.
        QTRY_COMPARE(reports.size(), 1);
        setErrorPresenter({});
        QVERIFY2(reports[0].startsWith(langtext(100) + "\t"), qPrintable(reports[0]));
        QVERIFY2(reports[0].contains("COM1") && reports[0].contains("ZVT_TRYIT"), qPrintable(reports[0]));

        // Three searches of 16 COM numbers each: open i shows i % 16 + 1, so open 17 shows "2".
        QCOMPARE(shown.size(), 48);
        for (int i = 0; i < 48; ++i)
            QCOMPARE(shown.at(i), QString::number(i % 16 + 1));
        QCOMPARE(count(sound, "welcome.wav"), 1);
        QCOMPARE(count(sound, "plop.wav"), 3);
        // The same "X" tag that searchAlreadyDone sets to skip the search.
        QCOMPARE(configform().cuslots[1].cul1.tag, QStringLiteral("X"));
        QCOMPARE(configform().cuports, QStringLiteral("0"));
        QVERIFY(!tempform().searchShowsProgress);
        QVERIFY(screens().find(QStringLiteral("menue")));
        // Fade in 0..225, fade out 230..5, in steps of 15.
        QCOMPARE(opacity.first(), 0);
        QCOMPARE(*std::max_element(opacity.begin(), opacity.end()), 230);
        const int top = opacity.indexOf(230);
        QCOMPARE(opacity.at(top - 1), 225);
        QCOMPARE(opacity.last(), 5);
        // 0 to 225 in steps of 15 is 16 values, and 230 down to 5 is another 16.
        QCOMPARE(opacity.size(), 16 + 16);
    }

    void deviceFound_searchesOnce()
    {
        zvttest::ScopedManualClock clk;
        zvttest::RecordingSound sound;
        zvttest::FakePorts ports;
        // Only device 2 answers, so the first search finds it and the slot caption reads port 02.
        ports.bus.devices[2].answer = CuModel::statusMessage({15, 15, 15, 15, 15, 15, 15, 15}, 0, 0);

        screens().show(QStringLiteral("suchecu"));
        QTRY_VERIFY(!screens().find(QStringLiteral("suchecu")));

        QCOMPARE(count(sound, "plop.wav"), 1);
        QCOMPARE(configform().cuslots[1].cust.caption, QStringLiteral("PORT 02  CU"));
        QVERIFY(screens().find(QStringLiteral("menue")));
    }

    void searchAlreadyDone_noSearchNoWelcome_data()
    {
        QTest::addColumn<bool>("tryIt");
        QTest::newRow("real CU") << false;
        QTest::newRow("try-it mode") << true;
    }
    void searchAlreadyDone_noSearchNoWelcome()
    {
        QFETCH(bool, tryIt);
        if (tryIt)
            qputenv("ZVT_TRYIT", "1");
        zvttest::ScopedManualClock clk;
        zvttest::RecordingSound sound;
        zvttest::FakePorts ports;
        // Marks the search as done, so no port is opened and no sound plays.
        configform().cuslots[1].cul1.tag = QStringLiteral("X");

        auto *screen = static_cast<SearchScreen *>(screens().show(QStringLiteral("suchecu")));
        // The screen says plainly when the CU is a simulated one.
        QCOMPARE(screen->simulatedCaption()->isVisibleTo(screen), tryIt);
        QCOMPARE(screen->simulatedCaption()->text(), QStringLiteral("SIMULATED CU"));
        QTRY_VERIFY(!screens().find(QStringLiteral("suchecu")));

        QVERIFY(sound.calls.isEmpty());
        QVERIFY(ports.bus.opened.isEmpty());
        QVERIFY(screens().find(QStringLiteral("menue")));
    }
};

QTEST_MAIN(TestSucheCu)
#include "test_cusearchscreen.moc"
