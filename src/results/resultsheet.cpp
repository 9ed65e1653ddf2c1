#include "results/resultsheet.h"
#include "results/racecharts.h"
#include "results/resultexport.h"

#include <QDateTime>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <array>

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
        p.fillRect(QRectF(area.left(), y + 4, 6, line - 8), racecharts::rowColour(s.row, false));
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
        const qreal chartHeight = qMin<qreal>(260, (page.bottom() - y - 60) / 2);
        racecharts::paintLapChart(p, race, QRectF(page.left(), y + 20, page.width(), chartHeight), false);
        y += 20 + chartHeight + 16;
        p.setFont(heading);
        p.drawText(QRectF(page.left(), y, page.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("LAP TIMES"));
        racecharts::paintLapTimes(p, race, QRectF(page.left(), y + 20, page.width(), chartHeight), false);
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
