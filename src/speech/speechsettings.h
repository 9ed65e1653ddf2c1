#pragma once
#include "speech/speechengine.h"

namespace zvt {
class Settings;

// What the user chose on the sound setup screen (setup.dat lines 18-22).
struct SpeechSettings {
    // The groups of announcements, each switched on or off.
    enum Group { Race, Laps, Fuel, Records, groupCount };
    bool on = true;
    VoiceSettings voice;
    bool groups[groupCount] = {true, true, true, true};

    // From the settings as stored: garbage gives the default, numbers out of
    // range are clamped; the groups are "1111" (race, laps, fuel, records),
    // a missing or garbled place on.
    static SpeechSettings from(const Settings &settings);
};
}
