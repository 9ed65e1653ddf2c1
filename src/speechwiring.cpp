#include "speechwiring.h"
#include "programsession.h"

#include "session/racesession.h"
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

Announcer *announcer()
{
    return raceSession() ? raceSession()->announcer() : nullptr;
}

SpeechStatus status()
{
    SpeechStatus s;
    Announcer *a = announcer();
    if (!a)
        return s;
    switch (a->availability()) {
    case Announcer::Availability::Starting: s.state = SpeechStatus::State::Starting; break;
    case Announcer::Availability::Available: s.state = SpeechStatus::State::Available; break;
    case Announcer::Availability::Unavailable: s.state = SpeechStatus::State::Unavailable; break;
    }
    s.reason = a->unavailableReason();
    s.voices = a->voices();
    return s;
}

void apply()
{
    Announcer *a = announcer();
    if (!a)
        return;
    const Settings &settings = configform().setupdata;
    a->setSettings(SpeechSettings::from(settings));
    // The result ceremony opens at the race's end with the cheer.
    const bool soundOn = settings.intValue(setting::SoundOff) != 1;
    a->setResultHoldMs(soundOn ? g_holdMs.value(precedence::cheer) : 0);
}
}

std::unique_ptr<SpeechEngine> makeSpeechEngine()
{
    // Tests run without the system's engine unless they ask for it.
    const QString engine = qEnvironmentVariable("ZVT_SPEECH_ENGINE");
    if (engine == QLatin1String("none"))
        return std::make_unique<NoSpeechEngine>(QStringLiteral("switched off (ZVT_SPEECH_ENGINE=none)"));
    return std::make_unique<QtSpeechEngine>(engine);
}

void wireAnnouncer(RaceSession &session)
{
    Announcer *a = session.announcer();
    if (!a)
        return;
    readPrecedenceSounds();
    QObject::connect(a, &Announcer::statusChanged, a, [] {
        if (speechHooks().changed)
            speechHooks().changed();
    });
    setSoundStartedListener([](const QString &file, int) {
        const auto hold = g_holdMs.constFind(file);
        Announcer *now = announcer();
        if (hold != g_holdMs.constEnd() && now)
            now->holdFor(*hold);
    });
    speechHooks().status = &status;
    speechHooks().applySettings = &apply;
    speechHooks().sample = [] {
        if (Announcer *now = announcer())
            now->sample();
    };
    apply();
}

void applyAnnouncerSettings()
{
    apply();
}

void unwireAnnouncer()
{
    setSoundStartedListener({});
    // The screen's own change hook stays: the screen clears it.
    speechHooks().status = nullptr;
    speechHooks().applySettings = nullptr;
    speechHooks().sample = nullptr;
}
}
