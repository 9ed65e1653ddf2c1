#include "menus/register.h"

namespace zvt {
void registerMenusScreens()
{
}
}
