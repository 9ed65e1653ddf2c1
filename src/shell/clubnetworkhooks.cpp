/*
 * Holds the one set of club link hooks the program shares.
 */
#include "shell/clubnetworkhooks.h"

namespace zvt {
ClubNetworkHooks &clubNetworkHooks()
{
    static ClubNetworkHooks hooks;
    return hooks;
}
}
