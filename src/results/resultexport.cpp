#include "results/resultexport.h"

#include "culink/laptime.h"

#include <QJsonArray>
#include <QSaveFile>

namespace zvt::resultexport {
namespace {

// A field quoted when it holds the separator, a quote or a line break.
QString field(const QString &text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray csv(const QVector<QStringList> &rows, QChar separator)
{
    QString text;
    for (const QStringList &row : rows) {
        QStringList fields;
        for (const QString &f : row)
            fields << field(f, separator);
        text += fields.join(separator) + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString marks(const LapCount &l)
{
    QStringList m;
    if (l.afterPause)
        m << QStringLiteral("after pause");
    if (l.afterClockRestart)
        m << QStringLiteral("CU clock restart");
    if (l.afterResume)
        m << QStringLiteral("after resume");
    return m.join(QLatin1Char(' '));
}
}

QString secondsText(qint64 ms, QChar decimal)
{
    if (ms <= 0)
        return QString();
    QString text = msToSecondsText(ms);
    text[text.size() - 4] = decimal;
    return text;
}

CsvStyle CsvStyle::forLanguage(int languageSetting)
{
    if (languageSetting == 1 || languageSetting == 3)
        return {QLatin1Char(';'), QLatin1Char(',')};
    return {QLatin1Char(','), QLatin1Char('.')};
}

QByteArray standingsCsv(const RaceResult &race, const CsvStyle &style)
{
    QVector<QStringList> rows{{QStringLiteral("place"), QStringLiteral("driver"), QStringLiteral("car"),
                               QStringLiteral("controller"), QStringLiteral("laps"), QStringLiteral("total time"),
                               QStringLiteral("best lap"), QStringLiteral("best lap number"), QStringLiteral("out")}};
    for (const DriverResult &d : race.drivers) {
        const StandingLine &s = d.standing;
        rows.append({QString::number(s.place), s.driver, s.carName, d.controller, QString::number(s.laps),
                     secondsText(s.totalMs, style.decimal), secondsText(s.bestMs, style.decimal),
                     s.bestLap > 0 ? QString::number(s.bestLap) : QString(), d.outReason});
    }
    return csv(rows, style.separator);
}

QByteArray lapsCsv(const RaceResult &race, const CsvStyle &style)
{
    QVector<QStringList> rows{{QStringLiteral("driver"), QStringLiteral("car"), QStringLiteral("lap"),
                               QStringLiteral("lap time"), QStringLiteral("total time"), QStringLiteral("race time"),
                               QStringLiteral("place"), QStringLiteral("personal best"), QStringLiteral("marks")}};
    for (const DriverResult &d : race.drivers)
        for (const LapCount &l : d.laps)
            rows.append({d.standing.driver, d.standing.carName, QString::number(l.lap), secondsText(l.lapMs, style.decimal),
                         secondsText(l.totalMs, style.decimal), secondsText(l.raceMs, style.decimal),
                         l.place > 0 ? QString::number(l.place) : QString(),
                         l.personalBest ? QStringLiteral("yes") : QString(), marks(l)});
    return csv(rows, style.separator);
}

QJsonObject raceJson(const RaceResult &race)
{
    const RaceSummary &s = race.summary;
    QJsonArray drivers;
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
                                   {QStringLiteral("lapList"), laps},
                                   {QStringLiteral("positions"), chart}});
    }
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
                       {QStringLiteral("drivers"), drivers}};
}

QByteArray seriesCsv(const QVector<SeriesLine> &table, const CsvStyle &style)
{
    QVector<QStringList> rows{{QStringLiteral("place"), QStringLiteral("driver"), QStringLiteral("points"),
                               QStringLiteral("wins"), QStringLiteral("races"), QStringLiteral("best lap")}};
    for (const SeriesLine &l : table)
        rows.append({QString::number(l.place), l.driver, QString::number(l.points), QString::number(l.wins),
                     QString::number(l.races), secondsText(l.bestMs, style.decimal)});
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
                                 {QStringLiteral("bestMs"), l.bestMs}});
    return QJsonObject{{QStringLiteral("schema"), QStringLiteral("zvt-series-result")},
                       {QStringLiteral("version"), 1},
                       {QStringLiteral("id"), series.id},
                       {QStringLiteral("name"), series.name},
                       {QStringLiteral("points"), points},
                       {QStringLiteral("addNewRaces"), series.addNewRaces},
                       {QStringLiteral("raceIds"), races},
                       {QStringLiteral("standings"), lines}};
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
}
