/*
 * Checks each argument after the program's own path, matching the switch inside a longer argument
 * too.
 */
#include "shell/commandline.h"

namespace zvt {
bool isProgrammedSwitch(const QStringList &arguments)
{
    for (int i = 1; i < arguments.size(); ++i)
        if (arguments.at(i).contains(QLatin1String("/PROGRAMMED"), Qt::CaseSensitive))
            return true;
    return false;
}
}
