#include "culink/register.h"
#include "culink/startlightcu.h"
#include "culink/cusearchscreen.h"
#include "shell/screenmanager.h"

namespace zvt {
void registerCulinkScreens()
{
    screens().registerScreen(QStringLiteral("suchecu"), [](QWidget *host) { return new SearchScreen(host); });
    screens().registerScreen(QStringLiteral("startlightcu"), [](QWidget *host) { return new StartLightScreen(host); });
}
}
