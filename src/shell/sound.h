#pragma once
#include <QString>
#include <functional>

namespace zvt {
// Where sounds go. The program installs an audio output; tests install a
// recorder; with none installed sounds are dropped silently.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Stops what plays on the channel (if anything) and starts the file.
    // Must return at once and stay silent on a missing or broken file.
    virtual void play(const QString &path, const QString &channelName) = 0;
};

void setSoundOutput(SoundOutput *out); // not owned; nullptr for silence
SoundOutput *soundOutput();

QString channelName(int channel); // "MyWAVE_" + channel number
// Told of every sound that is played (the file's name and its channel), on
// the caller's thread, before it starts: the announcer waits for the ones
// that take precedence over speech. One listener; empty for none.
void setSoundStartedListener(std::function<void(const QString &file, int channel)> listener);

// Plays a file of the sounds folder on a numbered channel unless sound is
// switched off (setting 6 is 1). Never waits, never fails loudly.
void playsound(const QString &file, int channel);
}
