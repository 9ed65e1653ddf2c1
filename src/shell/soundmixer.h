#pragma once
#include <QHash>
#include <QSharedPointer>
#include <QString>
#include <QVector>

namespace zvt {
// Interleaved 16-bit samples in the output's format, shared between plays.
using SoundSamples = QSharedPointer<const QVector<qint16>>;

// The channels of the audio output: one voice per channel name. A sound
// started on a channel replaces what that channel still plays (it starts
// from its beginning); voices on different channels are added together.
class SoundMixer {
public:
    void start(const QString &channelName, const SoundSamples &samples);
    void stop(const QString &channelName);
    // Fills `count` interleaved samples (a whole number of frames) with the
    // sum of all voices, clipped; finished voices are dropped.
    void mix(qint16 *out, qsizetype count);

    bool idle() const { return m_voices.isEmpty(); }
    bool playing(const QString &channelName) const { return m_voices.contains(channelName); }
    int voiceCount() const { return int(m_voices.size()); }

private:
    struct Voice {
        SoundSamples samples;
        qsizetype pos = 0;
    };
    QHash<QString, Voice> m_voices;
};
}
