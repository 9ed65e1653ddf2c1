/*
 * Returns the single program-wide SpeechHooks, created on first use as a function-local static.
 */
#include "shell/speechhooks.h"

namespace zvt {

SpeechHooks &speechHooks()
{
    static SpeechHooks hooks;
    return hooks;
}
}
