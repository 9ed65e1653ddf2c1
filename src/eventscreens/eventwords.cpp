/*
 * Builds the event tables' words, each looked up by number in the loaded language with its
 * EventWords default as the fallback.
 */
#include "eventscreens/eventwords.h"
#include "shell/language.h"

namespace zvt {
EventWords eventWords()
{
    EventWords w;
    w.finalOf = langtext(339, w.finalOf);
    w.winnerOf = langtext(344, w.winnerOf);
    w.run = langtext(345, w.run);
    w.next = langtext(350, w.next);
    w.withdrawn = langtext(351, w.withdrawn);
    return w;
}
}
