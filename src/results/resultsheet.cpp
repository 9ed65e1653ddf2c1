#include "results/resultsheet.h"
#include "results/racecharts.h"
#include "results/resultexport.h"

#include <QDate>
#include <QDateTime>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <functional>

namespace zvt {
namespace {
QString seconds(qint64 ms)
{
    const QString text = resultexport::secondsText(ms);
    return text.isEmpty() ? QStringLiteral("-") : text;
}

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
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(10);
    bold.setBold(true);
    QFont plain = bold;
    plain.setBold(false);
    const qreal line = 18;
    p.setFont(bold);
    for (int c = 0; c < titles.size(); ++c)
        p.drawText(QRectF(area.left() + columns.at(c), area.top(), 160, line), Qt::AlignLeft | Qt::AlignVCenter,
                   titles.at(c));
    p.drawLine(QPointF(area.left(), area.top() + line), QPointF(area.right(), area.top() + line));
    p.setFont(plain);
    qreal y = area.top() + line + 2;
    for (int r = 0; r < rows.size(); ++r) {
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
        const bool out = !d.outReason.isEmpty() && d.outReason != QLatin1String("finished");
        rows.append({QString::number(s.place), s.driver + (out ? QStringLiteral(" (%1)").arg(d.outReason) : QString()),
                     s.carName, QString::number(s.laps), seconds(s.totalMs), seconds(s.bestMs),
                     s.bestLap > 0 ? QString::number(s.bestLap) : QStringLiteral("-")});
        marks.append(racecharts::rowColour(s.row, false));
    }
    drawTable(p, area, {0, 40, 200, 310, 350, 420, 480},
              {QStringLiteral("PLACE"), QStringLiteral("DRIVER"), QStringLiteral("CAR"), QStringLiteral("LAPS"),
               QStringLiteral("TIME"), QStringLiteral("BEST LAP"), QStringLiteral("LAP")},
              rows, marks);
}

QFont sheetFont(int pixels, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// One A4 page through Qt's PDF writer: the title and the line under it,
// then what draw paints below them. Written whole or not at all.
bool writeSheet(const QString &path, const QString &title, const QString &subtitle,
                const std::function<void(QPainter &, const QRectF &)> &draw, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(72); // one unit a point
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(40, 40, 40, 40),
                                      QPageLayout::Point));
        pdf.setTitle(title + QLatin1Char(' ') + subtitle);
        pdf.setCreator(QStringLiteral("ZVT"));
        QPainter p(&pdf);
        if (!p.isActive()) {
            if (error)
                *error = QStringLiteral("%1: the PDF could not be started").arg(path);
            return false;
        }
        const QRectF page(0, 0, pdf.width(), pdf.height());
        p.setFont(sheetFont(20, true));
        p.drawText(QRectF(page.left(), page.top(), page.width(), 28), Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setFont(sheetFont(11, false));
        p.drawText(QRectF(page.left(), page.top() + 28, page.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, subtitle);
        draw(p, page.adjusted(0, 60, 0, 0));
        p.end();
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
}

bool writeResultSheet(const RaceResult &race, const QString &path, QString *error)
{
    QString status = when(race.summary.startedAt);
    if (race.summary.status != QLatin1String("ended"))
        status += QStringLiteral("  (%1)").arg(race.summary.status.toUpper());
    return writeSheet(path, race.summary.modeWord, status, [&race](QPainter &p, const QRectF &page) {
        drawStandings(p, race, QRectF(page.left(), page.top(), page.width(), 20 + 18 * race.drivers.size()));
        qreal y = page.top() + 30 + 18 * race.drivers.size();
        p.setFont(sheetFont(11, false));
        if (race.fastestDriver >= 0) {
            const DriverResult &d = race.drivers.at(race.fastestDriver);
            p.drawText(QRectF(page.left(), y, page.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("FASTEST LAP: %1  %2, LAP %3").arg(seconds(race.fastestMs), d.standing.driver)
                           .arg(d.standing.bestLap));
        }
        y += 30;
        p.setFont(sheetFont(11, true));
        p.drawText(QRectF(page.left(), y, page.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("LAP CHART"));
        const qreal chartHeight = qMin<qreal>(260, (page.bottom() - y - 60) / 2);
        racecharts::paintLapChart(p, race, QRectF(page.left(), y + 20, page.width(), chartHeight), false);
        y += 20 + chartHeight + 16;
        p.setFont(sheetFont(11, true));
        p.drawText(QRectF(page.left(), y, page.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("LAP TIMES"));
        racecharts::paintLapTimes(p, race, QRectF(page.left(), y + 20, page.width(), chartHeight), false);
    }, error);
}

bool writeSeriesSheet(const Series &series, const QVector<SeriesLine> &table, const QString &path, QString *error)
{
    const QString subtitle = QStringLiteral("%1 RACES  \u00B7  POINTS %2  \u00B7  %3")
                                 .arg(series.races.size())
                                 .arg(series::pointsText(series.points), QDate::currentDate().toString(Qt::ISODate));
    return writeSheet(path, series.name, subtitle, [&table](QPainter &p, const QRectF &page) {
        QVector<QStringList> rows;
        for (const SeriesLine &l : table)
            rows.append({QString::number(l.place), l.driver, QString::number(l.points), QString::number(l.wins),
                         QString::number(l.races), seconds(l.bestMs)});
        drawTable(p, QRectF(page.left(), page.top(), page.width(), 20 + 18 * rows.size()), {0, 40, 250, 310, 360, 420},
                  {QStringLiteral("PLACE"), QStringLiteral("DRIVER"), QStringLiteral("POINTS"), QStringLiteral("WINS"),
                   QStringLiteral("RACES"), QStringLiteral("BEST LAP")},
                  rows);
    }, error);
}
}
