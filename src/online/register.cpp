#include "online/register.h"

namespace zvt {
void registerOnlineScreens()
{
}
}
