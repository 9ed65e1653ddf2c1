/*
 * Decodes RIFF WAVE bytes into float samples in -1..1 and resamples them to 16-bit output.
 * decodeWave walks the chunks, taking the format from "fmt " and the samples from the first "data"
 * chunk that follows it. convertForOutput interpolates linearly to the output rate and maps
 * channels by index.
 */
#include "shell/wavedata.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace zvt {
namespace {
quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }

// 8-bit samples are unsigned around 128, so byte 0 gives -1 and 255 gives about 0.992. Wider
// integers are signed and divided by 2 to the power bits-1. Floats are clamped, and non-finite
// ones become 0.
float sampleAt(const char *p, int bits, bool isFloat)
{
    if (isFloat) {
        float f;
        const quint32 raw = u32(p);
        memcpy(&f, &raw, sizeof f);
        return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
    }
    switch (bits) {
    case 8:
        return (static_cast<quint8>(*p) - 128) / 128.0f;
    case 16:
        return qint16(u16(p)) / 32768.0f;
    case 24: {
        // The top byte is read as signed, which sign-extends the value. Bytes 00 00 80 give
        // -8388608, which is -1.0.
        qint32 v = qint32(quint8(p[0])) | (qint32(quint8(p[1])) << 8) | (qint32(qint8(p[2])) << 16);
        return v / 8388608.0f;
    }
    default:
        return qint32(u32(p)) / 2147483648.0f;
    }
}
}

bool decodeWave(const QByteArray &bytes, WaveSound *out)
{
    const char *d = bytes.constData();
    const qsizetype n = bytes.size();
    if (n < 12 || memcmp(d, "RIFF", 4) != 0 || memcmp(d + 8, "WAVE", 4) != 0)
        return false;
    int format = 0, channels = 0, bits = 0;
    quint32 rate = 0;
    bool haveFmt = false;
    qsizetype pos = 12;
    // A chunk header needs 8 bytes. avail clips the declared size to the bytes actually present,
    // so a truncated data chunk decodes what it holds.
    while (pos + 8 <= n) {
        const char *id = d + pos;
        const quint32 size = u32(d + pos + 4);
        const qsizetype body = pos + 8;
        const qsizetype avail = std::min<qsizetype>(size, n - body);
        if (memcmp(id, "fmt ", 4) == 0) {
            if (avail < 16)
                return false;
            format = u16(d + body);
            channels = u16(d + body + 2);
            rate = u32(d + body + 4);
            bits = u16(d + body + 14);
            if (format == 0xFFFE && avail >= 26)
                format = u16(d + body + 24); // the extensible header's sub-format
            haveFmt = true;
        } else if (memcmp(id, "data", 4) == 0) {
            if (!haveFmt)
                return false;
            const bool isFloat = format == 3 && bits == 32;
            if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !isFloat)
                return false;
            if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000)
                return false;
            const int step = bits / 8;
            // Counts only whole frames. 1001 bytes of 16-bit stereo give 500 samples, which is 250
            // frames of 2, so 500 samples are kept.
            const qsizetype count = avail / step / channels * channels;
            WaveSound s;
            s.rate = int(rate);
            s.channels = channels;
            s.samples.resize(count);
            for (qsizetype i = 0; i < count; ++i)
                s.samples[i] = sampleAt(d + body + i * step, bits, isFloat);
            *out = std::move(s);
            return true;
        }
        // Chunks are padded to an even length, so an odd size skips one extra byte.
        pos = body + qsizetype(size) + (size & 1);
    }
    return false;
}

QVector<qint16> convertForOutput(const WaveSound &sound, int outRate, int outChannels)
{
    QVector<qint16> result;
    const qsizetype inFrames = sound.frames();
    if (inFrames == 0 || outRate <= 0 || outChannels <= 0)
        return result;
    // One second at 22050 Hz (22050 frames) becomes 44100 frames at 44100 Hz. The step is 0.5, so
    // output frame 1 lies halfway between input frames 0 and 1.
    const qsizetype outFrames = qsizetype(double(inFrames) * outRate / sound.rate);
    result.resize(outFrames * outChannels);
    const double step = double(sound.rate) / outRate;
    for (qsizetype f = 0; f < outFrames; ++f) {
        const double at = f * step;
        const qsizetype i = qsizetype(at);
        const float frac = float(at - double(i));
        // The last input frame pairs with itself, so no read goes past the end.
        const qsizetype j = std::min(i + 1, inFrames - 1);
        for (int c = 0; c < outChannels; ++c) {
            // Output channels beyond the input's take its last channel, so mono feeds every
            // channel. With fewer output channels, the higher input channels are not used.
            const int src = std::min(c, sound.channels - 1);
            const float a = sound.samples[i * sound.channels + src];
            const float b = sound.samples[j * sound.channels + src];
            const float v = a + (b - a) * frac;
            // Scaling by 32767 maps -1 to -32767, not -32768.
            result[f * outChannels + c] = qint16(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        }
    }
    return result;
}
}
