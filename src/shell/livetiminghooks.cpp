/*
 * Holds the one hook set, made on first call, and reads the live-timing setting's text with its
 * blanks trimmed.
 */
#include "shell/livetiminghooks.h"

namespace zvt {

LiveTimingHooks &liveTimingHooks()
{
    static LiveTimingHooks hooks;
    return hooks;
}

bool liveTimingWanted(const QString &settingValue, bool tryIt)
{
    const QString v = settingValue.trimmed();
    if (v.isEmpty())
        return tryIt;
    return v == QLatin1String("0");
}
}
