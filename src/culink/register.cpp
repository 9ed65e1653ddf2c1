#include "culink/register.h"

namespace zvt {
void registerCulinkScreens()
{
}
}
