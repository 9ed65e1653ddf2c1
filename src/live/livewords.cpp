/*
 * Builds the live page's word set from the language loaded now. The page's language code comes
 * from the language setting, and each page key gets its text from the program's language table. A
 * key whose text is empty is left out, so the page shows its own English there instead.
 */
#include "live/livewords.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/settings.h"

namespace zvt {
namespace {
// The page's key for each word and its text; the board's own texts where
// the page says the same (LAPS, LAST, BEST, GAP, PAUSED, HELD).
struct PageWord {
    const char *key;
    int text;
};
constexpr PageWord kPageWords[] = {
    {"title", 242},
    {"pos", 216},
    {"id", 243},
    {"driver", 244},
    {"laps", 219},
    {"last", 240},
    {"best", 241},
    {"gap", 239},
    {"gas", 245},
    {"waiting", 246},
    {"running", 247},
    {"paused", 230},
    {"held", 231},
    {"ended", 248},
    {"racePaused", 249},
    {"raceHeld", 250},
    {"connectionLost", 251},
    {"lastUpdate", 252},
    {"toGo", 253},
    {"pb", 254},
    {"rec", 255},
    {"driverBest", 256},
    {"bestOfAll", 257},
    {"event", 317},
    {"standings", 365},
    {"heat", 348},
    {"heats", 353},
    {"pts", 223},
    {"final", 339},
    {"heatOf", 346},
    {"team", 390},
    {"inCar", 391},
    {"pits", 392},
};
}

LiveWords liveWordsNow()
{
    LiveWords w;
    // Setting values 1 and 3 give de and es. Every other value gives en.
    switch (configform().setupdata.intValue(setting::Language)) {
    case 1:
        w.lang = QStringLiteral("de");
        break;
    case 3:
        w.lang = QStringLiteral("es");
        break;
    default:
        w.lang = QStringLiteral("en");
    }
    for (const PageWord &p : kPageWords) {
        const QString text = langtext(p.text);
        // A missing text is left out rather than stored empty, so the page falls back to its
        // English word instead of showing a blank.
        if (!text.isEmpty())
            w.words.insert(QLatin1String(p.key), text);
    }
    w.waitingText = langtext(149);
    return w;
}
}
