/*
 * One MenuHooks for the whole program, made on first use.
 */
#include "menus/menuhooks.h"

namespace zvt {
MenuHooks &menuHooks()
{
    static MenuHooks hooks;
    return hooks;
}
}
