#pragma once
// A speech engine for tests: it takes a fixed time a character on the
// clock service's time, and finishes a text when told the time has come.
#include "shell/clock.h"
#include "speech/speechengine.h"

#include <QVector>

namespace zvttest {
class FakeSpeechEngine : public zvt::SpeechEngine {
public:
    struct Said {
        QString text;
        qint64 atMs = 0;
    };
    QVector<Said> said;
    QVector<zvt::VoiceSettings> configured;
    int stops = 0;
    qint64 msPerCharacter = 60;
    QStringList voices{QStringLiteral("Voice A"), QStringLiteral("Voice B")};
    QString failWith; // configure() fails with this when set

    void say(const QString &text) override
    {
        said.append({text, zvt::clock().nowMs()});
        m_endsAt = zvt::clock().nowMs() + msPerCharacter * text.size();
        m_speaking = true;
        emit speaking();
    }
    void stop() override
    {
        ++stops;
        m_speaking = false;
        emit ready();
    }
    void configure(const zvt::VoiceSettings &v) override
    {
        configured.append(v);
        if (!failWith.isEmpty()) {
            emit failed(failWith);
            return;
        }
        emit voicesFound(voices);
        if (!m_speaking)
            emit ready();
    }
    // Finishes the text being said once its time has come.
    void tick()
    {
        if (m_speaking && zvt::clock().nowMs() >= m_endsAt) {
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
