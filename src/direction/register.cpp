/*
 * Registers the two race director screens with the screen manager; the desk makers call race() or
 * pastRace() only when invoked, not at registration.
 */
#include "direction/register.h"
#include "direction/racedirectorscreen.h"
#include "race/racecontrol.h"
#include "shell/screenmanager.h"

namespace zvt {
void registerDirectionScreens(std::function<RaceController &()> race, std::function<qint64()> pastRace)
{
    screens().registerScreen(QStringLiteral("racedirector"), [race](QWidget *host) {
        return new RaceDirectorScreen(
            QStringLiteral("racedirector"), [race] { return liveDesk(race()); },
            [race](const RaceSettings &rules) { race().engine().setDirectionRules(rules); }, host);
    });
    screens().registerScreen(QStringLiteral("pastracedirector"), [pastRace](QWidget *host) {
        // No rules callback: a past race's director has no rules to change.
        return new RaceDirectorScreen(
            QStringLiteral("pastracedirector"), [pastRace] { return archiveDesk(pastRace()); }, nullptr, host);
    });
}
}
