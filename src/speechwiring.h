#pragma once
#include <memory>

namespace zvt {
class RaceSession;
class SpeechEngine;

// The speech engine the program speaks with: the system's, or none when
// ZVT_SPEECH_ENGINE=none (tests); it starts on its own thread.
std::unique_ptr<SpeechEngine> makeSpeechEngine();
// The spoken announcements of the running program (its race session's
// announcer): following setup.dat at every race start and whenever the
// sound setup screen changes it, held by the sounds that take precedence;
// unwired before the session ends.
void wireAnnouncer(RaceSession &session);
// The announcer takes setup.dat as it is now (at each race start).
void applyAnnouncerSettings();
void unwireAnnouncer();
}
