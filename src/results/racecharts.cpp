/*
 * Paints two race charts into an area with QPainter: each driver's place per lap, and each
 * driver's lap time per lap. Each line is coloured by the driver's board row. Both charts save and
 * restore the painter state, draw a framed plot, and show "-" when there are no drivers or no
 * laps. They share a lap axis that spreads the laps evenly across the plot's width.
 */
#include "results/racecharts.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace zvt::racecharts {
namespace {
// Board row colours: yellow, green, red, cyan, white, magenta.
const std::array<QColor, 7> kOnDark{QColor(Qt::white),       QColor(0xFF, 0xD8, 0x00), QColor(0x00, 0xC8, 0x00),
                                    QColor(0xFF, 0x30, 0x30), QColor(0x00, 0xD0, 0xD0), QColor(0xF0, 0xF0, 0xF0),
                                    QColor(0xFF, 0x40, 0xFF)};
// Darker versions of the same colours for a light background; slot 0 is used for any row outside
// 1..6.
const std::array<QColor, 7> kOnLight{QColor(Qt::black),       QColor(0xD0, 0xA0, 0x00), QColor(0x00, 0xA0, 0x00),
                                     QColor(0xE0, 0x00, 0x00), QColor(0x00, 0x9C, 0xC0), QColor(0x70, 0x70, 0x70),
                                     QColor(0xC8, 0x00, 0xC8)};

// The plot rectangle inside the area, with the text and grid colours for the background chosen.
struct Frame {
    QRectF plot;
    QColor text;
    QColor grid;
};

Frame frame(QPainter &p, const QRectF &area, bool onDark)
{
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(10);
    p.setFont(small);
    // The margins leave 34 on the left for the value labels and 18 at the bottom for lap numbers.
    Frame f{area.adjusted(34, 6, -10, -18), onDark ? QColor(Qt::white) : QColor(Qt::black),
            onDark ? QColor(0x60, 0x60, 0x60) : QColor(0xC0, 0xC0, 0xC0)};
    p.setPen(QPen(f.grid, 1));
    p.drawRect(f.plot);
    return f;
}

int lapsOf(const RaceResult &race)
{
    int laps = 0;
    for (const DriverResult &d : race.drivers)
        laps = qMax(laps, int(d.laps.size()));
    return laps;
}

qreal lapX(const QRectF &plot, int lap, int laps)
{
    // Example: 11 laps on a plot 500 wide starting at 0 put lap 6 at 500 * 5 / 10 = 250; a single
    // lap is centred.
    return laps <= 1 ? plot.center().x() : plot.left() + plot.width() * (lap - 1) / (laps - 1);
}

void lapAxis(QPainter &p, const Frame &f, int laps)
{
    p.setPen(f.text);
    // At most about ten labels: 25 laps give a step of (25 + 9) / 10 = 3, so laps 1, 4, 7 and so
    // on are labelled.
    const int step = qMax(1, (laps + 9) / 10);
    for (int lap = 1; lap <= laps; lap += step)
        p.drawText(QRectF(lapX(f.plot, lap, laps) - 20, f.plot.bottom() + 2, 40, 14), Qt::AlignCenter,
                   QString::number(lap));
}

// Keeps the painter's state for the chart and gives it back at the end.
class SavedState {
public:
    explicit SavedState(QPainter &p) : m_p(p) { m_p.save(); }
    ~SavedState() { m_p.restore(); }
    SavedState(const SavedState &) = delete;
    SavedState &operator=(const SavedState &) = delete;

private:
    QPainter &m_p;
};

bool nothingToDraw(QPainter &p, const Frame &f, const RaceResult &race)
{
    if (!race.drivers.isEmpty() && lapsOf(race) > 0)
        return false;
    p.setPen(f.text);
    p.drawText(f.plot, Qt::AlignCenter, QStringLiteral("-"));
    return true;
}
}

QColor rowColour(int row, bool onDark)
{
    const auto &colours = onDark ? kOnDark : kOnLight;
    // Rows outside 1..6 get the neutral slot 0 colour.
    return row >= 1 && row <= 6 ? colours[size_t(row)] : colours[0];
}

