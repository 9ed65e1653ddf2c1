#pragma once
#include "speech/speechengine.h"

class QThread;
class QTimer;

namespace zvt {
class SpeechWorker;

// The system's speech engine through Qt TextToSpeech (speech-dispatcher on
// Linux, the Windows engine on Windows), run on a thread of its own: the
// engine may take seconds to start, and a daemon that hangs must not hang
// the program. An engine that does not finish a text in good time counts
// as failed.
class QtSpeechEngine : public SpeechEngine {
    Q_OBJECT
public:
    // engineName: one of QTextToSpeech::availableEngines(); empty: the
    // system's default.
    explicit QtSpeechEngine(const QString &engineName = QString(), QObject *parent = nullptr);
    ~QtSpeechEngine() override;

    void say(const QString &text) override;
    void stop() override;
    void configure(const VoiceSettings &voice) override;

private:
    QThread *m_thread;
    SpeechWorker *m_worker;
    // An engine that never answers its first call (a daemon that hangs
    // while starting) counts as failed.
    QTimer *m_startWatch;
    bool m_answered = false;
};
}
