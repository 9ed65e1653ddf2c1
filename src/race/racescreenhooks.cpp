/*
 * One hooks object for the whole program, built on the first call.
 */
#include "race/racescreenhooks.h"

namespace zvt {
RaceScreenHooks &raceScreenHooks()
{
    static RaceScreenHooks hooks;
    return hooks;
}
}
