#pragma once
#include "clubnet/clubaddress.h"

#include <QString>
#include <optional>

namespace zvt {
class RaceSession;

// The club link of the running program (its race session's): publishing
// as setup.dat says (the password kept apart, secretstore.h), and whenever
// the CLUB NETWORK screen applies a change (clubNetworkHooks()).
void wireClubNetwork(RaceSession &session);

// The link's settings from setup.dat and the password kept apart; none with
// *problem when it is off (problem empty) or cannot be used (the reason).
std::optional<ClubLinkSettings> clubSettingsFromSetup(QString *problem);
}
