#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace zvt {

// What the spoken announcements can do, for the sound setup screen.
struct SpeechStatus {
    enum class State { None, Starting, Available, Unavailable };
    State state = State::None; // None: a program without announcements
    QString reason;            // why it is unavailable
    QStringList voices;        // of the program's language
};

// The announcements as the screens reach them: set where the program is
// wired together; empty in a program without them.
struct SpeechHooks {
    std::function<SpeechStatus()> status;
    // Takes up what setup.dat now says (on/off, voice, rate, volume, groups).
    std::function<void()> applySettings;
    // Says the sample sentence.
    std::function<void()> sample;
    // Set by a screen showing the status while it is open: called when
    // the status changes. changedBy names the screen that set it, so a
    // screen closing after another opened leaves the other's in place.
    std::function<void()> changed;
    const void *changedBy = nullptr;
};
SpeechHooks &speechHooks();
}
