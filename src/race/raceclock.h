#pragma once
#include <QString>

namespace zvt {
// The board's race clock for the remaining seconds: hours, minutes and
// seconds with at least two digits each, "01:30.00"; "00:00.00" once the
// time is over.
QString raceClockText(qint64 restSeconds);

// The race clock as the BY PLACE board shows it: "4:40", "0:05", past an
// hour "1:02:03". Negative times read as 0:00.
QString raceClockShortText(qint64 seconds);
}
