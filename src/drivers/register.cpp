/*
 * Registers the two driver screens with the screen manager by name; each is built when needed from
 * a host widget.
 */
#include "drivers/register.h"
#include "drivers/drivermenu.h"
#include "drivers/driverentry.h"
#include "shell/screenmanager.h"

namespace zvt {
void registerDriversScreens()
{
    ScreenManager &sm = screens();
    sm.registerScreen(QStringLiteral("drivermenue"), [](QWidget *host) { return new DriverMenu(host); });
    sm.registerScreen(QStringLiteral("fahrereingabe"), [](QWidget *host) { return new DriverEntry(host); });
}
}
