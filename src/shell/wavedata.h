#pragma once
#include <QByteArray>
#include <QVector>

namespace zvt {
// A decoded WAV file: interleaved samples in -1..1.
struct WaveSound {
    int rate = 0;
    int channels = 0;
    QVector<float> samples;
    qsizetype frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// Decodes a RIFF WAVE file with PCM samples of 8, 16, 24 or 32 bits or
// 32-bit floats, 1 to 8 channels. Returns false for anything else (a
// missing header, a truncated or unknown format), never reading past the end.
bool decodeWave(const QByteArray &bytes, WaveSound *out);

// The sound as 16-bit samples at the output's rate and channel count
// (linear interpolation; a mono sound goes to every output channel).
QVector<qint16> convertForOutput(const WaveSound &sound, int outRate, int outChannels);
}
