/*
 * Routes unrecoverable errors through one replaceable handler kept in a function-local static;
 * while none is set, fatalError falls back to exitWithMessage, which prints and exits.
 */
#include "shell/fatalerror.h"

#include <cstdio>
#include <cstdlib>

namespace zvt {
namespace {
FatalHandler &handler()
{
    static FatalHandler h;
    return h;
}
}

void setFatalHandler(FatalHandler h)
{
    handler() = std::move(h);
}

void exitWithMessage(const QString &title, const QString &message)
{
    std::fprintf(stderr, "%s\n%s\n", qPrintable(title), qPrintable(message));
    std::fflush(stderr);
    std::exit(1);
}

void fatalError(const QString &title, const QString &message)
{
    if (handler())
        handler()(title, message);
    else
        exitWithMessage(title, message);
}
}
