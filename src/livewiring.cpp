/*
 * Ties the race session's live timing to setup and to the LIVE TIMING screen. apply reads the
 * settings, checks the port and address, and restarts the server only when they changed. It keeps
 * any failure text in g_error, which status reports. wireLiveTiming sets the mode text and the
 * hooks, then applies once. unwireLiveTiming empties the hooks and the error.
 */
#include "livewiring.h"
#include "programsession.h"

#include "culink/commapping.h"
#include "live/livetiming.h"
#include "live/livewords.h"
#include "race/racesettings.h"
#include "session/racesession.h"
#include "shell/datafolder.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/livetiminghooks.h"
#include "shell/settings.h"

#include <QCoreApplication>
#include <cstdio>

namespace zvt {
namespace {
// Last failure text from apply. It is cleared at the next apply and by unwireLiveTiming.
QString g_error;

// Null when there is no race session or it has no live timing.
LiveTiming *live()
{
    return raceSession() ? raceSession()->live() : nullptr;
}

LiveTimingStatus status()
{
    LiveTimingStatus s;
    LiveTiming *l = live();
    s.on = l && l->running();
    s.addresses = l ? l->pageAddresses() : QStringList();
    s.error = g_error;
    return s;
}

LiveTimingStatus apply()
{
    LiveTiming *l = live();
    if (!l)
        return status();
    // The page speaks the language loaded now, also when nothing else changed.
    l->setWords(liveWordsNow());
    const Settings &settings = configform().setupdata;
    g_error.clear();
    if (!liveTimingWanted(settings[setting::LiveTimingOff], tryItMode())) {
        l->stop();
        return status();
    }
    bool portOk = false;
    const uint port = settings[setting::LivePort].trimmed().toUInt(&portOk);
    const QHostAddress address(settings[setting::LiveAddress].trimmed());
    // The port must read as 1 to 65535. For example, an empty field or "70000" stops the server
    // and sets an error.
    if (!portOk || port == 0 || port > 65535 || address.isNull()) {
        l->stop();
        g_error = langtext(150).arg(settings[setting::LivePort].trimmed(),
                                    address.isNull() ? settings[setting::LiveAddress].trimmed() : QStringLiteral("?"));
        return status();
    }
    // Same address and port while running: the server is left alone, so open pages keep their
    // connections; only the words were renewed above.
    if (l->running() && l->port() == port && l->address() == address)
        return status();
    l->stop();
    const LiveTiming::Started started = l->start(address, quint16(port), langtext(149));
    if (started.port == 0) {
        // A failed start reports the port and the server's error in capitals, on stderr as well as
        // through status.
        g_error = langtext(150).arg(port).arg(started.error.toUpper());
        std::fprintf(stderr, "zvt: live timing: %s\n", qPrintable(g_error));
        std::fflush(stderr);
    } else {
        // Told where the program runs unseen (a virtual display) too.
        std::printf("zvt: live timing at %s\n", qPrintable(l->pageAddresses().join(QStringLiteral(", "))));
        std::fflush(stdout);
    }
    return status();
}
}

void wireLiveTiming(RaceSession &session)
{
    LiveTiming *l = session.live();
    if (!l)
        return;
    l->modeText = [](const RaceStart &start) {
        // A start whose mode entry is not recognized is worded as entry 3.
        return langtext(raceModeTextNumber(isRaceModeEntry(start.modeEntry) ? start.modeEntry : 3));
    };
    liveTimingHooks().status = &status;
    liveTimingHooks().applySettings = &apply;
    // Applying at once starts the server as setup says, without waiting for the screen.
    apply();
}

void unwireLiveTiming()
{
    // The screen's hooks no longer lead to status and apply once the session is gone.
    liveTimingHooks() = {};
    g_error.clear();
}
}
