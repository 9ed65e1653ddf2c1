#pragma once
#include <QString>
#include <functional>

namespace zvt {
// Reports an error the program cannot run past (a missing language file) and
// ends the program. The default handler writes the message to stderr and
// exits; the widget layer installs one that shows a message box first, and
// tests install one that records the call. A handler that returns lets the
// caller carry on with whatever it has.
using FatalHandler = std::function<void(const QString &title, const QString &message)>;
void setFatalHandler(FatalHandler handler); // empty: back to the default
void fatalError(const QString &title, const QString &message);

// The default: message to stderr, then the process ends with exit code 1.
[[noreturn]] void exitWithMessage(const QString &title, const QString &message);
}
