/*
 * Tests the sound path from playsound() down to the samples. It covers how a file and channel are
 * named and the on/off setting. It also covers the SoundMixer that sums one voice per channel, WAV
 * decoding and conversion, the SoundPlayer with and without an audio device, and installing the
 * global output. The shipped sound files are checked too. The wave() helper builds WAV bytes in
 * memory so the decoder tests need no files, and RecordingSound notes each path and channel handed
 * to the output.
 */
#include "shell/datafolder.h"
#include "shell/holders.h"
#include "shell/sound.h"
#include "shell/soundmixer.h"
#include "shell/soundplayer.h"
#include "shell/wavedata.h"
#include "testsupport.h"

#include <QDir>
#include <QtTest>

using namespace zvt;

namespace {
// A WAV file in memory: 16-bit PCM unless told otherwise.
QByteArray wave(const QVector<qint16> &samples, int rate = 22050, int channels = 1)
{
    // Each sample is copied as the two bytes it occupies in memory.
    QByteArray data(reinterpret_cast<const char *>(samples.constData()), samples.size() * 2);
    QByteArray fmt;
    QDataStream f(&fmt, QIODevice::WriteOnly);
    f.setByteOrder(QDataStream::LittleEndian);
    // The 16-byte fmt body holds format tag 1 (PCM), channels, rate, bytes per second, bytes per
    // frame and 16 bits per sample.
    f << quint16(1) << quint16(channels) << quint32(rate) << quint32(rate * channels * 2) << quint16(channels * 2)
      << quint16(16);
    QByteArray out;
    QDataStream o(&out, QIODevice::WriteOnly);
    o.setByteOrder(QDataStream::LittleEndian);
    o.writeRawData("RIFF", 4);
    // The RIFF size counts everything after itself: "WAVE" (4), the fmt header (8) and body (16),
    // and the data header (8) and samples. For 3 mono samples that is 4 + 8 + 16 + 8 + 6 = 42, so
    // 50 bytes in all.
    o << quint32(4 + 8 + fmt.size() + 8 + data.size());
    o.writeRawData("WAVE", 4);
    o.writeRawData("fmt ", 4);
    o << quint32(fmt.size());
    o.writeRawData(fmt.constData(), int(fmt.size()));
    o.writeRawData("data", 4);
    o << quint32(data.size());
    o.writeRawData(data.constData(), int(data.size()));
    return out;
}

SoundSamples samples(std::initializer_list<qint16> v)
{
    return SoundSamples::create(QVector<qint16>(v));
}

QVector<qint16> mixed(SoundMixer &m, int count)
{
    // The buffer starts at 99, so any sample the mixer leaves unwritten shows up. Silence must
    // come out as 0.
    QVector<qint16> out(count, 99);
    m.mix(out.data(), count);
    return out;
}
}

class TestSound : public QObject {
    Q_OBJECT
private slots:
    void playsound_namesChannelAndSoundsFolder()
    {
        zvttest::TempAppData app;
        zvttest::RecordingSound rec;
        // The sound is looked up under SOUNDS in the data folder, and the number becomes the
        // channel name MyWAVE_<n>.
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
        // Slot 6 turns sound off only when it reads 1, with blanks ignored. Any other text, empty
        // included, lets sounds play.
        configform().setupdata[6] = setting;
        // The listener (the announcer's wiring) hears of a sound only when it plays.
        QStringList told;
        setSoundStartedListener([&told](const QString &file, int channel) {
            told << file + QLatin1Char('@') + QString::number(channel);
        });
        playsound("start.wav", 104);
        // The listener captures told by reference, so it is removed before told goes out of scope.
        setSoundStartedListener({});
        // Off means the output is not called at all: nothing starts and
        // nothing that still plays on the channel is stopped.
        QCOMPARE(rec.calls.size(), plays ? 1 : 0);
        QCOMPARE(told, plays ? QStringList{"start.wav@104"} : QStringList());
    }

