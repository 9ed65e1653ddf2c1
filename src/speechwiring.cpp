#include "speechwiring.h"

#include "race/racecontrol.h"
#include "shell/datafolder.h"
#include "shell/holders.h"
#include "shell/sound.h"
#include "shell/speechhooks.h"
#include "shell/wavedata.h"
#include "speech/announcer.h"
#include "speech/precedencesounds.h"
#include "speech/qtspeechengine.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <memory>

namespace zvt {
namespace {
std::unique_ptr<SpeechEngine> g_engine;
std::unique_ptr<Announcer> g_announcer;
QHash<QString, qint64> g_holdMs; // sound file -> how long speech waits for it

// The lengths of the sounds that take precedence over speech, from the
// sounds folder, as holds.
void readPrecedenceSounds()
{
    for (const QString &file : precedence::soundFiles()) {
        QFile f(dataPath(QStringLiteral("SOUNDS/") + file));
        WaveSound wave;
        qint64 ms = 1000; // a missing or broken file: still a moment of quiet
        if (f.open(QIODevice::ReadOnly) && decodeWave(f.readAll(), &wave) && wave.rate > 0)
            ms = wave.frames() * 1000 / wave.rate;
        g_holdMs.insert(file, precedence::holdMs(file, ms));
    }
}

SpeechStatus status()
{
    SpeechStatus s;
    if (!g_announcer)
        return s;
    switch (g_announcer->availability()) {
    case Announcer::Availability::Starting: s.state = SpeechStatus::State::Starting; break;
    case Announcer::Availability::Available: s.state = SpeechStatus::State::Available; break;
    case Announcer::Availability::Unavailable: s.state = SpeechStatus::State::Unavailable; break;
    }
    s.reason = g_announcer->unavailableReason();
    s.voices = g_announcer->voices();
    return s;
}

void apply()
{
    if (!g_announcer)
        return;
    const Settings &settings = configform().setupdata;
    g_announcer->setSettings(SpeechSettings::from(settings));
    // The result ceremony opens at the race's end with the cheer.
    const bool soundOn = settings.intValue(setting::SoundOff) != 1;
    g_announcer->setResultHoldMs(soundOn ? g_holdMs.value(precedence::cheer) : 0);
}
}

void startAnnouncer()
{
    RaceEvents &events = racecontrol().events();
    // Tests run without the system's engine unless they ask for it.
    const QString engine = qEnvironmentVariable("ZVT_SPEECH_ENGINE");
    if (engine == QLatin1String("none"))
        g_engine = std::make_unique<NoSpeechEngine>(QStringLiteral("switched off (ZVT_SPEECH_ENGINE=none)"));
    else
        g_engine = std::make_unique<QtSpeechEngine>(engine);
    readPrecedenceSounds();
    // Before the announcer's own: a race starts with the settings as they are now.
    QObject::connect(&events, &RaceEvents::raceStarted, g_engine.get(), [] { apply(); });
    QObject::connect(&events, &RaceEvents::raceResumed, g_engine.get(), [] { apply(); });
    g_announcer = std::make_unique<Announcer>(events, g_engine.get());
    QObject::connect(g_announcer.get(), &Announcer::statusChanged, [] {
        if (speechHooks().changed)
            speechHooks().changed();
    });
    setSoundStartedListener([](const QString &file, int) {
        const auto hold = g_holdMs.constFind(file);
        if (hold != g_holdMs.constEnd() && g_announcer)
            g_announcer->holdFor(*hold);
    });
    speechHooks().status = &status;
    speechHooks().applySettings = &apply;
    speechHooks().sample = [] {
        if (g_announcer)
            g_announcer->sample();
    };
    apply();
    static bool routineAdded = false;
    if (!std::exchange(routineAdded, true))
        qAddPostRoutine(stopAnnouncer);
}

void stopAnnouncer()
{
    setSoundStartedListener({});
    // The screen's own change hook stays: the screen clears it.
    speechHooks().status = nullptr;
    speechHooks().applySettings = nullptr;
    speechHooks().sample = nullptr;
    g_announcer.reset();
    g_engine.reset();
}

Announcer *announcer()
{
    return g_announcer.get();
}
}
