#pragma once
#include "results/raceresults.h"
#include "results/series.h"

#include <QByteArray>
#include <QJsonObject>
#include <functional>
#include <QString>

namespace zvt {

// A race's results as files for other programs: CSV for spreadsheets, JSON
// for tools. Times are seconds with three decimals in CSV (as the board
// shows them) and whole milliseconds in JSON, each as stored (0 and negative
// ones too); a CSV field is empty only for a time that is not there (no lap,
// no best lap).
namespace resultexport {

// The words of the exported files: the CSV files' column names and the words
// in their fields, the PDF sheet's column heads.
enum class Word {
    Place, Driver, Car, Controller, Laps, TotalTime, BestLap, BestLapNumber, Out, // standings columns
    Lap, LapTime, RaceTime, PersonalBest, Marks,                                // laps columns
    Points, Wins, Races,                                                         // series columns
    Yes, AfterPause, ClockRestart, AfterResume,                                  // in the laps' fields
    Finished, TooSlow, TooFast, NoCrossing,                                      // why a car is out
};
// Its language text: number 187 for Place, one more for each word after it.
int wordTextNumber(Word w);
// A word in the language of setting 11 (1 German, 2 English, 3 Spanish).
// English: always the same words (the columns existing spreadsheets and
// scripts read, whatever the language file says); German and Spanish: the
// loaded language texts (langtext: the program loads those of setting 11),
// the English word where the file lacks it.
QString word(Word w, int languageSetting);
// The out reason as the archive keeps it ("finished", "too slow", "too fast",
// "no crossing") in words of the language; any other text as it is.
QString outReasonWord(const QString &stored, int languageSetting);

// How a spreadsheet program of the user's language reads CSV: German and
// Spanish ones take ";" between fields and a decimal comma, English ones ","
// and a decimal point. The words are the language's (see word()).
struct CsvStyle {
    QChar separator = QLatin1Char(',');
    QChar decimal = QLatin1Char('.');
    int language = 2;
    static CsvStyle forLanguage(int languageSetting); // 1 German, 2 English, 3 Spanish
};

// A time as the board shows it, "12,345", with this decimal sign: the value
// as stored, 0 and negative ones included ("0,000", "-0,250"). Whether there
// is a time at all (a lap, a best lap) is the caller's to tell.
QString secondsText(qint64 ms, QChar decimal = QLatin1Char(','));

// UTF-8 with a byte order mark (so spreadsheet programs take it as UTF-8),
// a header row, CR LF line ends.
QByteArray standingsCsv(const RaceResult &race, const CsvStyle &style);
// Rows as they are (the first the header), in that form.
QByteArray rowsCsv(const QVector<QStringList> &rows, const CsvStyle &style);
QByteArray lapsCsv(const RaceResult &race, const CsvStyle &style);
// The race director's decisions, undos included, in the order made: number,
// race time, driver, the decision, its reason, who decided (director or
// rule), and the number of an undone one.
QByteArray decisionsCsv(const RaceResult &race, const CsvStyle &style);
// The standings, laps, decisions (where there are any) as CSV, the JSON
// and (where print is given) the PDF sheet, into folder as race-ID-*.
bool writeRaceFiles(const RaceResult &race, const QString &folder, const CsvStyle &style, QString *error,
                    const std::function<bool(const RaceResult &, const QString &, QString *)> &print = nullptr);

// The race as JSON, schema "zvt-race-result" version 1 (see the README).
QJsonObject raceJson(const RaceResult &race);

// A series' table: one row a driver (place, driver, points, wins, races,
// best lap); and as JSON, schema "zvt-series-result" version 1.
QByteArray seriesCsv(const QVector<SeriesLine> &table, const CsvStyle &style);
QJsonObject seriesJson(const Series &series, const QVector<SeriesLine> &table);

// Makes a folder and the folders above it that are missing; true when it is
// there. False with the reason: a file in its place or on its way, no right
// to make it.
bool makeFolder(const QString &path, QString *error);

// Writes the whole file or nothing: through a temporary file that replaces
// the target only when complete. False with the reason.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error);
}
}