    void mixer_sameChannelRestartsOtherChannelsOverlap()
    {
        SoundMixer m;
        m.start("MyWAVE_101", samples({1, 2, 3, 4, 5, 6}));
        QCOMPARE(mixed(m, 2), QVector<qint16>({1, 2}));
        // The same sound again on the same channel: cut off, from the start.
        m.start("MyWAVE_101", samples({1, 2, 3, 4, 5, 6}));
        QCOMPARE(mixed(m, 2), QVector<qint16>({1, 2}));
        // Red light on 41 and the count-down on 40 play together.
        m.start("MyWAVE_41", samples({100, 100, 100}));
        m.start("MyWAVE_40", samples({1000, 1000, 1000, 1000, 1000, 1000}));
        QCOMPARE(m.voiceCount(), 3);
        // Channel 101 still has 3,4,5,6, channel 41 has three 100s and channel 40 has 1000s.
        // Summed: 3+100+1000 = 1103, 4+100+1000 = 1104, 5+100+1000 = 1105, then 6+1000 = 1006.
        QCOMPARE(mixed(m, 4), QVector<qint16>({1103, 1104, 1105, 1006}));
        // Channel 41 ran out after 3 samples and 101 after its last 4. Only channel 40 is left,
        // with two samples.
        QVERIFY(!m.playing("MyWAVE_41")); // finished voices are dropped
        QCOMPARE(mixed(m, 4), QVector<qint16>({1000, 1000, 0, 0}));
        QVERIFY(m.idle());
        QCOMPARE(mixed(m, 2), QVector<qint16>({0, 0}));
    }

    void mixer_stopAndEmptySoundSilenceOnlyTheirChannel()
    {
        SoundMixer m;
        m.start("MyWAVE_1", samples({10, 10, 10}));
        m.start("MyWAVE_2", samples({20, 20, 20}));
        m.stop("MyWAVE_1");
        // Empty samples on channel 2 end that channel's voice just as stop() ended channel 1, so
        // no voice remains.
        m.start("MyWAVE_2", SoundSamples()); // a file that could not be read
        QVERIFY(m.idle());
        m.start("MyWAVE_1", samples({30000, 30000}));
        m.start("MyWAVE_2", samples({10000, -10000}));
        m.start("MyWAVE_3", samples({0, -30000}));
        // 30000+10000+0 = 40000 is held at 32767. 30000−10000−30000 = −10000 is within range.
        QCOMPARE(mixed(m, 2), QVector<qint16>({32767, -10000})); // clipped, not wrapped
    }

    void wave_decodesAndConverts()
    {
        WaveSound s;
        // Each sample is divided by 32768, so 16384 gives 0.5 and −32768 gives −1.
        QVERIFY(decodeWave(wave({0, 16384, -32768, 32767}), &s));
        QCOMPARE(s.rate, 22050);
        QCOMPARE(s.channels, 1);
        QCOMPARE(s.samples, QVector<float>({0.0f, 0.5f, -1.0f, 32767 / 32768.0f}));
        // Mono at 22050 Hz into stereo at 44100 Hz: twice the frames, both
        // sides equal, in-between samples interpolated.
        const QVector<qint16> out = convertForOutput(s, 44100, 2);
        QCOMPARE(out.size(), 16);
        QCOMPARE(out.mid(0, 6), QVector<qint16>({0, 0, 8192, 8192, 16384, 16384}));

        WaveSound st;
        QVERIFY(decodeWave(wave({100, -100, 200, -200}, 8000, 2), &st));
        QCOMPARE(st.frames(), 2);
        // At the same rate and channel count, the first frame comes out unchanged.
        QCOMPARE(convertForOutput(st, 8000, 2).mid(0, 2), QVector<qint16>({100, -100}));
    }

