/*
 * Tests the COM port search against a fake bus of sixteen COM numbers, where each device is given
 * a scripted answer, an open error or a failing write. Every test starts from cleared holders and
 * default hooks, sets up a manual clock and the fake ports, runs searchcu once, and then reads the
 * shared configform results. Those results are the per-COM line in comlist, the slot captions and
 * visibility, portlist and the count in cuports, along with the slept time, the sounds and the
 * hook calls. The last test instead uses the real port objects, with COM1 mapped to the built-in
 * simulated CU through environment variables.
 */
#include "culink/cumodel.h"
#include "culink/ports.h"
#include "culink/searchcu.h"
#include "culink/simulatedport.h"
#include "fakecombus.h"
#include "shell/holders.h"
#include "testsupport.h"

#include <QtTest>

using namespace zvt;
using zvttest::FakePorts;

namespace {
// A status message that the search takes for a CU, as the tests show by expecting the type "CU"
// wherever a device answers with it.
QByteArray status()
{
    return CuModel::statusMessage({15, 15, 15, 15, 15, 15, 15, 15}, 0, 0);
}

// Lists the captions of the visible slots 1 to 8 in slot order. Hidden slots are skipped, so the
// list is as long as the number of devices placed in slots.
QStringList slotCaptions()
{
    QStringList out;
    for (int j = 1; j <= 8; ++j)
        if (configform().cuslots[j].custVisible)
            out.append(configform().cuslots[j].cust.caption);
    return out;
}
}

