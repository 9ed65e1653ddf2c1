#include "app.h"
#include "archivewiring.h"
#include "clubwiring.h"
#include "livewiring.h"
#include "programsession.h"
#include "speechwiring.h"

#include "config/register.h"
#include "culink/ports.h"
#include "culink/searchcu.h"
#include "culink/register.h"
#include "culink/simulatedport.h"
#include "culink/tryit.h"
#include "archive/racearchive.h"
#include "drivers/driverlist.h"
#include "drivers/register.h"
#include "eventday/eventday.h"
#include "eventscreens/eventboardscreen.h"
#include "eventscreens/register.h"
#include "teams/teamrace.h"
#include "menus/menuhooks.h"
#include "menus/register.h"
#include "online/register.h"
#include "online/statusline.h"
#include "race/racecontrol.h"
#include "racescreens/racescreenhooks.h"
#include "direction/register.h"
#include "racescreens/register.h"
#include "results/exportfolder.h"
#include "results/register.h"
#include "results/resultsdb.h"
#include "results/series.h"
#include "session/racesession.h"
#include "shell/commandline.h"
#include "shell/datafolder.h"
#include "shell/format.h"
#include "shell/language.h"
#include "shell/screenmanager.h"
#include "shell/soundplayer.h"
#include "shell/startscreen.h"
#include "shell/stoprequest.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <optional>

namespace zvt {

void registerAllScreens()
{
    registerMenusScreens();
    // The race screens show the program's race session (made at start-up,
    // before any of them opens); without one (tests) the stand-alone race.
    registerCulinkScreens([]() -> CuPoller & { return raceSession() ? raceSession()->poller() : cupoller(); });
    const auto race = []() -> RaceController & { return raceSession() ? raceSession()->race() : racecontrol(); };
    registerRaceScreens(race);
    registerDirectionScreens(race, [] { return chosenRace(); });
    registerResultsScreens();
    registerEventScreens();
    registerDriversScreens();
    registerConfigScreens();
    registerOnlineScreens();
    wireScreens();
}

void wireScreens()
{
    // The main menu searches for the CU when no search has left its mark.
    menuHooks().searchCu = [] { searchcu(); };
    // The status line's clock rests while the race board is open.
    menuHooks().stopStatusLineClock = [] { stopStatusClock(); };
    raceScreenHooks().boardLeft = [] { startStatusClock(); };
    eventScreenHooks().chooseExportFolder = [] { return chooseExportFolder(); };
    // Events put into a series or taken out, from the series screen's EVENTS.
    eventScreenHooks().seriesPicking = [] { return pickingSeries(); };
    eventScreenHooks().inSeries = [](qint64 eventId) {
        ResultsDb db;
        if (!db.isOpen())
            return false;
        for (const Series &s : series::list(db.db()))
            if (s.id == pickingSeries())
                return s.events.contains(eventId);
        return false;
    };
    eventScreenHooks().setInSeries = [](qint64 eventId, bool in, QString *why) {
        ResultsDb db(true);
        if (!db.isOpen()) {
            *why = QDir::toNativeSeparators(ResultsDb::path());
            return false;
        }
        return in ? series::addEvent(db.db(), pickingSeries(), eventId, why)
                  : series::removeEvent(db.db(), pickingSeries(), eventId, why);
    };
    // The archive's writer keeps the pool: its answer is waited for here,
    // a moment at most (never during a race: the screen is not open then).
    eventScreenHooks().addPoolDriver = [](const PoolDriver &driver, QString *why) {
        RaceArchive *archive = raceSession() ? raceSession()->archive() : nullptr;
        if (!archive) {
            *why = QStringLiteral("no race archive");
            return false;
        }
        std::optional<ArchiveWriter::Outcome> outcome;
        QEventLoop wait;
        const int request = archive->addPoolDriver(driver);
        const auto told = QObject::connect(archive, &RaceArchive::written, &wait,
                                           [&](const ArchiveWriter::Outcome &o) {
                                               if (o.request == request) {
                                                   outcome = o;
                                                   wait.quit();
                                               }
                                           });
        QTimer::singleShot(5000, &wait, &QEventLoop::quit);
        if (!outcome)
            wait.exec();
        QObject::disconnect(told);
        if (!outcome) {
            *why = QStringLiteral("the race archive did not answer");
            return false;
        }
        *why = outcome->reason;
        return outcome->ok;
    };
    // A team race: the race control offers its board (TEAMS, F9).
    raceScreenHooks().teamRaceOn = [] {
        TeamRace *teams = teamRace();
        return teams && teams->hasTeams();
    };
    raceScreenHooks().openTeams = [] { screens().show(QStringLiteral("teamboard")); };
    // After a heat's podium: the event's standings and its next heat.
    raceScreenHooks().afterCeremony = [] {
        EventDay *day = eventDay();
        if (day && day->takeHeatJustDone() && day->hasEvent())
            screens().show(QStringLiteral("eventboard"));
    };
    // A race cut off last time is offered once the start-up is through.
    menuHooks().offerResume = [] { return offerCutOffRace(); };
}

bool mayCloseProgram()
{
    RaceController &race = raceSession() ? raceSession()->race() : racecontrol();
    if (!race.running())
        return true;
    if (!askyesno(QStringLiteral("ZVT"), langtext(98)))
        return false;
    race.cutOff(); // kept as cut off: the next start offers to resume it
    return true;
}

StartScreen *startProgram(const QStringList &arguments, int screenWidth, int screenHeight)
{
    ScreenManager &sm = screens();
    sm.setProgrammed(isProgrammedSwitch(arguments));
    registerAllScreens();

    auto *start = new StartScreen;
    installSoundPlayer(start);
    start->loadDriverList = [] { loaddriverlist(); };
    start->loadLanguage = [] { loadlanguage(); };
    // The status line carries the start-up on: update check, banners, CU search, main menu.
    start->afterFadeIn = [] { screens().show(QStringLiteral("statuszeile")); };
    start->mayClose = [] { return mayCloseProgram(); };
    createDataFolders();
    installShippedData();
    // The race and its listeners, before any race: each one is kept.
    startRaceSession();
    RaceSession &session = *raceSession();
    // Ctrl+C in the terminal or a SIGTERM: a running race is kept as cut
    // off, as when the program is closed, and the program ends without a
    // question nobody at the terminal could answer.
    onStopRequest([] {
        if (RaceSession *s = raceSession())
            s->race().cutOff();
        QCoreApplication::quit();
    });
    // Try-it mode: the simulated drivers go when a race runs, stop for a
    // pause and go back to the grid when it is over.
    RaceController &race = session.race();
    QObject::connect(&race, &RaceController::activitiesChanged, [&race](int activities) {
        setSimulatedDrivers(activities == RaceController::AllActivities ? SimulatedDrivers::Driving
                            : race.running()                            ? SimulatedDrivers::Paused
                                                                        : SimulatedDrivers::OnGrid);
    });
    seedTryItData(); // try-it mode only: demo drivers in a fresh data folder
    start->load(screenWidth, screenHeight);
    installPorts();  // after load: the holders are new
    wireLiveTiming(session); // as the loaded setup.dat says; on its own thread
    wireClubNetwork(session); // the club's broker, as setup.dat says; on its own thread
    wireAnnouncer(session);  // the speech engine started on its own thread
    return start;
}
}
