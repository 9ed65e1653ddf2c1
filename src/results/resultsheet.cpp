/*
 * Draws PDF sheets of race results, series tables and multi-page tables with QPainter on Qt's PDF
 * writer. Each public writer builds its rows and hands a drawing function to writeSheet (one page)
 * or writePages (pages on request), which opens a QSaveFile, paints the title and subtitle, runs
 * the drawing below them and commits the file only at the end. drawTable lays out every table by
 * column left edges, shortening each cell with an ellipsis to fit its column. Texts come from the
 * loaded language of setting 11, with English fallbacks.
 */
#include "results/resultsheet.h"
#include "race/racesettings.h"
#include "results/racecharts.h"
#include "results/resultexport.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/settings.h"

#include <QDate>
#include <QDateTime>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <functional>

namespace zvt {
namespace {
// A time, or "-" where there is none (no lap, no best lap).
QString seconds(bool there, qint64 ms)
{
    // Callers pass whether the time exists; the board format with a decimal comma is used for any
    // stored value, 0 included.
    return there ? resultexport::secondsText(ms) : QStringLiteral("-");
}

// The sheet speaks the program's language (setting 11, its texts loaded).
int language()
{
    // Read on each call, so every head and text follows the current setting.
    return configform().setupdata.intValue(setting::Language);
}

// A column head: the exported files' word in capitals.
QString head(resultexport::Word w)
{
    return resultexport::word(w, language()).toUpper();
}

// A language text, in English where the loaded texts lack it.
QString text(int number, const QString &english)
{
    // langtext already takes the English default; the empty check also covers a text present in
    // the file but empty.
    const QString t = langtext(number, english);
    return t.isEmpty() ? english : t;
}

// Start times are stored as ISO text; one that does not parse is shown as stored rather than
// blank.
QString when(const QString &iso)
{
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODate);
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : iso;
}

// A table: a bold title row, a rule, then one line a row; a row may start
// with a colour mark (its board colour) before its first cell.
void drawTable(QPainter &p, QRectF area, const QVector<qreal> &columns, const QStringList &titles,
               const QVector<QStringList> &rows, const QVector<QColor> &marks = {})
{
    // All sizes are in points (the writer's resolution is 72), so a row is 18 points high and the
    // text 10 pixels.
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(10);
    bold.setBold(true);
    QFont plain = bold;
    plain.setBold(false);
    const qreal line = 18;
    p.setFont(bold);
    // A title as wide as its column at most (the columns fit the titles of
    // every language; a longer one would run into the next).
    for (int c = 0; c < titles.size() && c < columns.size(); ++c) {
        const qreal left = area.left() + columns.at(c);
        // A column ends 6 points before the next one starts, leaving a gap; the last column runs
        // to the area's right edge. Extra titles or cells beyond the columns are not drawn.
        const qreal right = c + 1 < columns.size() ? area.left() + columns.at(c + 1) - 6 : area.right();
        p.drawText(QRectF(left, area.top(), right - left, line), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(titles.at(c), Qt::ElideRight, int(right - left)));
    }
    p.drawLine(QPointF(area.left(), area.top() + line), QPointF(area.right(), area.top() + line));
    p.setFont(plain);
    qreal y = area.top() + line + 2;
    for (int r = 0; r < rows.size(); ++r) {
        // Marks match rows by index: rows past the end of marks get no colour square and no
        // indent.
        const bool marked = r < marks.size();
        if (marked)
            p.fillRect(QRectF(area.left(), y + 4, 6, line - 8), marks.at(r));
        const QStringList &cells = rows.at(r);
        for (int c = 0; c < cells.size() && c < columns.size(); ++c) {
            const qreal left = area.left() + columns.at(c) + (c == 0 && marked ? 12 : 0);
            const qreal right = c + 1 < columns.size() ? area.left() + columns.at(c + 1) - 6 : area.right();
            p.drawText(QRectF(left, y, right - left, line), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(cells.at(c), Qt::ElideRight, int(right - left)));
        }
        y += line;
    }
}

void drawStandings(QPainter &p, const RaceResult &race, QRectF area)
{
    QVector<QStringList> rows;
    QVector<QColor> marks;
    for (const DriverResult &d : race.drivers) {
        const StandingLine &s = d.standing;
        // An empty reason or "finished" is not shown; any other reason goes after the name in
        // brackets, in the sheet's language.
        const bool out = !d.outReason.isEmpty() && d.outReason != QLatin1String("finished");
        // A best lap is told by its number: its time may be 0.
        rows.append({QString::number(s.place),
                     s.driver + (out ? QStringLiteral(" (%1)").arg(resultexport::outReasonWord(d.outReason, language()))
                                     : QString())
                         + (s.mark.isEmpty() ? QString() : QStringLiteral("  [%1]").arg(s.mark)),
                     s.carName, QString::number(s.laps), seconds(s.laps > 0, s.totalMs), seconds(s.bestLap > 0, s.bestMs),
                     s.bestLap > 0 ? QString::number(s.bestLap) : QStringLiteral("-")});
        // The row's colour as the board shows it, drawn as the square before the place.
        marks.append(racecharts::rowColour(s.row, false));
    }
    using resultexport::Word;
    // Wide enough for the column titles in German, English and Spanish.
    drawTable(p, area, {0, 48, 172, 274, 330, 384, 472},
              {head(Word::Place), head(Word::Driver), head(Word::Car), head(Word::Laps), text(57, QStringLiteral("TIME")),
               head(Word::BestLap), head(Word::Lap)},
              rows, marks);
}

// Every sheet text is Arial at a pixel size, which at 72 units an inch is points.
QFont sheetFont(int pixels, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A4 pages through Qt's PDF writer: the title and the line under it, then
// what draw paints below them; draw may ask for a further page (its area
// comes back). Written whole or not at all.
using PageDraw = std::function<void(QPainter &, const QRectF &, const std::function<QRectF()> &)>;
bool writePages(const QString &path, const QString &title, const QString &subtitle, const PageDraw &draw,
                QString *error)
{
    // QSaveFile writes to a temporary file; returning before commit() discards it, so a failed run
    // leaves any earlier file at path unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    {
        // Scoped so the painter and writer finish the PDF into the file before commit() below.
        QPdfWriter pdf(&file);
        pdf.setResolution(72); // one unit a point
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(40, 40, 40, 40),
                                      QPageLayout::Point));
        pdf.setTitle(title + QLatin1Char(' ') + subtitle);
        pdf.setCreator(QStringLiteral("ZVT"));
        QPainter p(&pdf);
        // Returning here drops the uncommitted save file, so nothing is written.
        if (!p.isActive()) {
            if (error)
                *error = QStringLiteral("%1: the PDF could not be started").arg(path);
            return false;
        }
        // The paintable area inside the 40-point margins, from its own origin.
        const QRectF page(0, 0, pdf.width(), pdf.height());
        p.setFont(sheetFont(20, true));
        p.drawText(QRectF(page.left(), page.top(), page.width(), 28), Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setFont(sheetFont(11, false));
        p.drawText(QRectF(page.left(), page.top() + 28, page.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, subtitle);
        // The drawing starts 60 points down, below the 28-point title and 16-point subtitle; the
        // page callback starts a new page and returns the whole area, with no title on it.
        draw(p, page.adjusted(0, 60, 0, 0), [&pdf, page] {
            pdf.newPage();
            return page;
        });
        p.end();
    }
    // Only here does the finished PDF replace the target.
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// One A4 page.
bool writeSheet(const QString &path, const QString &title, const QString &subtitle,
                const std::function<void(QPainter &, const QRectF &)> &draw, QString *error)
{
    // The page callback is ignored, so everything drawn stays on one page.
    return writePages(path, title, subtitle,
                      [&draw](QPainter &p, const QRectF &area, const std::function<QRectF()> &) { draw(p, area); },
                      error);
}
}

bool writeResultSheet(const RaceResult &race, const QString &path, QString *error)
{
    const RaceSummary &summary = race.summary;
    // The start time, then a word for a race that did not end: ABORTED for "abandoned",
    // INTERRUPTED for any status other than "ended".
    QString status = when(summary.startedAt);
    // As the results list tells a race that did not end.
    if (summary.status == QLatin1String("abandoned"))
        status += QStringLiteral("  (%1)").arg(text(127, QStringLiteral("ABORTED")));
    else if (summary.status != QLatin1String("ended"))
        status += QStringLiteral("  (%1)").arg(text(124, QStringLiteral("INTERRUPTED")));
    // A mode the program knows gets its language text, the stored word as fallback; any other
    // entry shows the stored word alone.
    const QString title = isRaceModeEntry(summary.modeEntry)
                              ? text(raceModeTextNumber(summary.modeEntry), summary.modeWord)
                              : summary.modeWord;
    return writeSheet(path, title, status, [&race](QPainter &p, const QRectF &page) {
        // The standings take a 20-point head plus 18 points a driver; the next line leaves 10
        // points more. With 6 drivers the table is 128 points high and y is the page top plus 138.
        drawStandings(p, race, QRectF(page.left(), page.top(), page.width(), 20 + 18 * race.drivers.size()));
        qreal y = page.top() + 30 + 18 * race.drivers.size();
        p.setFont(sheetFont(11, false));
        // A negative index means no fastest lap is named.
        if (race.fastestDriver >= 0) {
            const DriverResult &d = race.drivers.at(race.fastestDriver);
            p.drawText(QRectF(page.left(), y, page.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                       text(212, QStringLiteral("FASTEST LAP: %1  %2, LAP %3"))
                           .arg(seconds(true, race.fastestMs), d.standing.driver)
                           .arg(d.standing.bestLap));
        }
        y += 30;
        if (!race.decisions.isEmpty()) {
            // The race director's decisions, the newest last; the first
            // ones summed up where a sheet cannot hold them all.
            constexpr int kShown = 10;
            p.setFont(sheetFont(11, true));
            p.drawText(QRectF(page.left(), y, page.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                       text(283, QStringLiteral("DECISIONS")));
            y += 18;
            p.setFont(sheetFont(9, false));
            // Only the last 10 decisions are listed; with 14, from is 4, the line "1 - 4 ..."
            // stands for the first four and the rows show decisions five to fourteen.
            const int from = qMax(0, int(race.decisions.size()) - kShown);
            if (from > 0) {
                p.drawText(QRectF(page.left(), y, page.width(), 13), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("1 - %1 ...").arg(from));
                y += 13;
            }
            for (int i = from; i < race.decisions.size(); ++i) {
                const Decision &d = race.decisions.at(i);
                QString driver;
                // The driver is found by board row; with no match the name stays empty, and with
                // several the last wins.
                for (const DriverResult &x : race.drivers)
                    if (x.standing.row == d.row)
                        driver = x.standing.driver;
                p.drawText(QRectF(page.left(), y, page.width(), 13), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("%1  %2  %3").arg(d.id).arg(resultexport::secondsText(d.raceMs)).arg(decisionLine(d, driver)));
                y += 13;
            }
            y += 12;
        }
        p.setFont(sheetFont(11, true));
        p.drawText(QRectF(page.left(), y, page.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                   text(117, QStringLiteral("LAP CHART")));
        // The two charts share what is left below, less 60 points for their headings and gaps,
        // each at most 260 points high.
        const qreal chartHeight = qMin<qreal>(260, (page.bottom() - y - 60) / 2);
        racecharts::paintLapChart(p, race, QRectF(page.left(), y + 20, page.width(), chartHeight), false);
        y += 20 + chartHeight + 16;
        p.setFont(sheetFont(11, true));
        p.drawText(QRectF(page.left(), y, page.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                   text(118, QStringLiteral("LAP TIMES")));
        racecharts::paintLapTimes(p, race, QRectF(page.left(), y + 20, page.width(), chartHeight), false);
    }, error);
}

bool writeSeriesSheet(const Series &series, const QVector<SeriesLine> &table, const QString &path, QString *error)
{
    using resultexport::Word;
    // The races counted, the points table, and today's date (the day the sheet is made, not a
    // race's date).
    const QString subtitle = QStringLiteral("%1  \u00B7  %2 %3  \u00B7  %4")
                                 .arg(text(115, QStringLiteral("%1 RACES")).arg(series.races.size()), head(Word::Points),
                                      series::pointsText(series.points), QDate::currentDate().toString(Qt::ISODate));
    return writeSheet(path, series.name, subtitle, [&table](QPainter &p, const QRectF &page) {
        QVector<QStringList> rows;
        for (const SeriesLine &l : table)
            rows.append({QString::number(l.place), l.driver, QString::number(l.points), QString::number(l.wins),
                         QString::number(l.races), seconds(l.bestLap > 0, l.bestMs)});
        // Six columns by left edge; the height follows the row count as in the standings.
        drawTable(p, QRectF(page.left(), page.top(), page.width(), 20 + 18 * rows.size()), {0, 48, 246, 304, 366, 430},
                  {head(Word::Place), head(Word::Driver), head(Word::Points), head(Word::Wins), head(Word::Races),
                   head(Word::BestLap)},
                  rows);
    }, error);
}
}

namespace zvt {
// Lays out each table as heading, titles and as many rows as fit, moving to a new page as needed
// and repeating heading and titles there.
bool writeTablesSheet(const QString &path, const QString &title, const QString &subtitle,
                      const QVector<SheetTable> &tables, QString *error)
{
    return writePages(path, title, subtitle,
                      [&tables](QPainter &p, const QRectF &first, const std::function<QRectF()> &nextPage) {
        // Rows are 18 points and a heading 24, as in drawTable.
        const qreal line = 18, heading = 24;
        QRectF area = first;
        for (const SheetTable &t : tables) {
            // from counts this table's rows already drawn; the do-while draws an empty table's
            // heading and titles once.
            qsizetype from = 0;
            do {
                // A heading with its titles and at least one row, or a new page.
                if (area.height() < heading + 2 * line + 2)
                    area = nextPage();
                p.setFont(sheetFont(13, true));
                p.drawText(QRectF(area.left(), area.top(), area.width(), heading), Qt::AlignLeft | Qt::AlignVCenter,
                           t.heading);
                area.setTop(area.top() + heading);
                // Rows that fit below the title row, at least one: a 300-point area gives (300 -
                // 20) / 18 = 15.
                const qsizetype fit = qMax<qsizetype>(1, qsizetype((area.height() - line - 2) / line));
                const QVector<QStringList> part = t.rows.mid(from, fit);
                drawTable(p, QRectF(area.left(), area.top(), area.width(), line + 2 + line * part.size()), t.columns,
                          t.titles, part);
                // Moves below the drawn part plus a 12-point gap before the next part or table.
                area.setTop(area.top() + line + 2 + line * part.size() + 12);
                from += part.size();
            } while (from < t.rows.size());
        }
    }, error);
}
}
