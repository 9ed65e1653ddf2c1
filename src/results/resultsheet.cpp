#include "results/resultsheet.h"

#include <QDateTime>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>

#include <array>

namespace zvt {
namespace {
// The board rows' colours, darkened where paper needs it (white, yellow).
const std::array<QColor, 7> kRowColours{QColor(0, 0, 0),       QColor(0xD0, 0xA0, 0x00), QColor(0x00, 0xA0, 0x00),
                                        QColor(0xE0, 0x00, 0x00), QColor(0x00, 0x9C, 0xC0), QColor(0x70, 0x70, 0x70),
                                        QColor(0xC8, 0x00, 0xC8)};

QColor rowColour(int row)
{
    return row >= 1 && row <= 6 ? kRowColours[size_t(row)] : QColor(Qt::black);
}

QString seconds(qint64 ms)
{
    return ms <= 0 ? QStringLiteral("-") : QStringLiteral("%1,%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString when(const QString &iso)
{
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODate);
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : iso;
}

void drawStandings(QPainter &p, const RaceResult &race, QRectF area)
{
    const std::array<qreal, 7> columns{0, 40, 200, 310, 350, 420, 480}; // place, driver, car, laps, time, best, lap
    const QStringList titles{QStringLiteral("PLACE"), QStringLiteral("DRIVER"), QStringLiteral("CAR"),
                             QStringLiteral("LAPS"), QStringLiteral("TIME"), QStringLiteral("BEST LAP"),
                             QStringLiteral("LAP")};
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(10);
    bold.setBold(true);
    QFont plain = bold;
    plain.setBold(false);
    const qreal line = 18;
    p.setFont(bold);
    for (int c = 0; c < titles.size(); ++c)
        p.drawText(QRectF(area.left() + columns[size_t(c)], area.top(), 160, line), Qt::AlignLeft | Qt::AlignVCenter,
                   titles.at(c));
    p.drawLine(QPointF(area.left(), area.top() + line), QPointF(area.right(), area.top() + line));
    p.setFont(plain);
    qreal y = area.top() + line + 2;
    for (const DriverResult &d : race.drivers) {
        const StandingLine &s = d.standing;
        p.fillRect(QRectF(area.left(), y + 4, 6, line - 8), rowColour(s.row));
        const QStringList cells{QString::number(s.place), s.driver + (d.outReason.isEmpty() || d.outReason == QLatin1String("finished")
                                                                           ? QString()
                                                                           : QStringLiteral(" (%1)").arg(d.outReason)),
                                s.carName, QString::number(s.laps), seconds(s.totalMs), seconds(s.bestMs),
                                s.bestLap > 0 ? QString::number(s.bestLap) : QStringLiteral("-")};
        for (int c = 0; c < cells.size(); ++c) {
            const qreal left = area.left() + columns[size_t(c)] + (c == 0 ? 12 : 0);
            const qreal right = c + 1 < int(columns.size()) ? area.left() + columns[size_t(c) + 1] - 6 : area.right();
            p.drawText(QRectF(left, y, right - left, line), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(cells.at(c), Qt::ElideRight, int(right - left)));
        }
        y += line;
    }
}

void drawLapChart(QPainter &p, const RaceResult &race, QRectF area)
{
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(8);
    p.setFont(small);
    const int cars = int(race.drivers.size());
    int laps = 0;
    for (const QVector<int> &places : race.positions)
        laps = qMax(laps, int(places.size()));
    const QRectF plot = area.adjusted(24, 4, -8, -16);
    p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 0.5));
    p.drawRect(plot);
    if (cars == 0 || laps == 0) {
        p.drawText(plot, Qt::AlignCenter, QStringLiteral("NO LAPS"));
        return;
    }
    auto x = [&](int lap) { return laps == 1 ? plot.center().x() : plot.left() + plot.width() * (lap - 1) / (laps - 1); };
    auto y = [&](int place) { return cars == 1 ? plot.center().y() : plot.top() + plot.height() * (place - 1) / (cars - 1); };
    p.setPen(Qt::black);
    for (int place = 1; place <= cars; ++place)
        p.drawText(QRectF(area.left(), y(place) - 6, 20, 12), Qt::AlignRight | Qt::AlignVCenter, QString::number(place));
    const int step = qMax(1, laps / 10);
    for (int lap = 1; lap <= laps; lap += step)
        p.drawText(QRectF(x(lap) - 15, plot.bottom() + 2, 30, 12), Qt::AlignCenter, QString::number(lap));
    for (int i = 0; i < cars; ++i) {
        const QVector<int> &places = race.positions.at(i);
        QPainterPath path;
        bool started = false;
        for (int n = 0; n < places.size(); ++n) {
            if (places.at(n) <= 0)
                break;
            const QPointF point(x(n + 1), y(places.at(n)));
            if (!started)
                path.moveTo(point);
            else
                path.lineTo(point);
            started = true;
        }
        p.setPen(QPen(rowColour(race.drivers.at(i).standing.row), 1.6));
        p.drawPath(path);
    }
}
}

bool writeResultSheet(const RaceResult &race, const QString &path, QString *error)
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
        pdf.setTitle(QStringLiteral("%1 %2").arg(race.summary.modeWord, when(race.summary.startedAt)));
        pdf.setCreator(QStringLiteral("ZVT"));
        QPainter p(&pdf);
        if (!p.isActive()) {
            if (error)
                *error = QStringLiteral("%1: the PDF could not be started").arg(path);
            return false;
        }
        const QRectF page(0, 0, pdf.width(), pdf.height());
        QFont title(QStringLiteral("Arial"));
        title.setPixelSize(20);
        title.setBold(true);
        p.setFont(title);
        p.drawText(QRectF(page.left(), page.top(), page.width(), 28), Qt::AlignLeft | Qt::AlignVCenter,
                   race.summary.modeWord);
        QFont sub = title;
        sub.setPixelSize(11);
        sub.setBold(false);
        p.setFont(sub);
        QString status = when(race.summary.startedAt);
        if (race.summary.status != QLatin1String("ended"))
            status += QStringLiteral("  (%1)").arg(race.summary.status.toUpper());
        p.drawText(QRectF(page.left(), page.top() + 28, page.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, status);
        const qreal tableTop = page.top() + 60;
        drawStandings(p, race, QRectF(page.left(), tableTop, page.width(), 20 + 18 * race.drivers.size()));
        qreal y = tableTop + 30 + 18 * race.drivers.size();
        p.setFont(sub);
        if (race.fastestDriver >= 0) {
            const DriverResult &d = race.drivers.at(race.fastestDriver);
            p.drawText(QRectF(page.left(), y, page.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("FASTEST LAP: %1  %2, LAP %3").arg(seconds(race.fastestMs), d.standing.driver)
                           .arg(d.standing.bestLap));
        }
        y += 30;
        QFont heading = sub;
        heading.setBold(true);
        p.setFont(heading);
        p.drawText(QRectF(page.left(), y, page.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("LAP CHART"));
        drawLapChart(p, race, QRectF(page.left(), y + 20, page.width(), qMin<qreal>(320, page.bottom() - y - 30)));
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
