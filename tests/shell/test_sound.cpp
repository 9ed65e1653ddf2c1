#include "shell/datafolder.h"
#include "shell/holders.h"
#include "shell/sound.h"
#include "shell/soundchannels.h"
#include "shell/soundplayer.h"
#include "testsupport.h"

#include <QDir>
#include <QtTest>

using namespace zvt;

namespace {
// A voice that logs what the channel table asks of it.
struct LoggingVoice : ChannelVoice {
    explicit LoggingVoice(QStringList *log, int id) : log(log), id(id) {}
    void stop() override { log->append(QStringLiteral("stop %1").arg(id)); }
    void start(const QString &path) override
    {
        log->append(QStringLiteral("start %1 %2").arg(id).arg(QFileInfo(path).fileName()));
    }
    QStringList *log;
    int id;
};

QByteArray tinyWave()
{
    QByteArray d("RIFF");
    d += QByteArray::fromHex("2c000000") + "WAVEfmt " + QByteArray::fromHex("10000000010001002256000044ac00000200100064617461")
        + QByteArray::fromHex("08000000") + QByteArray(8, '\0');
    return d;
}
}

class TestSound : public QObject {
    Q_OBJECT
private slots:
    void playsound_namesChannelAndSoundsFolder()
    {
        zvttest::TempAppData app;
        zvttest::RecordingSound rec;
        playsound("hover_b1.wav", 101);
        playsound("rot.wav", 41);
        QCOMPARE(rec.calls.size(), 2);
        QCOMPARE(rec.calls[0].first, dataPath("SOUNDS/hover_b1.wav"));
        QCOMPARE(rec.calls[0].second, QString("MyWAVE_101"));
        QCOMPARE(rec.calls[1].second, QString("MyWAVE_41"));
        QCOMPARE(channelName(7), QString("MyWAVE_7"));
    }

    void playsound_soundSwitch_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("plays");
        QTest::newRow("off") << "1" << false;
        QTest::newRow("off with blanks") << " 1 " << false;
        QTest::newRow("on") << "0" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("other number") << "2" << true;
        QTest::newRow("garbage") << "X" << true;
    }

    void playsound_soundSwitch()
    {
        QFETCH(QString, setting);
        QFETCH(bool, plays);
        zvttest::TempAppData app;
        zvttest::RecordingSound rec;
        configform().setupdata[6] = setting;
        playsound("start.wav", 104);
        // Off means the output is not called at all: nothing starts and
        // nothing that still plays on the channel is stopped.
        QCOMPARE(rec.calls.size(), plays ? 1 : 0);
    }

    void channels_sameChannelCutsOffOthersOverlap()
    {
        QTemporaryDir dir;
        const QString hover = dir.filePath("hover_b1.wav"), rot = dir.filePath("rot.wav"), five = dir.filePath("five.wav");
        for (const QString &p : {hover, rot, five})
            zvttest::writeAll(p, tinyWave());
        QStringList log;
        int made = 0;
        SoundChannels ch([&] { return std::make_unique<LoggingVoice>(&log, made++); });

        ch.play(hover, "MyWAVE_101");
        ch.play(hover, "MyWAVE_101");
        ch.play(rot, "MyWAVE_41");
        ch.play(five, "MyWAVE_40");
        ch.play(rot, "MyWAVE_42");
        QCOMPARE(log, QStringList({"stop 0", "start 0 hover_b1.wav",
                                   "stop 0", "start 0 hover_b1.wav",
                                   "stop 1", "start 1 rot.wav",
                                   "stop 2", "start 2 five.wav",
                                   "stop 3", "start 3 rot.wav"}));
        QCOMPARE(ch.channelCount(), 4);
    }

    void channels_missingOrBrokenFile_stopsChannelButStartsNothing()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath("good.wav"), broken = dir.filePath("broken.wav");
        zvttest::writeAll(good, tinyWave());
        zvttest::writeAll(broken, "RIFF but not a wave file at all");
        QStringList log;
        SoundChannels ch([&] { return std::make_unique<LoggingVoice>(&log, 0); });
        ch.play(good, "MyWAVE_101");
        log.clear();
        ch.play(dir.filePath("missing.wav"), "MyWAVE_101");
        ch.play(broken, "MyWAVE_101");
        ch.play(dir.path(), "MyWAVE_101"); // a folder
        QCOMPARE(log, QStringList({"stop 0", "stop 0", "stop 0"}));
    }

    void player_withoutAudioDevice_isSilentAndCreatesNothing()
    {
        QTemporaryDir dir;
        zvttest::writeAll(dir.filePath("a.wav"), tinyWave());
        SoundPlayer player([] { return false; });
        player.play(dir.filePath("a.wav"), "MyWAVE_101");
        QCOMPARE(player.channels().channelCount(), 0);
    }

    void player_onThisMachine_neverBlocksOrFails()
    {
        // Whatever the machine has (often no device, no sound server), the
        // real output returns at once for good, missing and broken files.
        QTemporaryDir dir;
        zvttest::writeAll(dir.filePath("a.wav"), tinyWave());
        zvttest::writeAll(dir.filePath("b.wav"), "garbage");
        for (bool forceDevice : {false, true}) {
            SoundPlayer player(forceDevice ? std::function<bool()>([] { return true; }) : std::function<bool()>());
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < 3; ++i) {
                player.play(dir.filePath("a.wav"), "MyWAVE_101");
                player.play(dir.filePath("b.wav"), "MyWAVE_102");
                player.play(dir.filePath("none.wav"), "MyWAVE_103");
            }
            QCoreApplication::processEvents();
            QVERIFY2(t.elapsed() < 2000, "playing must not wait");
            if (forceDevice)
                QCOMPARE(player.channels().channelCount(), 3);
        }
    }

    void install_keepsAnOutputAlreadyThereAndClearsOnOwnerEnd()
    {
        {
            zvttest::RecordingSound rec;
            QObject owner;
            installSoundPlayer(&owner);
            QCOMPARE(soundOutput(), static_cast<SoundOutput *>(&rec));
        }
        QCOMPARE(soundOutput(), nullptr);
        {
            QObject owner;
            installSoundPlayer(&owner);
            QVERIFY(dynamic_cast<SoundPlayer *>(soundOutput()));
        }
        QCOMPARE(soundOutput(), nullptr);
    }

    void shippedSounds_areAllPresentAndValid()
    {
        const QString folder = qEnvironmentVariable("ZVT_SHIPPED_DATA") + "/SOUNDS/";
        for (const char *f : {"welcome.wav", "click_a1.wav", "plop.wav", "hover_b1.wav", "bremse.wav", "start.wav",
                              "rot.wav", "five.wav", "four.wav", "three.wav", "two.wav", "one.wav", "passing.wav",
                              "jubel.wav"})
            QVERIFY2(isWaveFile(folder + f), f);
    }
};

QTEST_MAIN(TestSound)
#include "test_sound.moc"
