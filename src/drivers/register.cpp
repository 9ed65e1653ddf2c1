#include "drivers/register.h"

namespace zvt {
void registerDriversScreens()
{
}
}
