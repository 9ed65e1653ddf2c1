#include "shell/soundplayer.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace zvt {
namespace {
class EffectVoice : public ChannelVoice {
public:
    void stop() override { m_effect.stop(); }
    void start(const QString &path) override
    {
        const QUrl url = QUrl::fromLocalFile(path);
        // The same file again needs no reload; stop() above rewound it.
        if (m_effect.source() != url)
            m_effect.setSource(url);
        m_effect.play(); // starts once loaded when the file is new
    }

private:
    QSoundEffect m_effect;
};
}

bool hasAudioOutputDevice()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

SoundPlayer::SoundPlayer(std::function<bool()> deviceAvailable)
    : m_deviceAvailable(deviceAvailable ? std::move(deviceAvailable) : hasAudioOutputDevice)
    , m_channels([] { return std::make_unique<EffectVoice>(); })
{
}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::play(const QString &path, const QString &channelName)
{
    if (!m_deviceAvailable())
        return;
    m_channels.play(path, channelName);
}
}

namespace zvt {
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
