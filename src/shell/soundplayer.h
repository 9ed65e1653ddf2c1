#pragma once
#include "shell/sound.h"

#include <functional>

class QObject;
class QThread;

namespace zvt {
class AudioEngine;

// The program's audio output. Sounds are mixed into one audio stream that a
// thread of its own keeps fed, so playing never waits and sounds go on while
// the screens run their busy-waiting fades. Each channel name is one voice:
// a new sound there cuts the old one off; other channels overlap. A missing
// or broken file leaves its channel silent. Without an audio device nothing
// is started at all.
class SoundPlayer : public SoundOutput {
public:
    // deviceAvailable is asked before each sound; by default it asks the
    // system for an audio output device.
    explicit SoundPlayer(std::function<bool()> deviceAvailable = {});
    ~SoundPlayer() override;

    void play(const QString &path, const QString &channelName) override;

    // True once the audio stream has been set up (the first sound with a device).
    bool started() const { return m_thread != nullptr; }

private:
    bool start();
    std::function<bool()> m_deviceAvailable;
    QThread *m_thread = nullptr;
    QObject *m_anchor = nullptr;     // lives in the audio thread
    AudioEngine *m_engine = nullptr; // used in the audio thread only
    bool m_failed = false;
};

bool hasAudioOutputDevice();

// Installs a SoundPlayer as the program's sound output for the owner's
// lifetime, unless an output is installed already (a test's recorder).
void installSoundPlayer(QObject *owner);
}