class TestSearchCu : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test. Resetting the hooks keeps the recording lambdas of one test from
    // reaching the next.
    void init()
    {
        resetHolders();
        searchHooks() = SearchHooks();
    }

    void com3Device_fillsSlotPortlistComlistAndCount()
    {
        // The manual clock counts the search's waits, so slept() can be checked without real
        // delays.
        zvttest::ScopedManualClock clk;
        zvttest::RecordingSound sound;
        FakePorts ports;
        // Only COM3 answers. Every other COM number has no device and gets the "no such port" line
        // with code 1, as the check on index 0 shows.
        ports.bus.devices[3].answer = status();

        searchcu();

        const ConfigForm &cf = configform();
        QCOMPARE(cf.cuslots[1].cust.caption, QStringLiteral("PORT 03  CU"));
        QVERIFY(cf.cuslots[1].custVisible && cf.cuslots[1].cul1Visible && cf.cuslots[1].cudpVisible);
        for (int j = 2; j <= 8; ++j) {
            QCOMPARE(cf.cuslots[j].cust.caption, QStringLiteral("N/A"));
            QVERIFY(!cf.cuslots[j].custVisible && !cf.cuslots[j].cul1Visible && !cf.cuslots[j].cudpVisible);
        }
        // Index 0 of portlist stays empty, and index i holds the COM number of slot i.
        QCOMPARE(cf.portlist, QStringList({QString(), QStringLiteral("3")}));
        QCOMPARE(cf.cuports, QStringLiteral("1"));
        // There is one line per COM number, at index com - 1, found or not.
        QCOMPARE(cf.comlist.size(), 16);
        QCOMPARE(cf.comlist.at(2), QStringLiteral("PORT 3  CU"));
        QCOMPARE(cf.comlist.at(0), QStringLiteral("PORT 1   1  no such port    PORT  1"));
        // Only the COM number that opened costs the 100 ms wait.
        QCOMPARE(clk.slept(), qint64(100));
        // The search port must be closed again once the search ends.
        QVERIFY(!ports.search->isOpen());
        QCOMPARE(sound.calls.size(), 1);
        QVERIFY(sound.calls.at(0).first.endsWith(QLatin1String("plop.wav")));
        QCOMPARE(sound.calls.at(0).second, QStringLiteral("MyWAVE_101"));
    }

    // Each row gives the bytes COM5 answers, its expected comlist line (index 4) and the expected
    // slot captions. Captions pad the COM number to two digits ("05"), while the comlist line
    // keeps it plain ("5"). An answer holding both marks fills two slots, RZ first, while its line
    // says CU. A silent device, or an answer not starting with '?', gives a line with no type.
    void answerKinds_giveTypeAndSlots_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("status") << status() << "PORT 5  CU" << QStringList{"PORT 05  CU"};
        QTest::newRow("other device") << QByteArray("?#$") << "PORT 5  RZ" << QStringList{"PORT 05  RZ"};
        QTest::newRow("both marks count twice") << QByteArray("?#$") + status() << "PORT 5  CU"
                                                << QStringList{"PORT 05  RZ", "PORT 05  CU"};
        // Cars crossed the line before the search: the CU answers with a lap.
        QTest::newRow("lap message") << CuModel::lapMessage(1, 12345) << "PORT 5  CU" << QStringList{"PORT 05  CU"};
        // The car digit is replaced by '9', so the message keeps the lap shape but names no car
        // the search accepts, and it is typed NONE.
        QByteArray badCar = CuModel::lapMessage(1, 12345);
        badCar[1] = '9';
        QTest::newRow("lap shape, car 9") << badCar << "PORT 5  NONE" << QStringList{};
        QTest::newRow("lap without its end") << CuModel::lapMessage(1, 12345).chopped(1) << "PORT 5  NONE"
                                             << QStringList{};
        QTest::newRow("unknown answer") << QByteArray("?x$") << "PORT 5  NONE" << QStringList{};
        QTest::newRow("not beginning with ?") << QByteArray("x") + status() << "PORT 5  " << QStringList{};
        QTest::newRow("silent") << QByteArray() << "PORT 5  " << QStringList{};
    }
    // The count and the portlist follow the captions. For the "both marks" row that is two
    // captions, cuports "2" and a portlist of 3 entries.
    void answerKinds_giveTypeAndSlots()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        zvttest::ScopedManualClock clk;
        FakePorts ports;
        ports.bus.devices[5].answer = answer;

        searchcu();

        QCOMPARE(configform().comlist.at(4), line);
        QCOMPARE(slotCaptions(), expected);
        QCOMPARE(configform().cuports, QString::number(expected.size()));
        QCOMPARE(configform().portlist.size(), expected.size() + 1);
    }

    // Three devices on COM9, COM12 and COM16 each cost one 100 ms wait, giving 300 ms in total.
    void twoDigitComNumbers_keepBothDigits()
    {
        zvttest::ScopedManualClock clk;
        FakePorts ports;
        ports.bus.devices[9].answer = status();
        ports.bus.devices[12].answer = status();
        ports.bus.devices[16].answer = "?#$";

        searchcu();

        QCOMPARE(slotCaptions(), QStringList({"PORT 09  CU", "PORT 12  CU", "PORT 16  RZ"}));
        QCOMPARE(configform().comlist.at(8), QStringLiteral("PORT 9  CU"));
        QCOMPARE(configform().comlist.at(11), QStringLiteral("PORT 12  CU"));
        QCOMPARE(configform().comlist.at(15), QStringLiteral("PORT 16  RZ"));
        QCOMPARE(configform().portlist, QStringList({"", "9", "12", "16"}));
        QCOMPARE(clk.slept(), qint64(300));
    }

    // Error lines carry the code right-aligned in two characters, " 2" beside "-3", then the
    // message and the COM number again. A failing port does not stop the search: COM8 after it is
    // still found.
    void failingPorts_giveErrorLinesAndTheSearchGoesOn()
    {
        zvttest::ScopedManualClock clk;
        FakePorts ports;
        ports.bus.devices[4].openError = {2, QStringLiteral("Permission denied")};
        ports.bus.devices[6].answer = status();
        // COM6 opens but its write fails, so it gets code 7 "write failed" instead of a type.
        ports.bus.devices[6].failWrite = true;
        ports.bus.devices[7].openError = {-3, QStringLiteral("odd")};
        ports.bus.devices[8].answer = status();

        searchcu();

        const QStringList &lines = configform().comlist;
        QCOMPARE(lines.at(3), QStringLiteral("PORT 4   2  Permission denied    PORT  4"));
        QCOMPARE(lines.at(5), QStringLiteral("PORT 6   7  write failed    PORT  6"));
        QCOMPARE(lines.at(6), QStringLiteral("PORT 7  -3  odd    PORT  7"));
        QCOMPARE(lines.at(7), QStringLiteral("PORT 8  CU"));
        QCOMPARE(lines.at(15), QStringLiteral("PORT 16   1  no such port    PORT  16"));
        QCOMPARE(slotCaptions(), QStringList({"PORT 08  CU"}));
        // COM6 opened but its write failed: no wait, and it was closed again.
        QCOMPARE(clk.slept(), qint64(100));
        // A holder of 0 means no port holds the COM6 device any more.
        QCOMPARE(ports.bus.devices[6].holder, 0);
    }

    // Before the search, race ports 1 to 3 hold COM2, COM7 and COM9. Afterwards two CUs are found
    // (COM2 and COM5), so ports 1 and 2 are reopened on those numbers. Port 3 lies beyond the
    // count and is closed, which frees COM9.
    void racePortsOpenBefore_areReopenedOnTheNewNumbersUpToTheCount()
    {
        zvttest::ScopedManualClock clk;
        FakePorts ports;
        ports.bus.devices[2].answer = status();
        ports.bus.devices[5].answer = status();
        // Default devices are present but silent, so the race ports can open COM7 and COM9 without
        // the search typing them.
        ports.bus.devices.insert(7, {});
        ports.bus.devices.insert(9, {});
        // Ports 1 to 3 hold devices (port 1 holds COM2, which the search
        // must reach too); port 4 is closed.
        int com[4] = {0, 2, 7, 9};
        // Index 0 of com is unused, matching race ports numbered from 1.
        for (int i = 1; i <= 3; ++i) {
            ports.race[i]->setComNumber(com[i]);
            QVERIFY(ports.race[i]->open());
        }

        searchcu();

        QCOMPARE(configform().cuports, QStringLiteral("2"));
        QVERIFY(ports.race[1]->isOpen());
        QCOMPARE(ports.race[1]->comNumber(), 2);
        QVERIFY(ports.race[2]->isOpen());
        QCOMPARE(ports.race[2]->comNumber(), 5);
        QVERIFY(!ports.race[3]->isOpen());
        QVERIFY(!ports.race[4]->isOpen());
        QCOMPARE(ports.bus.devices[9].holder, 0);
    }

    // Ten CUs answer but there are only eight slots: cuports stops at "8" and portlist at 9
    // entries. The comlist still records COM10 at index 9, so probing runs on past the eighth
    // device.
    void moreThanEightDevices_countStopsAtEight()
    {
        zvttest::ScopedManualClock clk;
        FakePorts ports;
        for (int com = 1; com <= 10; ++com)
            ports.bus.devices[com].answer = status();

        searchcu();

        QCOMPARE(configform().cuports, QStringLiteral("8"));
        QCOMPARE(configform().portlist.size(), 9);
        QCOMPARE(configform().cuslots[8].cust.caption, QStringLiteral("PORT 08  CU"));
        QCOMPARE(configform().comlist.at(9), QStringLiteral("PORT 10  CU"));
    }

    // progressOn sets the search screen's flag. setupOpen stands for the setup screen being open,
    // marked by the caption "JA".
    void screensWatching_getProgressAndFeedback_data()
    {
        QTest::addColumn<bool>("progressOn");
        QTest::addColumn<bool>("setupOpen");
        QTest::newRow("nobody watches") << false << false;
        QTest::newRow("search screen") << true << false;
        QTest::newRow("setup screen") << false << true;
    }
    void screensWatching_getProgressAndFeedback()
    {
        QFETCH(bool, progressOn);
        QFETCH(bool, setupOpen);
        zvttest::ScopedManualClock clk;
        zvttest::RecordingSound sound;
        FakePorts ports;
        ports.bus.devices[2].answer = status();
        ports.bus.devices[11].answer = "?#$";
        QList<int> progress, found;
        // The hooks record each probed COM number and each deviceFound argument.
        searchHooks().showProgress = [&](int com) { progress.append(com); };
        searchHooks().deviceFound = [&](int r) { found.append(r); };
        tempform().searchShowsProgress = progressOn;
        tempform().cusetupactive.caption = setupOpen ? QStringLiteral("JA") : QString();

        searchcu();

        QList<int> all;
        for (int k = 1; k <= 16; ++k)
            all.append(k);
        // Progress is reported for all sixteen COM numbers, but only when the search screen asks
        // for it.
        QCOMPARE(progress, progressOn ? all : QList<int>());
        // With the setup screen open, deviceFound gets 1 and then 2, one call for each of the two
        // devices (COM2 and COM11).
        QCOMPARE(found, setupOpen ? QList<int>({1, 2}) : QList<int>());
        int clicks = 0;
        for (const auto &c : sound.calls)
            if (c.first.endsWith(QLatin1String("click_a1.wav")) && c.second == QLatin1String("MyWAVE_101"))
                ++clicks;
        // One click sound on MyWAVE_101 for each found device, and none when the setup screen is
        // closed.
        QCOMPARE(clicks, setupOpen ? 2 : 0);
    }

    // The real port objects, with COM1 mapped to the built-in simulated CU.
    void tryItMode_findsTheSimulatedCuOnCom1()
    {
        zvttest::ScopedManualClock clk;
        // Only COM1 stays live. The other fifteen are switched off with "none", and any simulated
        // CU left from before is forgotten before the real ports are installed.
        qputenv("ZVT_TRYIT", "1");
        for (int k = 2; k <= 16; ++k)
            qputenv(QByteArray("ZVT_COM" + QByteArray::number(k)).constData(), "none");
        forgetSimulatedCus();
        installPorts();

        searchcu();

        QCOMPARE(configform().comlist.at(0), QStringLiteral("PORT 1  CU"));
        // A switched-off COM gets an error line with code 1 that names its variable.
        QCOMPARE(configform().comlist.at(1), QStringLiteral("PORT 2   1  COM2 is switched off (ZVT_COM2=none)    PORT  2"));
        QCOMPARE(configform().cuslots[1].cust.caption, QStringLiteral("PORT 01  CU"));
        QCOMPARE(configform().cuports, QStringLiteral("1"));
        // The race port reaches the same CU once the search port let go.
        PortService *race = configform().MSComm[1];
        // portlist.at(1) is the COM number of slot 1, here "1".
        race->setComNumber(configform().portlist.at(1).toInt());
        QVERIFY(race->open());
        QVERIFY(race->write(QByteArray("\x22\x3F")));
        // The answer is read only after the manual clock has moved 20 ms.
        clk.advance(20);
        QVERIFY(race->readAll().startsWith("?"));
        race->close();

        // Removes the environment and the simulated CUs again, so later tests do not find COM1
        // mapped.
        qunsetenv("ZVT_TRYIT");
        for (int k = 2; k <= 16; ++k)
            qunsetenv(QByteArray("ZVT_COM" + QByteArray::number(k)).constData());
        forgetSimulatedCus();
    }
};

QTEST_GUILESS_MAIN(TestSearchCu)
#include "test_searchcu.moc"
