/*
 * registerRaceScreens has an empty body, so calling it has no effect.
 */
#include "race/register.h"

namespace zvt {
void registerRaceScreens()
{
}
}
