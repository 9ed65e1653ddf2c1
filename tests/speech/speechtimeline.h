#pragma once
// Speech and the sounds that take precedence on one simulated clock: the
// sounds played (with their real lengths from the shipped sounds folder)
// and what the paced engine said, as time windows, for a whole replayed
// race.
#include "shell/clock.h"
#include "shell/sound.h"
#include "shell/wavedata.h"
#include "speech/pacedspeechengine.h"
#include "speech/precedencesounds.h"

#include <QFile>
#include <QHash>
#include <QVector>
#include <functional>

namespace zvttest {

struct TimeWindow {
    QString what;
    qint64 fromMs = 0;
    qint64 toMs = 0;
    bool overlaps(const TimeWindow &o) const { return fromMs < o.toMs && o.fromMs < toMs; }
    qint64 within(qint64 from, qint64 to) const { return qMax<qint64>(0, qMin(to, toMs) - qMax(from, fromMs)); }
};

// Plays nothing: notes each sound with its start and length on the clock
// service's time, and holds speech for the precedence sounds as the
// program does (the hook is the announcer's holdFor).
class SoundTimeline : public zvt::SoundOutput {
public:
    explicit SoundTimeline(std::function<void(qint64 holdMs)> holdSpeech) : m_hold(std::move(holdSpeech))
    {
        zvt::setSoundOutput(this);
        zvt::setSoundStartedListener([this](const QString &file, int) {
            const qint64 hold = zvt::precedence::holdMs(file, lengthMs(file));
            if (hold > 0)
                m_hold(hold);
        });
    }
    ~SoundTimeline() override
    {
        zvt::setSoundStartedListener({});
        zvt::setSoundOutput(nullptr);
    }
    void play(const QString &path, const QString &) override
    {
        const QString file = path.section(QLatin1Char('/'), -1);
        const qint64 at = zvt::clock().nowMs();
        played.append({file, at, at + lengthMs(file)});
    }
    // The shipped sound's length; 0 when it cannot be read.
    static qint64 lengthMs(const QString &file)
    {
        static QHash<QString, qint64> lengths;
        if (!lengths.contains(file)) {
            QFile f(qEnvironmentVariable("ZVT_SHIPPED_DATA") + QStringLiteral("/SOUNDS/") + file);
            zvt::WaveSound wave;
            const bool ok = f.open(QIODevice::ReadOnly) && zvt::decodeWave(f.readAll(), &wave) && wave.rate > 0;
            lengths.insert(file, ok ? wave.frames() * 1000 / wave.rate : 0);
        }
        return lengths.value(file);
    }
    // What speech must keep out of: every precedence sound while it plays,
    // and the start light's countdown from its first voice to the end of
    // its start sound, the gaps between the lights too. (Before the
    // countdown, all lights on, the CU waits for its start button: as long
    // as the drivers like.)
    QVector<TimeWindow> quietWindows() const
    {
        static const QStringList voices{"five.wav", "four.wav", "three.wav", "two.wav", "one.wav"};
        QVector<TimeWindow> windows;
        qint64 countdown = -1;
        for (const TimeWindow &s : played) {
            if (zvt::precedence::afterMs(s.what) < 0)
                continue;
            windows.append(s);
            if (voices.contains(s.what) && countdown < 0)
                countdown = s.fromMs;
            if (s.what == QLatin1String("start.wav") && countdown >= 0) {
                windows.append({QStringLiteral("start light"), countdown, s.toMs});
                countdown = -1;
            }
        }
        return windows;
    }

    QVector<TimeWindow> played;

private:
    std::function<void(qint64)> m_hold;
};

// What the engine said, each from its start to its end or cut.
inline QVector<TimeWindow> speechWindows(const zvt::PacedSpeechEngine &engine)
{
    QVector<TimeWindow> windows;
    for (const auto &s : engine.said)
        windows.append({s.text, s.atMs, s.endMs});
    return windows;
}
}