void paintLapChart(QPainter &p, const RaceResult &race, const QRectF &area, bool onDark)
{
    const SavedState saved(p);
    p.setRenderHint(QPainter::Antialiasing);
    const Frame f = frame(p, area, onDark);
    if (nothingToDraw(p, f, race))
        return;
    const int cars = int(race.drivers.size());
    const int laps = lapsOf(race);
    // Place 1 is at the top and the last place at the bottom: with 4 cars and a plot 300 high,
    // place 2 is 100 below the top.
    auto y = [&](int place) {
        return cars <= 1 ? f.plot.center().y() : f.plot.top() + f.plot.height() * (place - 1) / (cars - 1);
    };
    p.setPen(f.text);
    for (int place = 1; place <= cars; ++place)
        p.drawText(QRectF(area.left(), y(place) - 7, 28, 14), Qt::AlignRight | Qt::AlignVCenter, QString::number(place));
    lapAxis(p, f, laps);
    for (int i = 0; i < cars; ++i) {
        // value() gives an empty list for a driver with no positions, so that driver draws no
        // line.
        const QVector<int> &places = race.positions.value(i);
        QPainterPath path;
        // The line stops at the first place of 0 or less.
        for (int n = 0; n < places.size() && places.at(n) > 0; ++n) {
            const QPointF point(lapX(f.plot, n + 1, laps), y(places.at(n)));
            if (n == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        p.setPen(QPen(rowColour(race.drivers.at(i).standing.row, onDark), 2));
        p.drawPath(path);
    }
}

void paintLapTimes(QPainter &p, const RaceResult &race, const QRectF &area, bool onDark)
{
    const SavedState saved(p);
    p.setRenderHint(QPainter::Antialiasing);
    const Frame f = frame(p, area, onDark);
    if (nothingToDraw(p, f, race))
        return;
    const int laps = lapsOf(race);
    // The scale of the laps driven: the gap laps and restarts (marked "*")
    // and anything beyond three times the best lap would flatten the rest.
    // A lap of 0 ms (or less) is a lap too: "none yet" is told by a flag.
    qint64 lo = 0, hi = 0;
    bool any = false;
    for (const DriverResult &d : race.drivers)
        for (const LapCount &l : d.laps)
            if (!l.afterResume && !l.afterClockRestart) {
                lo = any ? qMin(lo, l.lapMs) : l.lapMs;
                hi = any ? qMax(hi, l.lapMs) : l.lapMs;
                any = true;
            }
    if (!any)
        return;
    // Only when lo is positive: with lo 4000 and hi 20000, hi becomes 12000, and slower laps are
    // drawn at the top edge.
    if (lo > 0)
        hi = qMin(hi, lo * 3);
    // Avoids a zero range: when every lap is 5000, hi becomes 6000.
    if (hi <= lo)
        hi = lo + 1000;
    auto y = [&](qint64 ms) {
        // Values outside the range are clamped to the plot's edges.
        const qint64 v = qBound(lo, ms, hi);
        return f.plot.bottom() - f.plot.height() * double(v - lo) / double(hi - lo);
    };
    p.setPen(f.text);
    // Labels show seconds with one decimal, cut off and not rounded: 4567 ms shows as "4,5".
    for (qint64 ms : {lo, (lo + hi) / 2, hi})
        p.drawText(QRectF(area.left(), y(ms) - 7, 32, 14), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("%1%2,%3")
                       .arg(ms < 0 ? QStringLiteral("-") : QString())
                       .arg(qAbs(ms) / 1000)
                       .arg((qAbs(ms) % 1000) / 100));
    lapAxis(p, f, laps);
    for (const DriverResult &d : race.drivers) {
        QPainterPath path;
        bool started = false;
        for (const LapCount &l : d.laps) {
            if (l.afterResume || l.afterClockRestart) {
                started = false; // not a lap time: the line breaks there
                continue;
            }
            // The x position comes from the lap's own number, so a gap in the laps leaves a gap in
            // x.
            const QPointF point(lapX(f.plot, l.lap, laps), y(l.lapMs));
            if (!started)
                path.moveTo(point);
            else
                path.lineTo(point);
            started = true;
        }
        p.setPen(QPen(rowColour(d.standing.row, onDark), 1.5));
        p.drawPath(path);
    }
}
}
