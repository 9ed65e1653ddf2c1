// The program asked to end by the system (Ctrl+C in its terminal, a
// SIGTERM) ends by itself, cleanly: exit code 0, no question waiting.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestStopRequest : public QObject {
    Q_OBJECT
private slots:
    void stopRequest_programEndsCleanly_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("Ctrl+C") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    void stopRequest_programEndsCleanly()
    {
        QFETCH(int, signal);
        QTemporaryDir data;
        QProcess zvt;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("APPDATA"), data.path());
        env.insert(QStringLiteral("ZVT_TRYIT"), QStringLiteral("1"));
        // What is asked here is the exit; the leak check's tracer itself
        // crashes now and then when the program ends this early in its
        // start-up ("Tracer caught signal 11"), so it is left out.
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
        zvt.setProcessEnvironment(env);
        zvt.start(qEnvironmentVariable("ZVT_BIN_DIR") + QStringLiteral("/zvt"), QStringList());
        QVERIFY(zvt.waitForStarted());
        // Up once it says where its live page is (or why it is not).
        QByteArray said;
        QElapsedTimer t;
        t.start();
        while (!said.contains("zvt: live timing") && t.elapsed() < 60000 && zvt.state() == QProcess::Running) {
            zvt.waitForReadyRead(200);
            said += zvt.readAllStandardOutput() + zvt.readAllStandardError();
        }
        // Its address, unless another program has the port.
        QVERIFY2(said.contains("zvt: live timing at http://") || said.contains("zvt: live timing: "), said.constData());
        ::kill(pid_t(zvt.processId()), signal);
        QVERIFY(zvt.waitForFinished(20000));
        said += zvt.readAllStandardOutput() + zvt.readAllStandardError();
        QCOMPARE(zvt.exitStatus(), QProcess::NormalExit);
        QVERIFY2(zvt.exitCode() == 0, said.right(4000).constData()); // what it said on the way out
        QVERIFY(QFileInfo::exists(data.filePath(QStringLiteral("ZVT/races.db"))));
    }
};

QTEST_GUILESS_MAIN(TestStopRequest)
#include "test_stoprequest.moc"
