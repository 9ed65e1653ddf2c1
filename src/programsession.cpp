#include "programsession.h"
#include "archivewiring.h"
#include "livewiring.h"
#include "speechwiring.h"

#include "eventday/eventday.h"
#include "session/racesession.h"
#include "speech/speechengine.h"
#include "shell/datafolder.h"

#include <QCoreApplication>
#include <memory>

namespace zvt {
namespace {
std::unique_ptr<RaceSession> g_session;
}

void startRaceSession(bool liveAndSpeech)
{
    endRaceSession();
    RaceSessionSetup setup;
    setup.archivePath = dataPath(QStringLiteral("races.db"));
    setup.liveTiming = liveAndSpeech;
    if (liveAndSpeech) {
        setup.speech = makeSpeechEngine();
        setup.atRaceStart = &applyAnnouncerSettings;
    }
    g_session = std::make_unique<RaceSession>(std::move(setup));
    g_session->showOnScreens();
    wireRaceArchive(*g_session);
    // An evening's event the program was closed on goes on where it was.
    g_session->eventDay().takeUpRunning();
    // Written out and closed while Qt is still there, however the program ends.
    static bool routineAdded = false;
    if (!std::exchange(routineAdded, true))
        qAddPostRoutine(endRaceSession);
}

void endRaceSession()
{
    if (!g_session)
        return;
    unwireAnnouncer();
    unwireLiveTiming();
    unwireRaceArchive();
    g_session.reset();
}

RaceSession *raceSession()
{
    return g_session.get();
}
}
