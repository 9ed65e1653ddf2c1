#pragma once
#include <QStringList>

namespace zvt {
// "/PROGRAMMED" anywhere on the command line, exactly in upper case, keeps
// the program's screens from staying on top of other windows.
bool isProgrammedSwitch(const QStringList &arguments);
}
