/*
 * Registers a factory with the screen manager for each configuration screen, keyed by name, so the
 * manager can build that screen on a given host widget. The race option, sound and live names are
 * the same names those screens pass to their ConfigScreen base.
 */
#include "config/register.h"
#include "config/cusetup.h"
#include "config/grafiksetup.h"
#include "config/raceoptions.h"
#include "config/clubsetup.h"
#include "config/livesetup.h"
#include "config/soundsetup.h"
#include "config/languagescreen.h"
#include "shell/screenmanager.h"

namespace zvt {
void registerConfigScreens()
{
    ScreenManager &sm = screens();
    // Each lambda captures its own variant by value, so the three names build the three layouts.
    for (int variant = 1; variant <= 3; ++variant)
        sm.registerScreen(QStringLiteral("raceoptions%1").arg(variant),
                          [variant](QWidget *host) { return new RaceOptionsScreen(variant, host); });
    sm.registerScreen(QStringLiteral("soundsetup"), [](QWidget *host) { return new SoundSetupScreen(host); });
    sm.registerScreen(QStringLiteral("livesetup"), [](QWidget *host) { return new LiveSetupScreen(host); });
    sm.registerScreen(QStringLiteral("clubsetup"), [](QWidget *host) { return new ClubSetupScreen(host); });
    sm.registerScreen(QStringLiteral("grafiksetup"), [](QWidget *host) { return new GrafikSetupScreen(host); });
    sm.registerScreen(QStringLiteral("cusetup"), [](QWidget *host) { return new CuSetupScreen(host); });
    sm.registerScreen(QStringLiteral("sprachauswahl"), [](QWidget *host) { return new LanguageScreen(host); });
}
}
