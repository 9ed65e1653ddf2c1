#include "livewiring.h"

#include "culink/commapping.h"
#include "live/livetiming.h"
#include "live/livewords.h"
#include "race/racecontrol.h"
#include "race/racesettings.h"
#include "shell/datafolder.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/livetiminghooks.h"
#include "shell/settings.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>

namespace zvt {
namespace {
std::unique_ptr<LiveTiming> g_live;
QString g_error;

LiveTimingStatus status()
{
    LiveTimingStatus s;
    s.on = g_live && g_live->running();
    s.addresses = g_live ? g_live->pageAddresses() : QStringList();
    s.error = g_error;
    return s;
}

LiveTimingStatus apply()
{
    if (!g_live)
        return status();
    // The page speaks the language loaded now, also when nothing else changed.
    g_live->setWords(liveWordsNow());
    const Settings &settings = configform().setupdata;
    g_error.clear();
    if (!liveTimingWanted(settings[setting::LiveTimingOff], tryItMode())) {
        g_live->stop();
        return status();
    }
    bool portOk = false;
    const uint port = settings[setting::LivePort].trimmed().toUInt(&portOk);
    const QHostAddress address(settings[setting::LiveAddress].trimmed());
    if (!portOk || port == 0 || port > 65535 || address.isNull()) {
        g_live->stop();
        g_error = langtext(150).arg(settings[setting::LivePort].trimmed(),
                                    address.isNull() ? settings[setting::LiveAddress].trimmed() : QStringLiteral("?"));
        return status();
    }
    if (g_live->running() && g_live->port() == port && g_live->address() == address)
        return status();
    g_live->stop();
    const LiveTiming::Started started = g_live->start(address, quint16(port), langtext(149));
    if (started.port == 0) {
        g_error = langtext(150).arg(port).arg(started.error.toUpper());
        std::fprintf(stderr, "zvt: live timing: %s\n", qPrintable(g_error));
        std::fflush(stderr);
    } else {
        // Told where the program runs unseen (a virtual display) too.
        std::printf("zvt: live timing at %s\n", qPrintable(g_live->pageAddresses().join(QStringLiteral(", "))));
        std::fflush(stdout);
    }
    return status();
}
}

void startLiveTiming()
{
    g_live = std::make_unique<LiveTiming>(racecontrol().events(), dataPath(QStringLiteral("races.db")));
    g_live->modeText = [](const RaceStart &start) {
        return langtext(raceModeTextNumber(isRaceModeEntry(start.modeEntry) ? start.modeEntry : 3));
    };
    liveTimingHooks().status = &status;
    liveTimingHooks().applySettings = &apply;
    apply();
    static bool routineAdded = false;
    if (!std::exchange(routineAdded, true))
        qAddPostRoutine(stopLiveTiming);
}

void stopLiveTiming()
{
    liveTimingHooks() = {};
    g_live.reset();
}

LiveTiming *liveTiming()
{
    return g_live.get();
}
}
