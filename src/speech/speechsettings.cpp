/*
 * Turns the stored setup values into SpeechSettings, clamping rate and volume and keeping the
 * defaults where a value is unusable.
 */
#include "speech/speechsettings.h"
#include "shell/settings.h"

#include <algorithm>
#include <iterator>

namespace zvt {

SpeechSettings SpeechSettings::from(const Settings &settings)
{
    SpeechSettings s;
    s.on = settings.intValue(setting::SpeechOff) != 1;
    s.voice.language = settings.intValue(setting::Language);
    s.voice.voice = settings[setting::SpeechVoice].trimmed();
    s.voice.rate = std::clamp(settings.intValue(setting::SpeechRate), -10, 10);
    s.voice.volume = std::clamp(settings.intValue(setting::SpeechVolume), 0, 100);
    const QString groups = settings[setting::SpeechGroups].trimmed();
    // Each place is on unless it holds '0': "10" gives race on, laps off, and fuel through
    // decisions on.
    for (int g = 0; g < groupCount; ++g)
        s.groups[g] = groups.size() <= g || groups.at(g) != QLatin1Char('0');
    const int minutes = settings.intValue(setting::SpeechPositions);
    // Any other minutes leave the default 0, so positions are not said.
    if (std::find(std::begin(positionsChoices), std::end(positionsChoices), minutes) != std::end(positionsChoices))
        s.positionsEveryMinutes = minutes;
    return s;
}
}
