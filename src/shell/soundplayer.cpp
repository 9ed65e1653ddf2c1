/*
 * Plays WAV files through one audio stream fed from a thread of its own. SoundPlayer, on the
 * calling thread, starts that thread on the first sound with a device and then posts each request
 * as a queued call to an anchor object that lives there. The AudioEngine created in that thread
 * owns the sink, the mixer and a decode cache. The sink pulls bytes from MixerDevice, which asks
 * the mixer for each block. A once-a-second timer closes the sink after a few silent ticks, and
 * the next sound opens it again.
 */
#include "shell/soundplayer.h"
#include "shell/soundmixer.h"
#include "shell/wavedata.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

namespace zvt {
namespace {
// Hands the audio stream whatever the mixer makes, silence included.
class MixerDevice : public QIODevice {
public:
    // The frame size is 2 bytes per Int16 sample times the channel count, so 4 for stereo. The
    // device opens itself because QAudioSink reads only from an open device.
    MixerDevice(SoundMixer *mixer, int channels) : m_mixer(mixer), m_frameBytes(2 * channels)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    // Reports a steady 4096 frames as ready, so the sink always finds data. When no voice plays,
    // the mixer hands back silence.
    qint64 bytesAvailable() const override { return 4096 * m_frameBytes + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Rounds down to whole frames. For stereo, a request of 4099 bytes gives 4096, so no
        // sample of one channel slips into the next frame.
        const qint64 bytes = maxSize / m_frameBytes * m_frameBytes;
        // The byte count divided by 2 gives the number of Int16 samples that the mixer expects.
        m_mixer->mix(reinterpret_cast<qint16 *>(data), bytes / 2);
        return bytes;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    SoundMixer *m_mixer;
    int m_frameBytes;
};

constexpr int kIdleTicksBeforeStop = 3; // seconds of silence before the stream closes
}

// Everything that touches the audio stream; created, used and destroyed in
// the audio thread.
class AudioEngine {
public:
    // m_device keeps a pointer to m_mixer and is built after it, because members are constructed
    // in declaration order.
    AudioEngine(const QAudioDevice &device, const QAudioFormat &format)
        : m_format(format)
        , m_sink(device, format)
        , m_device(&m_mixer, format.channelCount())
    {
        // bytesForDuration takes microseconds. At 44100 Hz stereo Int16, 100000 µs is 4410 frames,
        // which is 17640 bytes.
        m_sink.setBufferSize(format.bytesForDuration(100000)); // 100 ms
        m_idle.setInterval(1000);
        // The timer belongs to the audio thread, where the engine is constructed, so checkIdle
        // runs there beside the sink.
        QObject::connect(&m_idle, &QTimer::timeout, [this] { checkIdle(); });
    }

    ~AudioEngine()
    {
        m_idle.stop();
        m_sink.stop();
    }

    // A file that is missing or does not decode silences the channel instead of leaving its old
    // sound playing. A good one restarts the voice and resets the idle count so the stream is not
    // closed under it.
    void play(const QString &path, const QString &channelName)
    {
        const SoundSamples samples = load(path);
        if (!samples) {
            m_mixer.stop(channelName);
            return;
        }
        m_mixer.start(channelName, samples);
        m_idleTicks = 0;
        if (m_sink.state() == QAudio::StoppedState) {
            m_sink.start(&m_device);
            m_idle.start();
        }
    }

private:
    // Decoded samples for one path, reused only while the file's size and modification time stay
    // the same.
    struct Cached {
        qint64 size = -1;
        QDateTime modified;
        SoundSamples samples;
    };

    SoundSamples load(const QString &path)
    {
        const QFileInfo info(path);
        if (!info.isFile())
            return {};
        // A new path gets an empty entry here. Any failure below leaves the entry reset, so the
        // next play reads the file again.
        Cached &c = m_cache[path];
        if (c.samples && c.size == info.size() && c.modified == info.lastModified())
            return c.samples;
        c = Cached{};
        QFile f(path);
        WaveSound sound;
        if (!f.open(QIODevice::ReadOnly) || !decodeWave(f.readAll(), &sound))
            return {};
        // The conversion runs once per change of the file. The cache and the mixer's voices then
        // share the same samples.
        auto out = QSharedPointer<QVector<qint16>>::create(
            convertForOutput(sound, m_format.sampleRate(), m_format.channelCount()));
        c = Cached{info.size(), info.lastModified(), out};
        return out;
    }

    void checkIdle()
    {
        if (!m_mixer.idle()) {
            m_idleTicks = 0;
            return;
        }
        // With ticks 1000 ms apart, the stream closes between 2 and 3 s after the last voice ends,
        // depending on where the first silent tick falls.
        if (++m_idleTicks >= kIdleTicksBeforeStop) {
            m_sink.stop(); // the next sound opens the stream again
            m_idle.stop();
        }
    }

    QAudioFormat m_format;
    SoundMixer m_mixer;
    QAudioSink m_sink;
    MixerDevice m_device;
    QTimer m_idle;
    int m_idleTicks = 0;
    QHash<QString, Cached> m_cache;
};

bool hasAudioOutputDevice()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

// An empty function falls back to asking the system for an output device.
SoundPlayer::SoundPlayer(std::function<bool()> deviceAvailable)
    : m_deviceAvailable(deviceAvailable ? std::move(deviceAvailable) : hasAudioOutputDevice)
{
}

// The engine is deleted inside its own thread by a blocking call, because its sink and timer
// belong there. Only then is the thread ended and joined, and the anchor deleted.
SoundPlayer::~SoundPlayer()
{
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(m_anchor, [this] {
        delete m_engine;
        m_engine = nullptr;
    }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_anchor;
    delete m_thread;
}

// Tries 44100 Hz stereo first, otherwise the device's preferred format. The sample format is
// always forced to Int16, since the mixer and MixerDevice work in 16-bit samples. Returns false,
// with no thread made, when neither format is supported.
bool SoundPlayer::start()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        format = device.preferredFormat();
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return false;
    }
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("sound"));
    m_anchor = new QObject;
    m_anchor->moveToThread(m_thread);
    m_thread->start();
    // The engine is built asynchronously in the audio thread. Later play calls are queued to the
    // same anchor, so they run after it in the order they were posted.
    QMetaObject::invokeMethod(m_anchor, [this, device, format] {
        m_engine = new AudioEngine(device, format);
    }, Qt::QueuedConnection);
    return true;
}

void SoundPlayer::play(const QString &path, const QString &channelName)
{
    // Device availability is asked before every sound, but a failed start silences the player for
    // good.
    if (m_failed || !m_deviceAvailable())
        return;
    if (!m_thread && !start()) {
        m_failed = true; // no usable device: stay silent for the rest of the run
        return;
    }
    QMetaObject::invokeMethod(m_anchor, [this, path, channelName] {
        // m_engine is null once the destructor's blocking call has deleted it.
        if (m_engine)
            m_engine->play(path, channelName);
    }, Qt::QueuedConnection);
}

// The player lives as long as the owner. The installed output is cleared only if it is still this
// player.
void installSoundPlayer(QObject *owner)
{
    if (soundOutput())
        return;
    auto *player = new SoundPlayer;
    setSoundOutput(player);
    QObject::connect(owner, &QObject::destroyed, [player] {
        if (soundOutput() == player)
            setSoundOutput(nullptr);
        delete player;
    });
}
}
