/*
 * Turns a race result or a series table into CSV and JSON bytes and writes a race's set of files
 * into a folder. Each CSV follows a CsvStyle, which sets the separator, the decimal mark and the
 * language by language setting. Fields are quoted where needed, lines end in CRLF, and the bytes
 * start with a UTF-8 byte order mark. Column titles come from the Word list, either in English or
 * as the language text numbered from kFirstText. writeRaceFiles makes the folder and then writes
 * each file through writeFile in a fixed order, stopping at the first failure; the PDF is left to
 * a callback from the caller.
 */
#include "results/resultexport.h"

#include "culink/laptime.h"
#include "shell/language.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <iterator>

namespace zvt::resultexport {
namespace {

// A field quoted when it holds the separator, a quote or a line break.
QString field(const QString &text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    // Quotes inside the field are doubled: with ',' as the separator, say "hi" becomes "say
    // ""hi""".
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Every field is quoted as needed and joined by the separator, and each row ends in CRLF, the last
// one too.
QByteArray csv(const QVector<QStringList> &rows, QChar separator)
{
    QString text;
    for (const QStringList &row : rows) {
        QStringList fields;
        for (const QString &f : row)
            fields << field(f, separator);
        text += fields.join(separator) + QStringLiteral("\r\n");
    }
    // The UTF-8 byte order mark goes before the text.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// The English words, in the order of Word.
constexpr const char *kEnglish[] = {
    "place", "driver", "car", "controller", "laps", "total time", "best lap", "best lap number", "out",
    "lap", "lap time", "race time", "personal best", "marks",
    "points", "wins", "races",
    "yes", "after pause", "CU clock restart", "after resume",
    "finished", "too slow", "too fast", "no crossing",
};
// Adding a Word without its English entry, or the other way round, stops the build.
static_assert(std::size(kEnglish) == size_t(Word::NoCrossing) + 1, "a word for each Word");
// Each Word's language text is numbered from here in Word order (see wordTextNumber).
constexpr int kFirstText = 187;

// The lap's marks joined by spaces in a fixed order (pause, clock restart, resume); empty when the
// lap has none.
QString marks(const LapCount &l, int language)
{
    QStringList m;
    if (l.afterPause)
        m << word(Word::AfterPause, language);
    if (l.afterClockRestart)
        m << word(Word::ClockRestart, language);
    if (l.afterResume)
        m << word(Word::AfterResume, language);
    return m.join(QLatin1Char(' '));
}
}

// A word of the files newer than the Word list: English as given, else the
// language's text (the English where the file lacks it).
static QString extraWord(int textNumber, const char *english, int languageSetting)
{
    const QString e = QString::fromLatin1(english);
    // As in word(), only settings 1 and 3 look up a language text; every other setting gets the
    // English.
    if (languageSetting != 1 && languageSetting != 3)
        return e;
    const QString text = langtext(textNumber, e);
    // An empty lookup falls back to the English, so a column title is never blank.
    return text.isEmpty() ? e : text;
}

int wordTextNumber(Word w)
{
    // Place is the first Word, so its text number is kFirstText itself; Driver gets kFirstText +
    // 1.
    return kFirstText + int(w);
}

QString word(Word w, int languageSetting)
{
    const QString english = QString::fromLatin1(kEnglish[int(w)]);
    if (languageSetting != 1 && languageSetting != 3)
        return english;
    const QString text = langtext(wordTextNumber(w), english);
    return text.isEmpty() ? english : text;
}

QString outReasonWord(const QString &stored, int languageSetting)
{
    // Only the four stored reasons that match their English words exactly are translated; any
    // other reason text is written as stored.
    for (Word w : {Word::Finished, Word::TooSlow, Word::TooFast, Word::NoCrossing})
        if (stored == QLatin1String(kEnglish[int(w)]))
            return word(w, languageSetting);
    return stored;
}

QString secondsText(qint64 ms, QChar decimal)
{
    // The code takes the fourth character from the end to be the decimal mark and swaps in the
    // style's one, for example ',' under settings 1 and 3.
    QString text = msToSecondsText(ms);
    text[text.size() - 4] = decimal;
    return text;
}

QByteArray rowsCsv(const QVector<QStringList> &rows, const CsvStyle &style)
{
    return csv(rows, style.separator);
}

CsvStyle CsvStyle::forLanguage(int languageSetting)
{
    // Settings 1 and 3 keep their own language; every other setting writes with ',' and '.' and
    // language 2.
    if (languageSetting == 1 || languageSetting == 3)
        return {QLatin1Char(';'), QLatin1Char(','), languageSetting};
    return {QLatin1Char(','), QLatin1Char('.'), 2};
}

QByteArray standingsCsv(const RaceResult &race, const CsvStyle &style)
{
    QStringList header;
    for (Word w : {Word::Place, Word::Driver, Word::Car, Word::Controller, Word::Laps, Word::TotalTime, Word::BestLap,
                   Word::BestLapNumber, Word::Out})
        header << word(w, style.language);
    // Penalty is a later column with its own text number and comes from the standing's mark.
    header << extraWord(309, "penalty", style.language);
    QVector<QStringList> rows{header};
    for (const DriverResult &d : race.drivers) {
        const StandingLine &s = d.standing;
        // A best lap is told by its number: its time may be anything, 0 too.
        const bool best = s.bestLap > 0;
        // With no laps the total time cell is left blank instead of showing a time of 0.
        rows.append({QString::number(s.place), s.driver, s.carName, d.controller, QString::number(s.laps),
                     s.laps > 0 ? secondsText(s.totalMs, style.decimal) : QString(),
                     best ? secondsText(s.bestMs, style.decimal) : QString(), best ? QString::number(s.bestLap) : QString(),
                     outReasonWord(d.outReason, style.language), s.mark});
    }
    return csv(rows, style.separator);
}

QByteArray decisionsCsv(const RaceResult &race, const CsvStyle &style)
{
    const int lang = style.language;
    QVector<QStringList> rows{{QStringLiteral("#"), word(Word::RaceTime, lang), word(Word::Driver, lang),
                               extraWord(310, "decision", lang), extraWord(311, "reason", lang),
                               extraWord(312, "by", lang)}};
    for (const Decision &d : race.decisions) {
        // The driver's name is taken from the standing with the decision's row (the last match if
        // there are several); it is blank when no row matches.
        QString driver;
        for (const DriverResult &x : race.drivers)
            if (x.standing.row == d.row)
                driver = x.standing.driver;
        // The "by" column is filled only for decisions made by a rule and is blank for any other
        // maker.
        rows.append({QString::number(d.id), secondsText(d.raceMs, style.decimal), driver, decisionSummary(d),
                     decisionReasonText(d.reason),
                     d.by == Decision::By::Rule ? langtext(286, QStringLiteral("RULE")) : QString()});
    }
    return csv(rows, style.separator);
}

bool writeRaceFiles(const RaceResult &race, const QString &folder, const CsvStyle &style, QString *error,
                    const std::function<bool(const RaceResult &, const QString &, QString *)> &print)
{
    const QDir dir(folder);
    // With race id 42 the files are race-42-standings.csv, race-42-laps.csv,
    // race-42-decisions.csv, race-42.json and race-42.pdf.
    const QString base = QStringLiteral("race-%1").arg(race.summary.id);
    // The && chain stops at the first failure and sets *error; files written before it stay in the
    // folder.
    return makeFolder(folder, error)
        && writeFile(dir.filePath(base + QStringLiteral("-standings.csv")), standingsCsv(race, style), error)
        && writeFile(dir.filePath(base + QStringLiteral("-laps.csv")), lapsCsv(race, style), error)
        && (race.decisions.isEmpty()
            || writeFile(dir.filePath(base + QStringLiteral("-decisions.csv")), decisionsCsv(race, style), error))
        && writeFile(dir.filePath(base + QStringLiteral(".json")), QJsonDocument(raceJson(race)).toJson(), error)
        && (!print || print(race, dir.filePath(base + QStringLiteral(".pdf")), error));
}

QByteArray lapsCsv(const RaceResult &race, const CsvStyle &style)
{
    QStringList header;
    for (Word w : {Word::Driver, Word::Car, Word::Lap, Word::LapTime, Word::TotalTime, Word::RaceTime, Word::Place,
                   Word::PersonalBest, Word::Marks})
        header << word(w, style.language);
    QVector<QStringList> rows{header};
    // Every lap here is one that was counted: its times as stored.
    for (const DriverResult &d : race.drivers)
        for (const LapCount &l : d.laps)
            rows.append({d.standing.driver, d.standing.carName, QString::number(l.lap), secondsText(l.lapMs, style.decimal),
                         secondsText(l.totalMs, style.decimal), secondsText(l.raceMs, style.decimal),
                         l.place > 0 ? QString::number(l.place) : QString(),
                         l.personalBest ? word(Word::Yes, style.language) : QString(), marks(l, style.language)});
    return csv(rows, style.separator);
}

QJsonObject raceJson(const RaceResult &race)
{
    const RaceSummary &s = race.summary;
    QJsonArray drivers;
    // The index is needed because positions is looked up by the driver's index in race.drivers; a
    // missing entry gives an empty array.
    for (int i = 0; i < race.drivers.size(); ++i) {
        const DriverResult &d = race.drivers.at(i);
        QJsonArray laps;
        for (const LapCount &l : d.laps)
            laps.append(QJsonObject{{QStringLiteral("lap"), l.lap},
                                    {QStringLiteral("lapMs"), l.lapMs},
                                    {QStringLiteral("totalMs"), l.totalMs},
                                    {QStringLiteral("raceMs"), l.raceMs},
                                    {QStringLiteral("place"), l.place},
                                    {QStringLiteral("personalBest"), l.personalBest},
                                    {QStringLiteral("afterPause"), l.afterPause},
                                    {QStringLiteral("afterClockRestart"), l.afterClockRestart},
                                    {QStringLiteral("afterResume"), l.afterResume}});
        QJsonArray chart;
        for (int p : race.positions.value(i))
            chart.append(p);
        drivers.append(QJsonObject{{QStringLiteral("place"), d.standing.place},
                                   {QStringLiteral("row"), d.standing.row},
                                   {QStringLiteral("driver"), d.standing.driver},
                                   {QStringLiteral("car"), d.standing.carName},
                                   {QStringLiteral("controller"), d.controller},
                                   {QStringLiteral("flag"), d.flag},
                                   {QStringLiteral("laps"), d.standing.laps},
                                   {QStringLiteral("totalMs"), d.standing.totalMs},
                                   {QStringLiteral("bestMs"), d.standing.bestMs},
                                   {QStringLiteral("bestLap"), d.standing.bestLap},
                                   {QStringLiteral("out"), d.standing.out},
                                   {QStringLiteral("outReason"), d.outReason},
                                   {QStringLiteral("mark"), d.standing.mark},
                                   {QStringLiteral("disqualified"), d.standing.disqualified},
                                   {QStringLiteral("lapList"), laps},
                                   {QStringLiteral("positions"), chart}});
    }
    QJsonArray decisions;
    for (const Decision &d : race.decisions)
        decisions.append(QJsonObject{{QStringLiteral("id"), d.id},
                                     {QStringLiteral("kind"), decisionKindWord(d.kind)},
                                     {QStringLiteral("row"), d.row},
                                     {QStringLiteral("lap"), d.lap},
                                     {QStringLiteral("ms"), d.ms},
                                     {QStringLiteral("laps"), d.laps},
                                     {QStringLiteral("reason"), d.reason},
                                     {QStringLiteral("raceMs"), d.raceMs},
                                     {QStringLiteral("by"), decisionByWord(d.by)},
                                     {QStringLiteral("undoes"), d.undoes}});
    // The schema name and version are written with the data so a reader can tell the format of the
    // file.
    return QJsonObject{{QStringLiteral("schema"), QStringLiteral("zvt-race-result")},
                       {QStringLiteral("version"), 1},
                       {QStringLiteral("id"), s.id},
                       {QStringLiteral("startedAt"), s.startedAt},
                       {QStringLiteral("mode"), s.modeWord},
                       {QStringLiteral("targetLaps"), s.targetLaps},
                       {QStringLiteral("raceTimeMs"), s.raceTimeMs},
                       {QStringLiteral("knockout"), s.knockout},
                       {QStringLiteral("status"), s.status},
                       {QStringLiteral("fastestMs"), race.fastestMs},
                       {QStringLiteral("drivers"), drivers},
                       {QStringLiteral("decisions"), decisions}};
}

QByteArray seriesCsv(const QVector<SeriesLine> &table, const CsvStyle &style)
{
    QStringList header;
    for (Word w : {Word::Place, Word::Driver, Word::Points, Word::Wins, Word::Races, Word::BestLap})
        header << word(w, style.language);
    QVector<QStringList> rows{header};
    for (const SeriesLine &l : table)
        rows.append({QString::number(l.place), l.driver, QString::number(l.points), QString::number(l.wins),
                     QString::number(l.races), l.bestLap > 0 ? secondsText(l.bestMs, style.decimal) : QString()});
    return csv(rows, style.separator);
}

QJsonObject seriesJson(const Series &series, const QVector<SeriesLine> &table)
{
    QJsonArray points;
    for (int p : series.points)
        points.append(p);
    QJsonArray races;
    for (qint64 id : series.races)
        races.append(id);
    QJsonArray lines;
    for (const SeriesLine &l : table)
        lines.append(QJsonObject{{QStringLiteral("place"), l.place},
                                 {QStringLiteral("driver"), l.driver},
                                 {QStringLiteral("points"), l.points},
                                 {QStringLiteral("wins"), l.wins},
                                 {QStringLiteral("races"), l.races},
                                 {QStringLiteral("bestMs"), l.bestMs},
                                 {QStringLiteral("bestRace"), l.bestRace},
                                 {QStringLiteral("bestLap"), l.bestLap}});
    return QJsonObject{{QStringLiteral("schema"), QStringLiteral("zvt-series-result")},
                       {QStringLiteral("version"), 1},
                       {QStringLiteral("id"), series.id},
                       {QStringLiteral("name"), series.name},
                       {QStringLiteral("points"), points},
                       {QStringLiteral("addNewRaces"), series.addNewRaces},
                       {QStringLiteral("raceIds"), races},
                       {QStringLiteral("standings"), lines}};
}

bool makeFolder(const QString &path, QString *error)
{
    const QFileInfo info(path);
    // An existing folder, or a missing path that mkpath creates, succeeds. A path that exists but
    // is not a folder falls through to the error.
    if (info.isDir() || (!info.exists() && QDir().mkpath(info.absoluteFilePath())))
        return true;
    // Why not: the nearest part of the path that is there tells.
    QFileInfo there(info.absoluteFilePath());
    // The loop climbs toward the root to the nearest part of the path that exists, and stops at
    // the root or where the parent no longer changes.
    while (!there.exists() && !there.isRoot() && there.absolutePath() != there.absoluteFilePath())
        there = QFileInfo(there.absolutePath());
    const QString at = QDir::toNativeSeparators(there.absoluteFilePath());
    // The reason depends on that nearest part: it is missing, it is a file, it is not writable, or
    // it is none of these.
    const QString reason = !there.exists() ? QStringLiteral("it cannot be made")
                           : !there.isDir() ? QStringLiteral("%1 is a file, not a folder").arg(at)
                           : !there.isWritable() ? QStringLiteral("no permission to make a folder in %1").arg(at)
                                                 : QStringLiteral("it cannot be made in %1").arg(at);
    if (error)
        *error = QStringLiteral("cannot make the folder %1: %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves any old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
}
