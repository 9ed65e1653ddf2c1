// Kills a process that saves setup.dat or DRIVER.LST in a loop at random
// moments and checks that the file is whole every time: the old content or
// the new one, never a mix, a truncation or nothing.
#include "saveloop.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using namespace zvttest;

class TestCrashSave : public QObject {
    Q_OBJECT
private slots:
    void killedWhileSaving_leavesTheFileWhole_data()
    {
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("name");
        QTest::newRow("setup.dat") << int(SaveLoopFile::Setup) << "setup" << "setup.dat";
        QTest::newRow("DRIVER.LST") << int(SaveLoopFile::Drivers) << "drivers" << "DRIVER.LST";
    }

    void killedWhileSaving_leavesTheFileWhole()
    {
        QFETCH(int, file);
        QFETCH(QString, arg);
        QFETCH(QString, name);
        const auto which = SaveLoopFile(file);
        const QByteArray first = saveLoopBytes(which, false);
        const QByteArray second = saveLoopBytes(which, true);
        QVERIFY(first != second);

        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("ZVT")));
        const QString path = dir.path() + QStringLiteral("/ZVT/") + name;
        writeAll(path, first);

        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/zvt-savehelper");
        QVERIFY(QFile::exists(helper));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("APPDATA"), dir.path());

        // Seeded from the clock, printed, so a failing run can be told apart.
        const quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
        QRandomGenerator rng(seed);
        qInfo("seed %u", seed);
        const int kills = 200;
        int sawFirst = 0;
        int sawSecond = 0;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kills; ++i) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(helper, {arg});
            QVERIFY(p.waitForStarted(5000));
            QVERIFY2(p.waitForReadyRead(10000), qPrintable(p.readAllStandardError()));
            QVERIFY(p.readAllStandardOutput().startsWith("ready"));
            // Somewhere in the following saves.
            QThread::usleep(rng.bounded(20000));
            ::kill(pid_t(p.processId()), SIGKILL);
            QVERIFY(p.waitForFinished(5000));
            QCOMPARE(p.exitStatus(), QProcess::CrashExit);

            const QByteArray now = readAll(path);
            QVERIFY2(now == first || now == second,
                     qPrintable(QStringLiteral("kill %1: %2 bytes, not a whole file").arg(i).arg(now.size())));
            (now == first ? sawFirst : sawSecond)++;
        }
        // The kills landed across the loop, not always at one spot.
        QVERIFY2(sawFirst > 10 && sawSecond > 10, qPrintable(QStringLiteral("%1/%2").arg(sawFirst).arg(sawSecond)));
        const QStringList leftovers = QDir(dir.path() + QStringLiteral("/ZVT")).entryList(QDir::Files);
        qInfo("%d kills in %lld ms; old/new content %d/%d; files left in the folder: %lld", kills,
              t.elapsed(), sawFirst, sawSecond, qint64(leftovers.size()));
    }
};

QTEST_GUILESS_MAIN(TestCrashSave)
#include "test_crashsave.moc"
