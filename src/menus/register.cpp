/*
 * Registers the three menu screens with the screen manager under the names that screens pass to
 * go(), each with a factory that builds the screen on the given host widget.
 */
#include "menus/register.h"
#include "menus/mainmenu.h"
#include "menus/submenu.h"
#include "shell/screenmanager.h"

namespace zvt {
void registerMenusScreens()
{
    ScreenManager &sm = screens();
    sm.registerScreen(QStringLiteral("menue"), [](QWidget *host) { return new MainMenu(host); });
    sm.registerScreen(QStringLiteral("setupmenue"),
                      [](QWidget *host) { return new SubMenu(SubMenu::techMenu, host); });
    sm.registerScreen(QStringLiteral("racesetup"),
                      [](QWidget *host) { return new SubMenu(SubMenu::raceSetupMenu, host); });
}
}
