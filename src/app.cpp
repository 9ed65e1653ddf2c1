#include "app.h"

#include "shell/commandline.h"
#include "shell/datafolder.h"
#include "shell/screenmanager.h"
#include "shell/startscreen.h"

namespace zvt {

StartScreen *startProgram(const QStringList &arguments, int screenWidth, int screenHeight)
{
    ScreenManager &sm = screens();
    sm.setProgrammed(isProgrammedSwitch(arguments));

    auto *start = new StartScreen;
    createDataFolders();
    installShippedData();
    start->load(screenWidth, screenHeight);
    return start;
}
}
