#include "config/register.h"

namespace zvt {
void registerConfigScreens()
{
}
}
