// End to end over a real serial line: the simulator serves a CU on a
// pseudo-terminal, the program's ports open it through QSerialPort.
#include "culink/cumessage.h"
#include "culink/cupoll.h"
#include "culink/ports.h"
#include "culink/searchcu.h"
#include "culink/serialport.h"
#include "cusimprocess.h"
#include "shell/holders.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

using namespace zvt;

namespace {
// One poller cycle on a port: poll, then read what came since the last one.
QByteArray cycle(PortService *port)
{
    port->write(cu::pollCommand());
    QTest::qWait(50);
    return port->readAll();
}
}

class TestCuSim : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_link;

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(zvttest::cusimPath()));
        // A name of our own: the serial port's lock file is named after it.
        m_link = m_dir.filePath(QStringLiteral("zvtcu%1").arg(QCoreApplication::applicationPid()));
        qputenv("ZVT_COM1", m_link.toLocal8Bit());
        for (int k = 2; k <= 16; ++k)
            qputenv(QByteArray("ZVT_COM" + QByteArray::number(k)).constData(), "none");
        resetHolders();
        installPorts();
    }

    void badArguments_endWithAMessage()
    {
        QProcess p;
        p.start(zvttest::cusimPath(), {m_dir.filePath(QStringLiteral("missing.json"))});
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().contains("cannot read"));
    }

    void searchFindsTheSimulator_portClosesWhenItGoes_andReopensOnItsSuccessor()
    {
        const QString scenario = m_dir.filePath(QStringLiteral("short.json"));
        zvttest::writeAll(scenario, R"({"answer_delay_ms": 5,
            "cars": [{"car": 1, "lap_ms": 300, "first_ms": 100}, {"car": 2, "lap_ms": 350, "first_ms": 150}],
            "events": [{"type": "disconnect", "at_ms": 1500}]})");
        const QString crossings = m_dir.filePath(QStringLiteral("crossings.txt"));
        QProcess first;
        const QString device = zvttest::startCusim(first, {scenario, "--link", m_link, "--crossings", crossings});
        QVERIFY2(device.startsWith(QLatin1String("/dev/")), qPrintable(device));
        QCOMPARE(QFileInfo(m_link).symLinkTarget(), device);

        searchcu();
        QCOMPARE(configform().comlist.at(0), QStringLiteral("PORT 1  CU"));
        QCOMPARE(configform().cuslots[1].cust.caption, QStringLiteral("PORT 01  CU"));
        QCOMPARE(configform().cuports, QStringLiteral("1"));

        // The race port polls as the poller does until the simulator goes.
        PortService *race = configform().MSComm[1];
        race->setComNumber(1);
        QVERIFY(race->open());
        QList<qint32> timers;
        const int errorsBefore = SerialPort::errorSignals();
        QElapsedTimer t;
        t.start();
        while (race->isOpen() && t.elapsed() < 5000) {
            const QString read = cu::fromBytes(cycle(race));
            for (const QString &m : read.split(QLatin1Char('$'), Qt::SkipEmptyParts))
                if (const auto lap = cu::decodeLap(m + QLatin1Char('$')))
                    timers.append(lap->timerMs);
        }
        QVERIFY(!race->isOpen());
        QVERIFY(first.state() == QProcess::NotRunning || first.waitForFinished(2000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(m_link));
        // No flood: the port closed itself at the first error and stays quiet.
        QTest::qWait(300);
        const int errors = SerialPort::errorSignals() - errorsBefore;
        QVERIFY2(errors >= 1 && errors <= 5, qPrintable(QString::number(errors)));
        QVERIFY(!race->open());

        // Every lap seen on the line is one the simulator logged.
        QVERIFY(timers.size() >= 2);
        const QByteArray log = zvttest::readAll(crossings);
        QVERIFY(log.startsWith("# zvt cusim crossings 1\n"));
        for (qint32 timer : timers)
            QVERIFY2(log.contains("\t" + QByteArray::number(timer) + "\t"), qPrintable(QString::number(timer)));

        // A new simulator under the same name is found again by the same port.
        QProcess second;
        QVERIFY(!zvttest::startCusim(second, {"tryit", "--link", m_link}).isEmpty());
        QVERIFY(race->open());
        QByteArray answer;
        for (int i = 0; i < 4 && answer.isEmpty(); ++i)
            answer = cycle(race);
        QVERIFY2(answer.startsWith('?'), answer.constData());
        race->close();
        second.terminate();
        QVERIFY(second.waitForFinished(2000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(m_link));
    }

    // A CU keeps the crossings made while nobody polls and answers a poll
    // a few milliseconds later. The flush before the race start drains them
    // all: no crossing made before it reaches the race, and the laps after
    // it do.
    void flushBeforeTheStart_noCrossingFromBeforeReachesTheRace()
    {
        const QString scenario = m_dir.filePath(QStringLiteral("kept.json"));
        zvttest::writeAll(scenario, R"({"answer_delay_ms": 8, "cars": [
            {"car": 1, "lap_ms": 300, "jitter_ms": 0, "first_ms": 100},
            {"car": 2, "lap_ms": 330, "jitter_ms": 0, "first_ms": 130},
            {"car": 3, "lap_ms": 360, "jitter_ms": 0, "first_ms": 160},
            {"car": 4, "lap_ms": 390, "jitter_ms": 0, "first_ms": 190}]})");
        const QString crossings = m_dir.filePath(QStringLiteral("kept-crossings.txt"));
        QProcess sim;
        QVERIFY(zvttest::startCusim(sim, {scenario, "--link", m_link, "--crossings", crossings}).startsWith("/dev/"));
        configform().cuports = QStringLiteral("1");
        configform().portlist = QStringList{QString(), QStringLiteral("1")};
        resetCuPoller();
        QTest::qWait(1000); // the cars drive; nobody polls

        // The CU clock readings of every crossing made before the flush.
        QSet<qint64> before;
        for (const QByteArray &line : zvttest::readAll(crossings).split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() == 4 && !line.startsWith('#'))
                before.insert(f[2].toLongLong());
        }
        QVERIFY2(before.size() >= 8, "the cars had not driven");
        flushcu();
        QList<qint64> taken;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1000) {
            cupoll();
            for (int car = 1; car <= 4; ++car)
                if (const auto lap = cupoller().feed().takeLap(1, car))
                    taken << lap->cuTimerMs;
            QTest::qWait(50);
        }
        configform().MSComm[1]->close();
        sim.terminate();
        QVERIFY(sim.waitForFinished(2000));

        QVERIFY(taken.size() >= 4);
        for (qint64 timer : std::as_const(taken))
            QVERIFY2(!before.contains(timer),
                     qPrintable(QStringLiteral("a crossing at CU time %1, before the start, reached the race").arg(timer)));
    }

    void cleanupTestCase()
    {
        resetHolders();
        qunsetenv("ZVT_COM1");
        for (int k = 2; k <= 16; ++k)
            qunsetenv(QByteArray("ZVT_COM" + QByteArray::number(k)).constData());
    }
};

QTEST_GUILESS_MAIN(TestCuSim)
#include "test_cusim.moc"
