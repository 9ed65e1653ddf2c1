#pragma once

namespace zvt {
// Routes showerror to the info screen and the program's fatal errors (a
// missing language file) to a message box, when a widget application runs;
// without one both go to stderr.
void installMessagePresenters();
}
