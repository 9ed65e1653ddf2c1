/*
 * Binds four screen names to factories in the shell's screen manager. Each factory calls `race`
 * only when its screen is built, so the race control is looked up then and not at registration.
 * Every screen gets the host widget as its parent.
 */
#include "racescreens/register.h"
#include "racescreens/raceboard.h"
#include "racescreens/racecontrolscreen.h"
#include "racescreens/racesetuppanel.h"
#include "racescreens/resultceremony.h"
#include "shell/screenmanager.h"

namespace zvt {
void registerRaceScreens(std::function<RaceController &()> race)
{
    ScreenManager &sm = screens();
    sm.registerScreen(QStringLiteral("RBS"), [race](QWidget *host) { return new RaceBoard(race(), host); });
    sm.registerScreen(QStringLiteral("RBS_STATUS"), [race](QWidget *host) { return new RaceSetupPanel(race(), host); });
    sm.registerScreen(QStringLiteral("racing"), [race](QWidget *host) { return new RaceControlScreen(race(), host); });
    sm.registerScreen(QStringLiteral("siegerehrung"), [race](QWidget *host) { return new ResultScreen(race(), host); });
}
}
