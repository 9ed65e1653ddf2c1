#pragma once
#include "shell/clock.h"
#include "speech/speechengine.h"

#include <QVector>

namespace zvt {

// A speech engine that makes no sound: each text takes a set time a
// character on the clock service's time and is done when tick() finds its
// time has come. For replays on simulated time (what would be said when)
// and for tests.
class PacedSpeechEngine : public SpeechEngine {
public:
    struct Said {
        QString text;
        qint64 atMs = 0;
    };
    using SpeechEngine::SpeechEngine;

    qint64 msPerCharacter = 75;
    QStringList voices{QStringLiteral("Voice A"), QStringLiteral("Voice B")};
    QVector<Said> said;
    QVector<VoiceSettings> configured;
    int stops = 0;

    void say(const QString &text) override
    {
        said.append({text, clock().nowMs()});
        m_endsAt = clock().nowMs() + msPerCharacter * text.size();
        m_speaking = true;
        emit speaking();
    }
    void stop() override
    {
        ++stops;
        m_speaking = false;
        emit ready();
    }
    void configure(const VoiceSettings &v) override
    {
        configured.append(v);
        emit voicesFound(voices);
        if (!m_speaking)
            emit ready();
    }
    // Finishes the text being said once its time has come.
    void tick()
    {
        if (m_speaking && clock().nowMs() >= m_endsAt) {
            m_speaking = false;
            emit ready();
        }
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
    qint64 m_endsAt = 0;
};
}
