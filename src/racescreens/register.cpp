#include "racescreens/register.h"
#include "racescreens/raceboard.h"
#include "racescreens/racecontrolscreen.h"
#include "racescreens/racesetuppanel.h"
#include "racescreens/resultceremony.h"
#include "shell/screenmanager.h"

namespace zvt {
void registerRaceScreens()
{
    ScreenManager &sm = screens();
    sm.registerScreen(QStringLiteral("RBS"), [](QWidget *host) { return new RaceBoard(host); });
    sm.registerScreen(QStringLiteral("RBS_STATUS"), [](QWidget *host) { return new RaceSetupPanel(host); });
    sm.registerScreen(QStringLiteral("racing"), [](QWidget *host) { return new RaceControlScreen(host); });
    sm.registerScreen(QStringLiteral("siegerehrung"), [](QWidget *host) { return new ResultScreen(host); });
}
}
