/*
 * Draws the place board: a header with race mode, lap and clock, column titles, and six bands of
 * cars in place order that slide to new places. Column positions are fixed at a 1024-pixel design
 * width, and Geometry scales them and the band heights to the widget. setLines sorts the cars and
 * records, for each car whose target slot changed, where it is shown now and when. shownSlot eases
 * from there to the target, and a 16 ms timer repaints until every slide ends. paintEvent draws on
 * black, sliding bands last.
 */
#include "racescreens/placeboardview.h"
#include "racescreens/boardmarks.h"
#include "racescreens/fittedtext.h"
#include "shell/clock.h"
#include "shell/language.h"
#include "shell/palette.h"

#include <QPainter>
#include <algorithm>

namespace zvt {
namespace {
const QColor kOutBand{0xD0, 0xD0, 0xD0};
const QColor kOutText{0x55, 0x55, 0x55}; // 4.8 : 1 on the grey band

// Columns at 1024 pixels wide; they scale with the view.
struct Column {
    int left;
    int right;
};
// cellRect splits the name column into a driver line and a car line. The ID, flag and fuel columns
// get no title.
constexpr Column kId{0, 36}, kPlace{36, 104}, kFlag{104, 180}, kName{186, 484}, kLaps{484, 584},
    kGap{584, 714}, kLast{714, 834}, kBest{834, 984}, kFuel{990, 1018};

void drawChequered(QPainter &p, const QRect &box)
{
    // A 4 × 4 board of squares sized from the box width, black where x + y is even, so the
    // top-left square is black.
    const int n = 4;
    const double cell = double(box.width()) / n;
    p.fillRect(box, Qt::white);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if ((x + y) % 2 == 0)
                p.fillRect(QRectF(box.left() + x * cell, box.top() + y * cell, cell, cell), Qt::black);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box.adjusted(0, 0, -1, -1));
}

double easeOut(double t)
{
    // Cubic ease-out: t = 0.5 gives 0.875, so a car covers most of its way early and slows into
    // place.
    t = qBound(0.0, t, 1.0);
    return 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t);
}
}

struct PlaceBoardView::Geometry {
    double sx = 1;     // pixels per column pixel at 1024 wide
    int header = 0;
    int titles = 0;
    int legend = 0;
    int band = 0;      // one car's band
    int firstBand = 0; // top of the first band
    // Rounds to the nearest pixel. At 1280 wide, sx is 1.25 and column pixel 484 maps to 605.
    int x(int columnPixel) const { return int(columnPixel * sx + 0.5); }
    QRect cell(const Column &c, const QRect &bandRect) const
    {
        return QRect(x(c.left), bandRect.top(), x(c.right) - x(c.left), bandRect.height());
    }
};

PlaceBoardView::PlaceBoardView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("placeboard"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // About sixty repaints a second while a car slides.
    m_slide.setInterval(16);
    connect(&m_slide, &QTimer::timeout, this, [this] {
        // A car that arrived is no longer sliding.
        for (auto it = m_from.begin(); it != m_from.end();) {
            // A slide is over once slideMs have passed since it started, and its start slot and
            // start time are dropped together.
            if (clock().nowMs() - m_shown.value(it.key()) >= slideMs) {
                m_shown.remove(it.key());
                it = m_from.erase(it);
            } else {
                ++it;
            }
        }
        if (m_from.isEmpty())
            m_slide.stop();
        update();
    });
}

PlaceBoardView::Geometry PlaceBoardView::geometry() const
{
    Geometry g;
    g.sx = width() / 1024.0;
    // Heights follow a 656-pixel design. At 656 high the header is 80, the titles 22 and the
    // legend 26. Each of the six bands gets (656 − 128) / 6 = 88, and the first starts at 102.
    g.header = height() * 80 / 656;
    g.titles = height() * 22 / 656;
    g.legend = height() * 26 / 656;
    g.band = qMax(1, (height() - g.header - g.titles - g.legend) / 6);
    g.firstBand = g.header + g.titles;
    return g;
}

