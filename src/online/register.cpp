/*
 * Registers the online screens with the screen manager under their names. Each factory builds a
 * new screen on the host widget it is given, when the manager asks for it. The message presenters
 * are installed once the screens are registered.
 */
#include "online/register.h"
#include "online/askscreen.h"
#include "online/browserscreen.h"
#include "online/infoscreen.h"
#include "online/messagepresenters.h"
#include "online/statusline.h"
#include "online/updateform.h"
#include "shell/screenmanager.h"

namespace zvt {
void registerOnlineScreens()
{
    ScreenManager &sm = screens();
    sm.registerScreen(QStringLiteral("infoshow"), [](QWidget *host) { return new InfoScreen(host); });
    sm.registerScreen(QStringLiteral("askshow"), [](QWidget *host) { return new AskScreen(host); });
    sm.registerScreen(QStringLiteral("browserform"), [](QWidget *host) { return new BrowserScreen(host); });
    sm.registerScreen(QStringLiteral("statuszeile"), [](QWidget *host) { return new StatusLine(host); });
    sm.registerScreen(QStringLiteral("updateform"), [](QWidget *host) { return new UpdateForm(host); });
    installMessagePresenters();
}
}
