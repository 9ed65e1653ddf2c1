/*
 * Registers factories for the three results screens with the screen manager as "results",
 * "raceresult" and "series". Each factory builds its screen on the host widget it is given.
 */
#include "results/register.h"
#include "results/raceresultscreen.h"
#include "results/resultsscreen.h"
#include "results/seriesscreen.h"
#include "shell/screenmanager.h"

namespace zvt {
void registerResultsScreens()
{
    ScreenManager &sm = screens();
    sm.registerScreen(QStringLiteral("results"), [](QWidget *host) { return new ResultsScreen(host); });
    sm.registerScreen(QStringLiteral("raceresult"), [](QWidget *host) { return new RaceResultScreen(host); });
    sm.registerScreen(QStringLiteral("series"), [](QWidget *host) { return new SeriesScreen(host); });
}
}
