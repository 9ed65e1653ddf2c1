#pragma once
#include "results/pointslist.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

namespace zvt {

// A series of races with a points table.
struct Series {
    qint64 id = 0;
    QString name;
    QVector<int> points;  // by place: points[0] for the winner
    bool addNewRaces = false; // and every event ended
    QVector<qint64> races;
    QVector<qint64> events;   // club events: each counts as one race, by its end order
};

// One driver's line of a series table.
struct SeriesLine {
    int place = 0;
    QString driver;
    int points = 0;
    int wins = 0;
    int races = 0;
    qint64 bestMs = 0;    // best lap over the series (0 ms may be one); 0 for none
    qint64 bestRace = 0;  // the race it was driven in; 0 for none
    int bestLap = 0;      // its lap number in that race; 0: no best lap
};

// Series in the race archive: made, filled and read on a connection of the
// caller's (writable for the changes).
namespace series {
// The points list and its text (`pointslist.h`, shared with the events).
using pointslist::defaultPoints;
using pointslist::parsePoints;
using pointslist::pointsText;

// A new series; 0 with *error (a name in use, an empty name, no points).
qint64 create(QSqlDatabase &db, const QString &name, const QVector<int> &points, bool addNewRaces, QString *error);
// Renames a series, sets its points and whether new races join it; false
// with *error as for create (and for no such series).
bool update(QSqlDatabase &db, const Series &changed, QString *error);
bool addRace(QSqlDatabase &db, qint64 seriesId, qint64 raceId, QString *error);
bool removeRace(QSqlDatabase &db, qint64 seriesId, qint64 raceId, QString *error);
// An event in the series (or out): it counts as one race, each driver by his
// place at the event's end (the finals' order), his best lap over its heats.
bool addEvent(QSqlDatabase &db, qint64 seriesId, qint64 eventId, QString *error);
bool removeEvent(QSqlDatabase &db, qint64 seriesId, qint64 eventId, QString *error);
bool remove(QSqlDatabase &db, qint64 seriesId, QString *error);
QVector<Series> list(QSqlDatabase &db, QString *error = nullptr);
// The table: points by each race's final places (and each event's end
// order); ties by wins, then by the best lap, then by name. Races of the
// series that did not end count too, ranked as they stood; so do events not
// over, by their standings so far.
QVector<SeriesLine> standings(QSqlDatabase &db, qint64 seriesId, QString *error = nullptr);
}
}