void PlaceBoardView::setHeader(const PlaceHeader &header)
{
    // Only the header strip is repainted, and only when a shown header value changed.
    if (header.mode == m_header.mode && header.lap == m_header.lap && header.lapCaption == m_header.lapCaption
        && header.clock == m_header.clock && header.clockCaption == m_header.clockCaption)
        return;
    m_header = header;
    update(0, 0, width(), geometry().header);
}

int PlaceBoardView::slotOf(int row) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines.at(i).row == row)
            return i;
    // Returns -1 for a row not on the board.
    return -1;
}

double PlaceBoardView::shownSlot(int row) const
{
    const int to = slotOf(row);
    const auto from = m_from.constFind(row);
    if (from == m_from.constEnd())
        return to;
    // From slot 4 to slot 1, halfway through, this gives 4 + (1 − 4) × 0.875 = 1.375. Past slideMs
    // the easing clamps and the car rests at its target.
    const double t = double(clock().nowMs() - m_shown.value(row)) / slideMs;
    return *from + (to - *from) * easeOut(t);
}

void PlaceBoardView::setLines(const QVector<PlaceLine> &lines)
{
    // Where each car is shown now, and where it was going, before the new order.
    QHash<int, double> shownNow;
    QHash<int, int> goingTo;
    // These are taken before m_lines is replaced, since shownSlot and slotOf read the old order.
    for (int i = 0; i < m_lines.size(); ++i) {
        shownNow.insert(m_lines.at(i).row, shownSlot(m_lines.at(i).row));
        goingTo.insert(m_lines.at(i).row, i);
    }

    m_lines = lines;
    std::stable_sort(m_lines.begin(), m_lines.end(), [](const PlaceLine &a, const PlaceLine &b) {
        // Cars with a place come first, by place, and cars without one follow. Equal places are
        // ordered by board row.
        if ((a.place > 0) != (b.place > 0))
            return a.place > 0;
        return a.place != b.place ? a.place < b.place : a.row < b.row;
    });
    const qint64 now = clock().nowMs();
    for (int to = 0; to < m_lines.size(); ++to) {
        const int row = m_lines.at(to).row;
        if (!shownNow.contains(row) || shownNow.value(row) == to) {
            m_from.remove(row); // new on the board, or already there
            m_shown.remove(row);
        } else if (goingTo.value(row) != to) {
            // A new place: slide from where the car is shown now.
            m_from.insert(row, shownNow.value(row));
            // The start time is reset even for a car caught mid-slide, so every new slide lasts
            // slideMs from the car's current spot.
            m_shown.insert(row, now);
        } // else: on its way to the same place
    }
    // The timer is started only when idle, so a running timer keeps its rhythm.
    if (!m_from.isEmpty() && !m_slide.isActive())
        m_slide.start();
    update();
}

void PlaceBoardView::settle()
{
    // Drops every slide at once, so the cars jump to their slots on the next paint.
    m_from.clear();
    m_shown.clear();
    m_slide.stop();
    update();
}

QRect PlaceBoardView::bandOf(int row) const
{
    if (slotOf(row) < 0)
        return QRect();
    const Geometry g = geometry();
    // The band top follows the shown, possibly fractional, slot. Slot 1.375 with 88-pixel bands
    // and the first band at 102 gives 102 + 121 = 223.
    const int top = g.firstBand + int(shownSlot(row) * g.band + 0.5);
    return QRect(0, top, width(), g.band);
}

QRect PlaceBoardView::cellRect(const QString &cell, const QRect &band) const
{
    const Geometry g = geometry();
    // The driver line takes the top 62% of the band. The car line runs from there to one twelfth
    // of the band above its bottom.
    const int nameSplit = band.top() + band.height() * 62 / 100;
    static const QHash<QString, Column> columns = {
        {QStringLiteral("place"), kPlace}, {QStringLiteral("flag"), kFlag}, {QStringLiteral("laps"), kLaps},
        {QStringLiteral("gap"), kGap},     {QStringLiteral("last"), kLast}, {QStringLiteral("best"), kBest},
        {QStringLiteral("fuel"), kFuel}};
    if (cell == QLatin1String("driver")) {
        const QRect c = g.cell(kName, band);
        return QRect(c.left(), c.top(), c.width(), nameSplit - c.top());
    }
    if (cell == QLatin1String("car")) {
        const QRect c = g.cell(kName, band);
        return QRect(c.left(), nameSplit, c.width(), band.bottom() - nameSplit - band.height() / 12);
    }
    const auto it = columns.constFind(cell);
    // Any other name yields an empty QRect.
    return it == columns.constEnd() ? QRect() : g.cell(*it, band);
}

