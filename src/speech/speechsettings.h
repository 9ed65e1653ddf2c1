#pragma once
#include "speech/speechengine.h"

namespace zvt {
class Settings;

// What the user chose on the sound setup screen (setup.dat lines 18-23).
struct SpeechSettings {
    // The groups of announcements, each switched on or off.
    enum Group { Race, Laps, Fuel, Records, Decisions, groupCount };
    bool on = true;
    VoiceSettings voice;
    bool groups[groupCount] = {true, true, true, true, true};
    // The positions said every so many minutes of race time; 0: never.
    int positionsEveryMinutes = 0;

    // The choices for the positions, off first.
    static constexpr int positionsChoices[] = {0, 1, 2, 5};

    // From the settings as stored: garbage gives the default, numbers out of
    // range are clamped; the groups are "11111" (race, laps, fuel, records, the race director's decisions),
    // a missing or garbled place on; the positions anything but 1, 2 or 5:
    // off.
    static SpeechSettings from(const Settings &settings);
};
}
