#pragma once
#include "eventday/eventtables.h"

namespace zvt {
// The event tables' words in the loaded language.
EventWords eventWords();
}
