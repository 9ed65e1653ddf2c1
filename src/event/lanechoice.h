#pragma once
#include <QRandomGenerator>
#include <QVector>

namespace zvt::lanechoice {
// The lanes each driver is still to drive, as a count per lane (index 0 for
// lane 1): `toDrive[i]` heats on top of `driven[i]` (his heats so far, a
// count per lane), filling his least driven lanes first so that his counts
// end as even as they can (differing by at most one when they do now).
// Where that leaves a choice (some of his equally driven lanes), he is given
// the lanes that the fewest others still need (ties by the generator): the
// busiest lane decides how many heats are needed.
QVector<QVector<int>> choose(const QVector<QVector<int>> &driven, const QVector<int> &toDrive, int lanes,
                             QRandomGenerator &rng);
}
