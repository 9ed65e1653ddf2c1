#include "app.h"

#include "config/register.h"
#include "culink/register.h"
#include "drivers/register.h"
#include "menus/register.h"
#include "online/register.h"
#include "race/register.h"
#include "shell/commandline.h"
#include "shell/datafolder.h"
#include "shell/screenmanager.h"
#include "shell/startscreen.h"

namespace zvt {

void registerAllScreens()
{
    registerMenusScreens();
    registerCulinkScreens();
    registerRaceScreens();
    registerDriversScreens();
    registerConfigScreens();
    registerOnlineScreens();
}

StartScreen *startProgram(const QStringList &arguments, int screenWidth, int screenHeight)
{
    ScreenManager &sm = screens();
    sm.setProgrammed(isProgrammedSwitch(arguments));
    registerAllScreens();

    auto *start = new StartScreen;
    createDataFolders();
    installShippedData();
    start->load(screenWidth, screenHeight);
    return start;
}
}