const QPixmap &PlaceBoardView::flag(const QString &path)
{
    auto it = m_flags.find(path);
    // Each path is loaded once and kept. An empty or unloadable path is kept too, as a null
    // pixmap.
    if (it == m_flags.end())
        it = m_flags.insert(path, path.isEmpty() ? QPixmap() : QPixmap(path));
    return *it;
}

void PlaceBoardView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The widget is marked opaque, so every pixel is painted here, starting with black.
    p.fillRect(rect(), Qt::black);
    const Geometry g = geometry();
    paintHeader(p, g);
    paintTitles(p, g);
    // The sliding cars last, so that they pass over the others.
    QVector<const PlaceLine *> order;
    for (const PlaceLine &l : m_lines)
        order.append(&l);
    std::stable_sort(order.begin(), order.end(), [this](const PlaceLine *a, const PlaceLine *b) {
        // The sort is stable: sliding cars move after the rest, and the others keep place order.
        return !m_from.contains(a->row) && m_from.contains(b->row);
    });
    p.save();
    // Bands are clipped to the six-band area, so a sliding band never draws over the header, the
    // titles or the legend strip.
    p.setClipRect(QRect(0, g.firstBand, width(), g.band * 6));
    for (const PlaceLine *l : order)
        paintLine(p, g, *l, bandOf(l->row));
    p.restore();
}

void PlaceBoardView::paintHeader(QPainter &p, const Geometry &g) const
{
    const int h = g.header;
    // The race mode in the grey box of the classic board.
    const QRect modeBox(0, 0, g.x(240), h);
    p.fillRect(modeBox, QColor(0xE1, 0xE1, 0xE1));
    p.setPen(QPen(palette::darkGrey, 2));
    p.drawRect(modeBox.adjusted(1, 1, -1, -1));
    p.setPen(palette::darkGrey);
    drawFittedText(p, modeBox.adjusted(8, 0, -8, 0), m_header.mode, h * 30 / 80, Qt::AlignHCenter);

    // Each caption takes the top fifth of the header (16 of 80), and its value takes the rest at
    // 56/80 of the header height.
    const int caption = h * 16 / 80;
    p.setPen(Qt::white);
    const QRect lapBox(g.x(256), 0, g.x(300), h);
    drawFittedText(p, QRect(lapBox.left(), 2, lapBox.width(), caption), m_header.lapCaption, caption, Qt::AlignLeft,
               false);
    drawFittedText(p, QRect(lapBox.left(), caption, lapBox.width(), h - caption), m_header.lap, h * 56 / 80,
               Qt::AlignLeft);
    // The clock box runs from column pixel 704 to 8 column pixels before the right edge,
    // right-aligned.
    const QRect clockBox(g.x(704), 0, width() - g.x(704) - g.x(8), h);
    drawFittedText(p, QRect(clockBox.left(), 2, clockBox.width(), caption), m_header.clockCaption, caption,
               Qt::AlignRight, false);
    drawFittedText(p, QRect(clockBox.left(), caption, clockBox.width(), h - caption), m_header.clock, h * 56 / 80,
               Qt::AlignRight);
}

