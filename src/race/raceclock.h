#pragma once
#include <QString>

namespace zvt {
// The board's race clock for the remaining seconds: hours, minutes and
// seconds with at least two digits each, "01:30.00"; "00:00.00" once the
// time is over.
QString raceClockText(qint64 restSeconds);
}
