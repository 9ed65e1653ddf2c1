/*
 * Registers the event screens with the screen manager by name, each with a factory that builds it
 * on a host widget. "eventresults" is the same EventBoardScreen class, built with its second
 * argument set to true.
 */
#include "eventscreens/register.h"
#include "eventscreens/eventboardscreen.h"
#include "eventscreens/eventsetupscreen.h"
#include "eventscreens/pooldriverscreen.h"
#include "eventscreens/teamboardscreen.h"
#include "shell/screenmanager.h"

namespace zvt {
void registerEventScreens()
{
    ScreenManager &sm = screens();
    sm.registerScreen(QStringLiteral("eventsetup"), [](QWidget *host) { return new EventSetupScreen(host); });
    sm.registerScreen(QStringLiteral("eventboard"), [](QWidget *host) { return new EventBoardScreen(host); });
    sm.registerScreen(QStringLiteral("teamboard"), [](QWidget *host) { return new TeamBoardScreen(host); });
    sm.registerScreen(QStringLiteral("pooldriver"), [](QWidget *host) { return new PoolDriverScreen(host); });
    sm.registerScreen(QStringLiteral("eventresults"), [](QWidget *host) { return new EventBoardScreen(host, true); });
}
}
