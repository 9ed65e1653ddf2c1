/*
 * Returns the one shared RaceScreenHooks, created empty on first use.
 */
#include "racescreens/racescreenhooks.h"

namespace zvt {
RaceScreenHooks &raceScreenHooks()
{
    static RaceScreenHooks hooks;
    return hooks;
}
}
