#pragma once
#include "shell/clock.h"
#include "speech/speechengine.h"

#include <QVector>

namespace zvt {

// A speech engine that makes no sound: each text takes a set time a
// character on the clock service's time and is done when tick() finds its
// time has come. For replays on simulated time (what would be said when)
// and for tests. On simulated time no timer runs: each tick while it is
// quiet tells it is ready again, so the announcer looks at what waits for
// a hold or a quiet gap to end.
class PacedSpeechEngine : public SpeechEngine {
public:
    struct Said {
        QString text;
        qint64 atMs = 0;
        qint64 endMs = 0; // when it was done, or cut
    };
    using SpeechEngine::SpeechEngine;

    qint64 msPerCharacter = 75;
    QStringList voices{QStringLiteral("Voice A"), QStringLiteral("Voice B")};
    QVector<Said> said;
    QVector<VoiceSettings> configured;
    int stops = 0;

    void say(const QString &text) override
    {
        const qint64 now = clock().nowMs();
        said.append({text, now, now + msPerCharacter * text.size()});
        m_speaking = true;
        emit speaking();
    }
    void stop() override
    {
        ++stops;
        if (m_speaking)
            said.last().endMs = clock().nowMs();
        m_speaking = false;
        emit ready();
    }
    void configure(const VoiceSettings &v) override
    {
        configured.append(v);
        m_started = true;
        emit voicesFound(voices);
        if (!m_speaking)
            emit ready();
    }
    // Finishes the text being said once its time has come.
    void tick()
    {
        if (m_speaking && clock().nowMs() < said.last().endMs)
            return;
        m_speaking = false;
        if (m_started)
            emit ready();
    }
    bool busy() const { return m_speaking; }
    QStringList texts() const
    {
        QStringList t;
        for (const Said &s : said)
            t << s.text;
        return t;
    }

private:
    bool m_speaking = false;
    bool m_started = false; // configured: ready from then on
};
}
