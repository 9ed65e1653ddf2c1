#pragma once
#include "results/raceresults.h"
#include "results/series.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace zvt {

// A race's results as files for other programs: CSV for spreadsheets, JSON
// for tools. Times are seconds with three decimals in CSV (as the board
// shows them) and whole milliseconds in JSON.
namespace resultexport {

// How a spreadsheet program of the user's language reads CSV: German and
// Spanish ones take ";" between fields and a decimal comma, English ones ","
// and a decimal point.
struct CsvStyle {
    QChar separator = QLatin1Char(',');
    QChar decimal = QLatin1Char('.');
    static CsvStyle forLanguage(int languageSetting); // 1 German, 2 English, 3 Spanish
};

// A time as the board shows it, "12,345", with this decimal sign; empty for
// none (0 or less).
QString secondsText(qint64 ms, QChar decimal = QLatin1Char(','));

// UTF-8 with a byte order mark (so spreadsheet programs take it as UTF-8),
// a header row, CR LF line ends.
QByteArray standingsCsv(const RaceResult &race, const CsvStyle &style);
QByteArray lapsCsv(const RaceResult &race, const CsvStyle &style);

// The race as JSON, schema "zvt-race-result" version 1 (see the README).
QJsonObject raceJson(const RaceResult &race);

// A series' table: one row a driver (place, driver, points, wins, races,
// best lap); and as JSON, schema "zvt-series-result" version 1.
QByteArray seriesCsv(const QVector<SeriesLine> &table, const CsvStyle &style);
QJsonObject seriesJson(const Series &series, const QVector<SeriesLine> &table);

// Writes the whole file or nothing: through a temporary file that replaces
// the target only when complete. False with the reason.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error);
}
}
