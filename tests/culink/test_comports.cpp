/*
 * Tests the COM-port layer: how serial device names are ordered, and how each COM number is
 * resolved from the ZVT_COMn and ZVT_TRYIT environment variables. It also covers how ComPort
 * objects reach a simulated CU, how a tracing wrapper writes each write and read to a trace file
 * that the reader parses back, and how try-it demo data is seeded. Tests that change the
 * environment use ScopedEnv, which restores each variable when the test ends. Tests that depend on
 * timing install a manual clock and move it forward with advance, so times in the expected output
 * are exact. The cleanup slot calls forgetSimulatedCus after every test function.
 */
#include "culink/commapping.h"
#include "culink/comport.h"
#include "culink/ports.h"
#include "culink/simulatedport.h"
#include "culink/trace.h"
#include "culink/tracereader.h"
#include "culink/tryit.h"
#include "fakecombus.h"
#include "shell/datafolder.h"
#include "testsupport.h"

#include <QSerialPort>
#include <QtTest>

using namespace zvt;

namespace {
// Sets environment variables for one test and restores them afterwards.
class ScopedEnv {
public:
    // Saves the old value only on the first set of a name, so a second set in the same test still
    // restores the value from before the test. A variable that was not set is saved as nullopt.
    void set(const char *name, const QByteArray &value)
    {
        if (!m_old.contains(name))
            m_old.insert(name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
        qputenv(name, value);
    }
    // Puts every touched variable back into its earlier state, either set to its old contents or
    // unset, so no test's settings reach the next test.
    ~ScopedEnv()
    {
        for (auto it = m_old.begin(); it != m_old.end(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }
private:
    // Key is the variable name; the value is its contents before the first set, or nullopt if it
    // was not set.
    QMap<QByteArray, std::optional<QByteArray>> m_old;
};

// Writes the JSON to scenario.json inside the temporary directory and returns that path, which
// callers put after "sim:" in ZVT_COMn. The file lasts only as long as the QTemporaryDir.
QString writeScenario(const QTemporaryDir &dir, const QByteArray &json)
{
    const QString path = dir.filePath(QStringLiteral("scenario.json"));
    zvttest::writeAll(path, json);
    return path;
}
}

class TestComPorts : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this slot after each test function. Because two ComPort objects on one COM
    // number share a simulated CU, this keeps that shared state from crossing tests.
    void cleanup() { forgetSimulatedCus(); }

    void orderSerialDevices_putsUsbAdaptersFirstInNumberOrder_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("ordered");
        // USB adapters (ttyUSB) come first, then ttyACM, then ttyAMA, with ttyS last.
        QTest::newRow("linux mix") << QStringList{"ttyS0", "ttyUSB1", "ttyACM0", "ttyUSB0", "ttyAMA0"}
                                   << QStringList{"ttyUSB0", "ttyUSB1", "ttyACM0", "ttyAMA0", "ttyS0"};
        // Numbers compare as numbers, so ttyUSB2 comes before ttyUSB10 and ttyS9 before ttyS10,
        // which a plain string sort would reverse.
        QTest::newRow("numbers, not letters") << QStringList{"ttyUSB10", "ttyUSB2", "ttyS10", "ttyS9"}
                                              << QStringList{"ttyUSB2", "ttyUSB10", "ttyS9", "ttyS10"};
        QTest::newRow("mac") << QStringList{"cu.Bluetooth-Incoming-Port", "cu.usbmodem14101", "cu.usbserial-1420"}
                             << QStringList{"cu.usbserial-1420", "cu.usbmodem14101", "cu.Bluetooth-Incoming-Port"};
        // A name listed twice appears once.
        QTest::newRow("listed twice") << QStringList{"ttyACM0", "ttyACM0"} << QStringList{"ttyACM0"};
        QTest::newRow("none") << QStringList{} << QStringList{};
    }
    void orderSerialDevices_putsUsbAdaptersFirstInNumberOrder()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, ordered);
        QCOMPARE(orderSerialDevices(names), ordered);
        // The order does not depend on the order the system lists them in.
        std::reverse(names.begin(), names.end());
        QCOMPARE(orderSerialDevices(names), ordered);
    }

    void resolveCom_followsTheEnvironment_data()
    {
        QTest::addColumn<int>("com");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("tryIt");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail");
        // Kinds are stored as ints so the data table needs no metatype for ComTarget::Kind.
        const int none = int(ComTarget::Kind::None), dev = int(ComTarget::Kind::Device),
                  sim = int(ComTarget::Kind::Simulated);
        // The detail column is the device path for Device, the scenario path for Simulated (empty
        // for the built-in simulator), and a part of the reason text for None.
        QTest::newRow("device path") << 3 << QByteArray("/dev/pts/7") << false << dev << "/dev/pts/7";
        QTest::newRow("built-in simulator") << 3 << QByteArray("sim") << false << sim << "";
        QTest::newRow("scenario file") << 12 << QByteArray("sim:/tmp/race.json") << false << sim << "/tmp/race.json";
        // "none" switches the COM number off, and the reason names the variable that did it.
        QTest::newRow("switched off") << 3 << QByteArray("none") << false << none << "ZVT_COM3=none";
        // With try-it on and ZVT_COM1 empty, COM1 resolves to the built-in simulator. In the next
        // row an explicit device path on COM1 wins over try-it.
        QTest::newRow("try-it COM1") << 1 << QByteArray() << true << sim << "";
        QTest::newRow("try-it, COM1 given") << 1 << QByteArray("/dev/ttyUSB0") << true << dev << "/dev/ttyUSB0";
        // COM17 resolves to None even with "sim", and its reason mentions the range 1 to 16.
        QTest::newRow("beyond 16") << 17 << QByteArray("sim") << false << none << "1 to 16";
    }
    void resolveCom_followsTheEnvironment()
    {
        QFETCH(int, com);
        QFETCH(QByteArray, value);
        QFETCH(bool, tryIt);
        QFETCH(int, kind);
        QFETCH(QString, detail);
        ScopedEnv env;
        const QByteArray var = "ZVT_COM" + QByteArray::number(com);
        env.set(var.constData(), value);
        // ZVT_TRYIT is set to empty rather than left alone, so a value in the outer environment
        // cannot turn try-it on for rows that expect it off.
        env.set("ZVT_TRYIT", tryIt ? "1" : "");
        const ComTarget t = resolveCom(com);
        QCOMPARE(int(t.kind), kind);
        if (t.kind == ComTarget::Kind::Device)
            QCOMPARE(t.device, detail);
        else if (t.kind == ComTarget::Kind::Simulated)
            QCOMPARE(t.scenario, detail);
        else
            QVERIFY2(t.reason.contains(detail), qPrintable(t.reason));
        // comIsSimulated must agree with resolveCom: for example, COM17 with "sim" is None, so
        // both report not simulated.
        QCOMPARE(comIsSimulated(com), kind == int(ComTarget::Kind::Simulated) && com <= 16);
    }

    // Two port objects on one COM number reach one simulated CU, one at a time.
    void simulatedCu_isSharedAndExclusive()
    {
        zvttest::ScopedManualClock clk;
        ScopedEnv env;
        env.set("ZVT_COM4", "sim");
        ComPort search, race;
        search.setComNumber(4);
        race.setComNumber(4);
        QVERIFY(search.open());
        // While search holds the simulated CU on COM4, a second opener is refused with
        // PermissionError and stays closed.
        QVERIFY(!race.open());
        QCOMPARE(race.lastError().number, int(QSerialPort::PermissionError));
        QVERIFY(!race.isOpen());
        QVERIFY(search.write("\x22\x3F"));
        clk.advance(5000); // the built-in cars are on the track by now
        // The simulator's answer starts with '?', like every CU message these tests decode.
        QVERIFY(search.readAll().startsWith('?'));
        search.close();
        // Once search closes, race can open the same shared CU and get answers from it.
        QVERIFY(race.open());
        QVERIFY(race.write("\x22\x3F"));
        clk.advance(20);
        QVERIFY(!race.readAll().isEmpty());
    }

    void simulatedCu_disconnect_closesThePortForGood()
    {
        zvttest::ScopedManualClock clk;
        QTemporaryDir dir;
        ScopedEnv env;
        const QString file = writeScenario(dir, R"({"answer_delay_ms": 0,
            "events": [{"type": "disconnect", "at_ms": 1000}]})");
        env.set("ZVT_COM2", "sim:" + file.toLocal8Bit());
        ComPort port;
        port.setComNumber(2);
        QVERIFY(port.open());
        QVERIFY(port.write("\x22\x3F"));
        // With answer_delay_ms 0 the whole 17-byte status is readable at once, before the clock
        // moves.
        QCOMPARE(port.readAll().size(), 17);
        // At 1000 ms, the scripted disconnect time, the port closes itself.
        clk.advance(1000);
        QVERIFY(!port.isOpen());
        QCOMPARE(port.readAll(), QByteArray());
        QVERIFY(!port.write("\x22\x3F"));
        // Reopening fails and the reason mentions the disconnect, so the CU stays gone after a
        // disconnect.
        QVERIFY(!port.open());
        QVERIFY(port.lastError().text.contains(QLatin1String("disconnected")));
    }

    void simulatedCu_badScenarioFile_failsToOpenWithTheReason()
    {
        QTemporaryDir dir;
        ScopedEnv env;
        // Car 0 is outside 1 to 8, so the scenario is rejected at open time. The port reports
        // DeviceNotFoundError with the parser's message.
        const QString file = writeScenario(dir, R"({"cars": [{"car": 0, "lap_ms": 5000}]})");
        env.set("ZVT_COM2", "sim:" + file.toLocal8Bit());
        ComPort port;
        port.setComNumber(2);
        QVERIFY(!port.open());
        QCOMPARE(port.lastError().number, int(QSerialPort::DeviceNotFoundError));
        QVERIFY2(port.lastError().text.contains(QLatin1String("\"car\" must be")), qPrintable(port.lastError().text));
    }

    // A read as the recording writes it, and as the replay reads it back.
    void traceLine_escapesAllButPrintableAscii_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("status") << QByteArray("?:??;<=>00000000$") << QByteArray("?:??;<=>00000000$");
        // A backslash is escaped as \x5C, so every backslash in the trace text starts an escape
        // and the replay can decode it without ambiguity.
        QTest::newRow("backslash") << QByteArray("a\\b") << QByteArray("a\\x5Cb");
        QTest::newRow("tab") << QByteArray("\t") << QByteArray("\\x09");
        QTest::newRow("nul and line ends") << QByteArray("\0\r\n", 3) << QByteArray("\\x00\\x0D\\x0A");
        // 0x7F and every byte above it are escaped; space and tilde, the two ends of printable
        // ASCII, are kept as they are.
        QTest::newRow("high bytes") << QByteArray("\x7F\x80\xFF") << QByteArray("\\x7F\\x80\\xFF");
        QTest::newRow("blank and tilde") << QByteArray(" ~") << QByteArray(" ~");
        // An empty read still gives an R line, with empty text.
        QTest::newRow("empty read") << QByteArray() << QByteArray();
    }
    void traceLine_escapesAllButPrintableAscii()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        zvttest::ScopedManualClock clk;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cu.trace"));
        TraceRecorder recorder;
        QVERIFY(recorder.start(path));
        zvttest::FakeComBus bus;
        // The fake device on COM1 answers any poll with this row's bytes.
        bus.devices[1].answer = bytes;
        // The 2 is the port number written in the trace's second column; it is separate from the
        // COM number 1 set next.
        TracingPort port(std::make_unique<zvttest::FakeComPort>(&bus, 1), 2, &recorder);
        port.setComNumber(1);
        QVERIFY(port.open());
        QVERIFY(port.write("\x22\x3F"));
        port.readAll();
        recorder.stop();
        // Each line holds: time in ms since start, port, W or R, and the text. The two poll bytes
        // are both printable, so they appear as-is. The time is 0 because the clock never moves
        // after start.
        QCOMPARE(zvttest::readAll(path), "# zvt cu trace 1\n0\t2\tW\t\"?\n0\t2\tR\t" + text + "\n");

        // Parsing the file back must give the original bytes, which proves the escaping
        // round-trips.
        const CuTrace trace = readCuTraceFile(path);
        QVERIFY2(trace.ok(), qPrintable(trace.error));
        QCOMPARE(trace.events.size(), 2);
        QVERIFY(trace.events.at(1).isRead);
        QCOMPARE(trace.events.at(1).port, 2);
        QCOMPARE(trace.events.at(1).bytes, bytes);
    }

    void tracingPort_recordsEveryWriteAndReadWithPortAndTime()
    {
        zvttest::ScopedManualClock clk;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cu.trace"));
        TraceRecorder recorder;
        // The clock moves before start, yet the expected times begin at 0, so trace times count
        // from when the recorder started.
        clk.advance(777);
        QVERIFY(recorder.start(path));
        zvttest::FakeComBus bus;
        bus.devices[5].answer = QByteArray("?\\\t\x01$");
        TracingPort port(std::make_unique<zvttest::FakeComPort>(&bus, 1), 3, &recorder);
        port.setComNumber(5);
        QVERIFY(port.open());
        QVERIFY(port.write("\x22\x3F"));
        clk.advance(50);
        port.readAll();
        // The second read happens at 50 + 1234 = 1284 ms and returns nothing, but it is still
        // recorded as an empty R line.
        clk.advance(1234);
        port.readAll();
        port.close();
        QVERIFY(!port.write("\x22\x3F")); // nothing went out: nothing recorded
        recorder.stop();
        QCOMPARE(zvttest::readAll(path),
                 QByteArray("# zvt cu trace 1\n"
                            "0\t3\tW\t\"?\n"
                            "50\t3\tR\t?\\x5C\\x09\\x01$\n"
                            "1284\t3\tR\t\n"));
    }

    // With ZVT_CU_TRACE set, the program's ports record; the search port as 0.
    void programPorts_recordWhenTheTraceIsSwitchedOn()
    {
        zvttest::ScopedManualClock clk;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.trace"));
        ScopedEnv env;
        env.set("ZVT_CU_TRACE", path.toLocal8Bit());
        env.set("ZVT_COM1", "sim");
        // resetHolders is called before installPorts, and again at the end, around this test's use
        // of the installed ports.
        resetHolders();
        installPorts();
        // The search port appears in the trace with port number 0, as the expected W line shows.
        PortService *search = configform().MSComm1;
        search->setComNumber(1);
        QVERIFY(search->open());
        QVERIFY(search->write("\x22\x3F"));
        clk.advance(100);
        const QByteArray answer = search->readAll();
        QVERIFY(!answer.isEmpty());
        search->close();
        const QList<QByteArray> lines = zvttest::readAll(path).split('\n');
        QCOMPARE(lines.at(0), QByteArray("# zvt cu trace 1"));
        QCOMPARE(lines.at(1), QByteArray("0\t0\tW\t\"?"));
        // The expected read line is built with escapeTraceBytes, so the test does not depend on
        // the simulator's exact answer.
        QCOMPARE(lines.at(2), QByteArray("100\t0\tR\t") + escapeTraceBytes(answer));
        resetHolders();
    }

    void seedTryItData_copiesTheDemoDriversOnlyIntoAFreshFolder()
    {
        zvttest::TempAppData appdata;
        ScopedEnv env;
        env.set("ZVT_TRYIT", "");
        // With try-it off, seeding does nothing and creates no driver list.
        QVERIFY(!seedTryItData());
        QVERIFY(!QFile::exists(dataPath(QStringLiteral("DRIVER.LST"))));

        env.set("ZVT_TRYIT", "1");
        QVERIFY(seedTryItData());
        const QByteArray demo = zvttest::readAll(dataPath(QStringLiteral("DRIVER.LST")));
        // 24 slots in CR LF lines, six drivers on controllers 1 to 6 with flags.
        const QList<QByteArray> lines = demo.split('\n');
        // 24 lines each ending in CR LF split on LF into 25 pieces, and the last piece is empty.
        QCOMPARE(lines.size(), 25);
        QVERIFY(lines.last().isEmpty());
        for (int i = 0; i < 24; ++i)
            QVERIFY(lines.at(i).endsWith('\r'));
        for (int i = 0; i < 6; ++i) {
            // chopped(1) drops the CR. Each of the first six lines has four tab-separated fields:
            // two non-empty names, controller number i + 1, and a flag file that must exist in the
            // shipped _FLAGGEN folder.
            const QList<QByteArray> f = lines.at(i).chopped(1).split('\t');
            QCOMPARE(f.size(), 4);
            QVERIFY(!f.at(0).isEmpty() && !f.at(1).isEmpty());
            QCOMPARE(f.at(2), QByteArray::number(i + 1));
            QVERIFY2(QFile::exists(shippedDataFolder() + QStringLiteral("/_FLAGGEN/") + QString::fromLatin1(f.at(3))),
                     f.at(3).constData());
        }
        // Slots 7 to 24 are empty lines holding only the CR.
        for (int i = 6; i < 24; ++i)
            QCOMPARE(lines.at(i), QByteArray("\r"));
        // Windows-1252: one byte for the umlaut of the first name.
        QVERIFY(demo.startsWith("J\xFCrgen"));

        // An existing DRIVER.LST counts as not fresh: seeding returns false and leaves the user's
        // file byte for byte as it was.
        zvttest::writeAll(dataPath(QStringLiteral("DRIVER.LST")), "Mine\tCar\t1\t\r\n");
        QVERIFY(!seedTryItData());
        QCOMPARE(zvttest::readAll(dataPath(QStringLiteral("DRIVER.LST"))), QByteArray("Mine\tCar\t1\t\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestComPorts)
#include "test_comports.moc"
