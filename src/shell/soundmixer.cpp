/*
 * Mixes named voices of 16-bit samples into one buffer. Starting a channel replaces what it
 * played; mix() adds each voice's next samples, clamps the sum, and drops voices that have reached
 * their end.
 */
#include "shell/soundmixer.h"

#include <algorithm>
#include <cstring>

namespace zvt {

void SoundMixer::start(const QString &channelName, const SoundSamples &samples)
{
    // Null or empty samples just stop that channel.
    if (!samples || samples->isEmpty()) {
        m_voices.remove(channelName);
        return;
    }
    m_voices.insert(channelName, Voice{samples, 0});
}

void SoundMixer::stop(const QString &channelName)
{
    m_voices.remove(channelName);
}

void SoundMixer::mix(qint16 *out, qsizetype count)
{
    if (m_voices.isEmpty()) {
        std::memset(out, 0, size_t(count) * sizeof(qint16));
        return;
    }
    // The sum is 32-bit so voices cannot wrap when added; 30000 plus 10000 clamps to 32767.
    QVector<qint32> sum(count, 0);
    for (auto it = m_voices.begin(); it != m_voices.end();) {
        Voice &v = it.value();
        // A voice with fewer samples left than count adds only those, and the rest of the buffer
        // gets nothing from it.
        const qsizetype n = std::min(count, v.samples->size() - v.pos);
        const qint16 *src = v.samples->constData() + v.pos;
        for (qsizetype i = 0; i < n; ++i)
            sum[i] += src[i];
        v.pos += n;
        if (v.pos >= v.samples->size())
            it = m_voices.erase(it);
        else
            ++it;
    }
    for (qsizetype i = 0; i < count; ++i)
        out[i] = qint16(std::clamp<qint32>(sum[i], -32768, 32767));
}
}
