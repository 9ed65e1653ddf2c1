// The system's speech engine through Qt TextToSpeech: one sentence spoken,
// the engine going from speaking back to ready. On Linux the test starts a
// speech-dispatcher of its own (espeak-ng voices, sound into ALSA's null
// device, so nothing is heard); it is skipped only where the system has no
// engine at all.
#include "speech/qtspeechengine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextToSpeech>
#include <QtTest>

using namespace zvt;

class TestSpeechEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QTextToSpeech::availableEngines().isEmpty())
            QSKIP("no speech engine on this system: Qt TextToSpeech found no engine plugin");
#ifdef Q_OS_LINUX
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
        if (daemon.isEmpty())
            QSKIP("no speech engine on this system: speech-dispatcher is not installed");
        QVERIFY(m_dir.isValid());
        // Its own configuration: the system's, with the sound going nowhere.
        const QString conf = m_dir.filePath(QStringLiteral("conf"));
        QVERIFY(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral("/etc/speech-dispatcher"), conf}) == 0);
        QFile c(conf + QStringLiteral("/speechd.conf"));
        QVERIFY(c.open(QIODevice::Append));
        c.write("\nAudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n");
        c.close();
        const QString socket = m_dir.filePath(QStringLiteral("speechd.sock"));
        m_daemon.start(daemon, {QStringLiteral("-s"), QStringLiteral("-C"), conf, QStringLiteral("-c"),
                                QStringLiteral("unix_socket"), QStringLiteral("-S"), socket, QStringLiteral("-L"),
                                m_dir.path(), QStringLiteral("-P"), m_dir.filePath(QStringLiteral("pid")),
                                QStringLiteral("-t"), QStringLiteral("120")});
        QVERIFY2(m_daemon.waitForStarted(10000), qPrintable(m_daemon.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);
        qputenv("SPEECHD_ADDRESS", "unix_socket:" + socket.toLocal8Bit());
#endif
    }

    void cleanupTestCase()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000))
                m_daemon.kill();
            m_daemon.waitForFinished(2000);
        }
    }

    void oneSentence_speaksThenReadyAgain()
    {
        // The engine's timers belong to its own thread.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("another thread")));
        QtSpeechEngine engine;
        QSignalSpy ready(&engine, &SpeechEngine::ready);
        QSignalSpy speaking(&engine, &SpeechEngine::speaking);
        QSignalSpy failed(&engine, &SpeechEngine::failed);
        QSignalSpy voices(&engine, &SpeechEngine::voicesFound);
        VoiceSettings v;
        v.language = 2;
        engine.configure(v);
        QTRY_VERIFY_WITH_TIMEOUT(ready.count() > 0 || failed.count() > 0, 15000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        QVERIFY(!voices.isEmpty() && !voices.first().first().toStringList().isEmpty());

        const int readyBefore = int(ready.count());
        engine.say(QStringLiteral("Single race, twelve laps"));
        QTRY_VERIFY_WITH_TIMEOUT(speaking.count() == 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ready.count() == readyBefore + 1, 20000);
        QVERIFY(failed.isEmpty());

        // Cut while it speaks: ready again at once, nothing failed.
        engine.say(QStringLiteral("Fastest lap: Anna, three point four zero seven. Second: Ben. Third: Cleo."));
        QTRY_VERIFY_WITH_TIMEOUT(speaking.count() == 2, 10000);
        engine.stop();
        QTRY_VERIFY_WITH_TIMEOUT(ready.count() == readyBefore + 2, 5000);
        QVERIFY(failed.isEmpty());
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
};

QTEST_GUILESS_MAIN(TestSpeechEngine)
#include "test_speechengine.moc"
