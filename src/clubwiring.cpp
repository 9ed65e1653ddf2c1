/*
 * Connects the race session's club publisher to the CLUB NETWORK screen through two hooks, one for
 * status and one for applying settings. wireClubNetwork installs both hooks and then applies once.
 * apply rebuilds the link settings from setup.dat, which also rewrites the shared g_problem. It
 * replaces the session's publisher only when the settings differ, and prints any problem to
 * stderr. status merges the on/off setting, the publisher's link state and g_problem, and
 * g_problem wins over the link's own error.
 */
#include "clubwiring.h"
#include "programsession.h"

#include "clubnet/clubpublisher.h"
#include "session/racesession.h"
#include "shell/clubnetworkhooks.h"
#include "shell/holders.h"
#include "shell/secretstore.h"
#include "shell/settings.h"

#include <cstdio>

namespace zvt {
namespace {
// Shared by apply and status, and rewritten by clubSettingsFromSetup on each apply that finds a
// session.
QString g_problem; // why the settings cannot be used ("" when they can)

ClubNetworkStatus status()
{
    ClubNetworkStatus s;
    const Settings &settings = configform().setupdata;
    // Only a value that trims to exactly "0" counts as on; an empty or any other value is off.
    s.on = settings[setting::ClubOff].trimmed() == QLatin1String("0");
    ClubPublisher *club = raceSession() ? raceSession()->club() : nullptr;
    if (club) {
        const ClubLinkStatus link = club->status();
        s.up = link.up;
        s.waiting = link.waiting;
        s.where = club->settings().where();
        s.problem = link.lastError;
    }
    // A settings problem replaces the link's own last error in what the screen shows.
    if (!g_problem.isEmpty())
        s.problem = g_problem;
    return s;
}

ClubNetworkStatus apply()
{
    RaceSession *session = raceSession();
    // Without a session nothing is rebuilt, so g_problem keeps what the last apply left in it.
    if (!session)
        return status();
    const std::optional<ClubLinkSettings> wanted = clubSettingsFromSetup(&g_problem);
    ClubPublisher *now = session->club();
    // The same link stays as it is: its connection and what waits in it.
    const bool same = wanted && now && now->settings().where() == wanted->where()
                      && now->settings().channel() == wanted->channel() && now->settings().user == wanted->user
                      && now->settings().password == wanted->password && now->settings().tls == wanted->tls;
    // wanted may be nullopt when the link is off or unusable, so the session's publisher is set
    // from it either way.
    if (!same)
        session->setClub(wanted);
    if (!g_problem.isEmpty()) {
        std::fprintf(stderr, "zvt: club link: %s\n", qPrintable(g_problem));
        std::fflush(stderr);
    }
    return status();
}
}

std::optional<ClubLinkSettings> clubSettingsFromSetup(QString *problem)
{
    // Cleared first so that a link that is off returns nullopt with an empty problem.
    problem->clear();
    const Settings &s = configform().setupdata;
    if (s[setting::ClubOff].trimmed() != QLatin1String("0"))
        return std::nullopt;
    const QString broker = s[setting::ClubBroker].trimmed();
    const QString user = s[setting::ClubUser].trimmed();
    const bool tls = s[setting::ClubTlsOff].trimmed() == QLatin1String("0");
    if (broker.isEmpty()) {
        *problem = QStringLiteral("no broker is set");
        return std::nullopt;
    }
    // Read as the tools read an address, with the same checks.
    const QString address = QStringLiteral("%1://%2%3/%4/%5")
                                .arg(tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"),
                                     user.isEmpty() ? QString() : user + QLatin1Char('@'), broker,
                                     s[setting::ClubName].trimmed(), s[setting::ClubTrack].trimmed());
    ClubLinkSettings settings;
    if (!parseClubAddress(address, &settings, problem))
        return std::nullopt;
    // A password is loaded only for a link with a user; without one, none is sent.
    if (!user.isEmpty())
        settings.password = loadSecret(clubPasswordName());
    return settings;
}

void wireClubNetwork(RaceSession &)
{
    clubNetworkHooks().status = [] { return status(); };
    clubNetworkHooks().applySettings = [] { return apply(); };
    // Applied at once, so the link follows setup.dat from the start and not only after a screen
    // change.
    apply();
}
}
