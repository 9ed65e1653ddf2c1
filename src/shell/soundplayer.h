#pragma once
#include "shell/sound.h"
#include "shell/soundchannels.h"

#include <functional>

namespace zvt {
// The program's audio output: one sound effect per channel name. On a
// machine without an audio device it plays nothing (and creates no players),
// so a server or a test run stays quiet and never waits for a device.
class SoundPlayer : public SoundOutput {
public:
    // deviceAvailable is asked before each sound; by default it asks the
    // system for an audio output device.
    explicit SoundPlayer(std::function<bool()> deviceAvailable = {});
    ~SoundPlayer() override;

    void play(const QString &path, const QString &channelName) override;

    const SoundChannels &channels() const { return m_channels; }

private:
    std::function<bool()> m_deviceAvailable;
    SoundChannels m_channels;
};

bool hasAudioOutputDevice();
}

class QObject;
namespace zvt {
// Installs a SoundPlayer as the program's sound output for the owner's
// lifetime, unless an output is installed already (a test's recorder).
void installSoundPlayer(QObject *owner);
}