void PlaceBoardView::paintTitles(QPainter &p, const Geometry &g) const
{
    const QRect band(0, g.header, width(), g.titles);
    // Titles are drawn at 13/22 of their strip's height before any shrinking to fit.
    const int size = g.titles * 13 / 22;
    p.setPen(Qt::white);
    const auto title = [&](const Column &c, int number, const char *english, Qt::Alignment align) {
        drawFittedText(p, g.cell(c, band).adjusted(4, 0, -4, 0), langtext(number, QString::fromLatin1(english)), size,
                   align);
    };
    title(kPlace, 216, "POS", Qt::AlignHCenter);
    title(kName, 217, "DRIVER NAME", Qt::AlignLeft);
    title(kLaps, 219, "LAPS", Qt::AlignHCenter);
    title(kGap, 239, "GAP", Qt::AlignHCenter);
    title(kLast, 240, "LAST", Qt::AlignHCenter);
    title(kBest, 241, "BEST", Qt::AlignHCenter);
}

void PlaceBoardView::paintLine(QPainter &p, const Geometry &g, const PlaceLine &line, const QRect &band)
{
    // A null band means the car is not in m_lines, so nothing is drawn.
    if (band.isNull())
        return;
    const bool out = line.state == PlaceLine::State::Out;
    const int bh = band.height();

    // The band: the program's white-to-yellow rows, grey for a car that is out.
    if (out) {
        p.fillRect(band, kOutBand);
    } else {
        QLinearGradient grad(band.topLeft(), band.topRight());
        grad.setColorAt(0, Qt::white);
        grad.setColorAt(1, palette::yellow);
        p.fillRect(band, grad);
    }
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(band.bottomLeft(), band.bottomRight());

    // The controller's colour with its ID.
    const QRect id = g.cell(kId, band).adjusted(0, 0, 0, -1);
    // The ID cell is one pixel short of the band, so the bottom rule drawn above stays visible.
    p.fillRect(id, BoardRowView::idColor(line.row));
    p.setPen(Qt::black);
    drawFittedText(p, id, line.id, bh * 28 / 100, Qt::AlignHCenter);

    const QColor text = out ? kOutText : QColor(Qt::black);
    p.setPen(text);
    // A place of 0 or less leaves the cell blank.
    drawFittedText(p, cellRect(QStringLiteral("place"), band), line.place > 0 ? QString::number(line.place) : QString(),
               bh * 66 / 100, Qt::AlignHCenter);

    // The whole flag, kept in its proportions.
    const QPixmap &pix = flag(line.flagPath);
    if (!pix.isNull()) {
        // The flag keeps a fifth of the band free above and below, and is centred in what remains.
        const QRect box = cellRect(QStringLiteral("flag"), band).adjusted(4, bh / 5, -4, -bh / 5);
        const QSize size = pix.size().scaled(box.size(), Qt::KeepAspectRatio);
        const QRect target(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2,
                           size.width(), size.height());
        // An out car's flag is dimmed, then full opacity is restored for the rest of the band.
        if (out)
            p.setOpacity(0.45);
        p.drawPixmap(target, pix);
        p.setOpacity(1);
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        p.drawRect(target.adjusted(0, 0, -1, -1));
        p.setPen(text);
    }

    // The driver is struck through when the car is out.
    drawFittedText(p, cellRect(QStringLiteral("driver"), band), line.driver, bh * 44 / 100, Qt::AlignLeft, true, out);
    QRect car = cellRect(QStringLiteral("car"), band);
    const QString mark = line.flagged ? (line.mark + QStringLiteral(" ?")).trimmed() : line.mark;
    if (!mark.isEmpty()) {
        // The race director's mark at the car line's end: a decision white
        // on red, a flagged lap black on amber.
        const int h = bh * 24 / 100;
        // The mark box is at most half the car line wide; otherwise it is the text width plus
        // three box heights.
        const int w = qMin(car.width() / 2, QFontMetrics(p.font()).horizontalAdvance(mark) + h * 3);
        const QRect box(car.right() - w, car.top() + (car.height() - h) / 2, w, h);
        // The colour follows the decided mark, so a decision that is also flagged stays red.
        p.fillRect(box, line.mark.isEmpty() ? palette::amber : palette::alertRed);
        p.setPen(line.mark.isEmpty() ? QColor(Qt::black) : QColor(Qt::white));
        drawFittedText(p, box.adjusted(3, 0, -3, 0), mark, h * 80 / 100, Qt::AlignHCenter);
        p.setPen(text);
        // The car name then ends 4 pixels left of the mark box.
        car.setRight(box.left() - 4);
    }
    drawFittedText(p, car, line.car, bh * 17 / 100, Qt::AlignLeft);

    const QRect laps = cellRect(QStringLiteral("laps"), band);
    drawFittedText(p, laps, line.laps, bh * 66 / 100, Qt::AlignHCenter);
    if (line.state == PlaceLine::State::Finished) {
        // A finished car gets a chequered square, a quarter of the band high, in the top right of
        // its laps cell.
        const int side = bh / 4;
        drawChequered(p, QRect(laps.right() - side - 2, laps.top() + 4, side, side));
    }

    if (out) {
        // The reason in place of the gap and the last lap.
        const QRect reason = cellRect(QStringLiteral("gap"), band).united(cellRect(QStringLiteral("last"), band));
        drawFittedText(p, reason.adjusted(4, 0, -4, 0), line.outReason, bh * 24 / 100, Qt::AlignHCenter);
    } else {
        drawFittedText(p, cellRect(QStringLiteral("gap"), band).adjusted(2, 0, -2, 0), line.gap, bh * 34 / 100,
                   Qt::AlignHCenter);
        QRect last = cellRect(QStringLiteral("last"), band).adjusted(2, 0, -2, 0);
        if (!line.lapClock.isEmpty()) {
            const int clockHeight = bh * 26 / 100;
            // The running lap clock sits on grey at the bottom of the last-lap cell, which then
            // keeps only the space above it.
            const QRect clockBox(last.left() + 6, last.bottom() - clockHeight - 4, last.width() - 12, clockHeight);
            p.fillRect(clockBox, QColor(0xE0, 0xE0, 0xE0));
            drawFittedText(p, clockBox, line.lapClock, clockHeight * 80 / 100, Qt::AlignHCenter, false);
            last.setBottom(clockBox.top());
        }
        drawFittedText(p, last, line.last, bh * 34 / 100, Qt::AlignHCenter);
    }

    // The best lap, on its record colour, and the lap it was driven in.
    const QRect best = cellRect(QStringLiteral("best"), band).adjusted(4, bh / 8, -4, -bh / 8);
    if (!line.best.isEmpty()) {
        // The time takes 70% of the best cell, and the lap number takes the rest, right of a
        // 2-pixel gap.
        const QRect timeBox(best.left(), best.top(), best.width() * 70 / 100, best.height());
        // The record colour is not shown for a car that is out.
        if (line.record != BoardRowView::RecordMark::None && !out) {
            p.fillRect(timeBox, line.record == BoardRowView::RecordMark::AllTime ? recordmark::allTimeBest
                                                                                 : recordmark::driverBest);
            p.setPen(Qt::white);
        }
        drawFittedText(p, timeBox, line.best, bh * 30 / 100, Qt::AlignHCenter);
        p.setPen(text);
        drawFittedText(p, QRect(timeBox.right() + 2, best.top(), best.width() - timeBox.width() - 2, best.height()),
                   line.bestLap, bh * 20 / 100, Qt::AlignHCenter, false);
    }

    // The fuel: a bar standing level/15 of the band high.
    if (line.fuel >= 0) {
        const QRect fuel = cellRect(QStringLiteral("fuel"), band).adjusted(4, bh / 10, -4, -bh / 10);
        p.fillRect(fuel, QColor(0x40, 0x40, 0x40));
        // A 60-pixel gauge at level 5 fills 60 × 5 / 15 = 20 pixels from its bottom. At level 3 or
        // lower the fill turns red.
        const int filled = fuel.height() * qBound(0, line.fuel, 15) / 15;
        p.fillRect(QRect(fuel.left(), fuel.bottom() - filled + 1, fuel.width(), filled),
                   line.fuel <= 3 ? QColor(0xD0, 0x20, 0x20) : QColor(0x00, 0xB0, 0x00));
    }
}
}