    void wave_rejectsBrokenFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = wave({1, 2, 3});
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("hello, not a sound");
        // The first 12 bytes are only the RIFF header. The first 36 bytes end with the fmt chunk,
        // before the data chunk header.
        QTest::newRow("header only") << good.left(12);
        QTest::newRow("no data chunk") << good.left(36);
        QByteArray mp3 = good;
        // Byte 20 is the format tag: 12 bytes of RIFF header plus the 8-byte fmt chunk header.
        mp3[20] = 0x55; // format tag: MPEG
        QTest::newRow("compressed") << mp3;
        QByteArray noChannels = good;
        // Byte 22 is the low byte of the channel count, here 1, so setting it to 0 gives no
        // channels.
        noChannels[22] = 0;
        QTest::newRow("no channels") << noChannels;
        QByteArray hugeChunk = good;
        // Bytes 16 to 19 are the fmt chunk's size, set to 0x7FFFFFFF, far beyond the 50-byte file.
        hugeChunk[16] = char(0xFF), hugeChunk[17] = char(0xFF), hugeChunk[18] = char(0xFF), hugeChunk[19] = char(0x7F);
        QTest::newRow("chunk size past the end") << hugeChunk;
    }

    void wave_rejectsBrokenFiles()
    {
        QFETCH(QByteArray, bytes);
        WaveSound s;
        QVERIFY(!decodeWave(bytes, &s));
    }

    void wave_truncatedDataKeepsWhatIsThere()
    {
        WaveSound s;
        // chopped(3) removes 3 of the 6 data bytes, although the header still says 6. The decoder
        // keeps the one whole sample and drops the half one.
        QVERIFY(decodeWave(wave({7, 8, 9}).chopped(3), &s)); // half a sample cut off
        QCOMPARE(s.samples.size(), 1);
    }

    void player_withoutAudioDevice_isSilentAndStartsNothing()
    {
        QTemporaryDir dir;
        zvttest::writeAll(dir.filePath("a.wav"), wave({1, 2, 3}));
        // The callback reports no audio device, so play() must start nothing.
        SoundPlayer player([] { return false; });
        player.play(dir.filePath("a.wav"), "MyWAVE_101");
        QVERIFY(!player.started());
    }

    void player_onThisMachine_neverBlocksOrFails()
    {
        // Whatever the machine has (often no device, no sound server), the
        // real output returns at once for good, missing and broken files.
        QTemporaryDir dir;
        // 2205 samples at 22050 Hz last 0.1 s. b.wav is not a WAV file, and none.wav does not
        // exist.
        zvttest::writeAll(dir.filePath("a.wav"), wave(QVector<qint16>(2205, 1000)));
        zvttest::writeAll(dir.filePath("b.wav"), "garbage");
        for (bool forceDevice : {false, true}) {
            // The test runs once with an empty function and once with a callback that claims a
            // device.
            SoundPlayer player(forceDevice ? std::function<bool()>([] { return true; }) : std::function<bool()>());
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < 3; ++i) {
                player.play(dir.filePath("a.wav"), "MyWAVE_101");
                player.play(dir.filePath("b.wav"), "MyWAVE_102");
                player.play(dir.filePath("none.wav"), "MyWAVE_103");
            }
            // Lets queued events run, so any work they do also falls inside the two-second bound.
            QCoreApplication::processEvents();
            QVERIFY2(t.elapsed() < 2000, "playing must not wait");
        }
    }

    void install_keepsAnOutputAlreadyThereAndClearsOnOwnerEnd()
    {
        {
            zvttest::RecordingSound rec;
            QObject owner;
            installSoundPlayer(&owner);
            // An output that is already installed stays in place instead of being replaced by a
            // SoundPlayer.
            QCOMPARE(soundOutput(), static_cast<SoundOutput *>(&rec));
        }
        // Once the block ends, no output is left installed.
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
        // The shipped data folder comes from the ZVT_SHIPPED_DATA environment variable.
        const QString folder = qEnvironmentVariable("ZVT_SHIPPED_DATA") + "/SOUNDS/";
        for (const char *f : {"welcome.wav", "click_a1.wav", "plop.wav", "hover_b1.wav", "bremse.wav", "start.wav",
                              "rot.wav", "five.wav", "four.wav", "three.wav", "two.wav", "one.wav", "passing.wav",
                              "jubel.wav"}) {
            QFile file(folder + f);
            QVERIFY2(file.open(QIODevice::ReadOnly), f);
            WaveSound s;
            QVERIFY2(decodeWave(file.readAll(), &s), f);
            // Fewer than 5 × rate frames means each sound is shorter than five seconds.
            QVERIFY2(s.frames() > 0 && s.frames() < 5 * s.rate, f); // short sounds
        }
    }
};

QTEST_MAIN(TestSound)
#include "test_sound.moc"
