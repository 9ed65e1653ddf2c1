#pragma once
#include "results/raceresults.h"
#include "results/series.h"

#include <QString>

namespace zvt {

// A race's printable results sheet as PDF, one A4 page (Qt's own PDF
// writer): mode, date and status, the standings (place, driver, car, laps,
// total time, best lap and its lap), the lap chart (each car's place after
// each lap, in its board colour) and the race's fastest lap. Written whole
// or not at all; false with the reason.
bool writeResultSheet(const RaceResult &race, const QString &path, QString *error);

// A series' table as one A4 page: the name, the races counted, the points
// table and the date, then place, driver, points, wins, races and best lap.
bool writeSeriesSheet(const Series &series, const QVector<SeriesLine> &table, const QString &path, QString *error);

// Tables with a heading each, on as many A4 pages as they need (a table
// goes on over the next page with its titles again).
struct SheetTable {
    QString heading;
    QVector<qreal> columns; // left edges in points from the page's left margin
    QStringList titles;
    QVector<QStringList> rows;
};
bool writeTablesSheet(const QString &path, const QString &title, const QString &subtitle,
                      const QVector<SheetTable> &tables, QString *error);
}
