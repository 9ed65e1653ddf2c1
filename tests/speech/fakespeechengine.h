#pragma once
// The paced engine of the replays, which can also fail when configured.
#include "speech/pacedspeechengine.h"

namespace zvttest {
class FakeSpeechEngine : public zvt::PacedSpeechEngine {
public:
    FakeSpeechEngine() { msPerCharacter = 60; }
    QString failWith; // configure() fails with this when set

    void configure(const zvt::VoiceSettings &v) override
    {
        if (failWith.isEmpty()) {
            PacedSpeechEngine::configure(v);
            return;
        }
        configured.append(v);
        emit failed(failWith);
    }
};
}
