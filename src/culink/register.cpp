/*
 * Registers the search and start light screen factories by name. The poller function is called
 * only when a start light screen is made, so it yields the poller of that moment.
 */
#include "culink/register.h"
#include "culink/startlightcu.h"
#include "culink/cusearchscreen.h"
#include "shell/screenmanager.h"

namespace zvt {
void registerCulinkScreens(std::function<CuPoller &()> poller)
{
    screens().registerScreen(QStringLiteral("suchecu"), [](QWidget *host) { return new SearchScreen(host); });
    screens().registerScreen(QStringLiteral("startlightcu"), [poller](QWidget *host) { return new StartLightScreen(poller(), host); });
}
}
