#pragma once
#include "results/raceresults.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace zvt {

// The pictures of a race, painted into a rectangle (the results screen and
// the printed sheet): the lap chart (each car's place after each lap) and
// the lap times (each car's lap times over the race). Each car in its board
// row's colour, made darker where a light background needs it.
namespace racecharts {
QColor rowColour(int row, bool onDark);
void paintLapChart(QPainter &p, const RaceResult &race, const QRectF &area, bool onDark);
void paintLapTimes(QPainter &p, const RaceResult &race, const QRectF &area, bool onDark);
}
}
