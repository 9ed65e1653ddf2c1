#pragma once
#include <QVector>

namespace zvt::lanecolouring {
// Lanes for heats whose drivers are settled (drivers as indices 0..drivers-1,
// each heat's drivers different): the drivers of a heat on different lanes,
// and no driver twice on a lane. Always found when no heat and no driver has
// more than `lanes` seats (a bipartite graph's edges take as many colours as
// its largest degree); false otherwise. lanesOut: per heat, per seat, 1..lanes.
bool colour(const QVector<QVector<int>> &heats, int drivers, int lanes, QVector<QVector<int>> *lanesOut);
}
