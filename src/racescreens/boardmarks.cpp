/*
 * Turns the race's stand state into the board's stand mark, and draws the best-lap record legend.
 * BoardStand picks the word and the hold reason in the user's language. StandMark::showStand
 * copies them into the widget, shows or hides it, and repaints only on a change. Its paintEvent
 * draws a rounded frame holding the word alone, or the word above a smaller reason. RecordLegend
 * paints the two record colours side by side with their texts. Both widgets start hidden and let
 * mouse events pass through.
 */
#include "racescreens/boardmarks.h"
#include "shell/palette.h"
#include "racescreens/fittedtext.h"
#include "shell/language.h"

#include <QPainter>

namespace zvt {
QString BoardStand::word() const
{
    if (held)
        return langtext(231, QStringLiteral("HELD"));
    return paused ? langtext(230, QStringLiteral("PAUSED")) : QString();
}

QString BoardStand::reason() const
{
    if (!held)
        return QString();
    // A Hold value not listed here falls out of the switch and gets an empty reason.
    switch (why) {
    case RaceEvents::Hold::CuOut: return langtext(232, QStringLiteral("THE CU DOES NOT ANSWER"));
    case RaceEvents::Hold::LinkLost: return langtext(233, QStringLiteral("CONNECTION TO THE CU LOST"));
    case RaceEvents::Hold::CuStopped: return langtext(234, QStringLiteral("CU START LIGHT"));
    }
    return QString();
}

StandMark::StandMark(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("standmark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void StandMark::showStand(const BoardStand &stand)
{
    const QString word = stand.word();
    const QString reason = stand.reason();
    // The repaint is skipped when the texts, the colour choice and the visibility already match.
    if (word == m_word && reason == m_reason && stand.held == m_held && isVisibleTo(parentWidget()) == stand.standing())
        return;
    m_word = word;
    m_reason = reason;
    m_held = stand.held;
    setVisible(stand.standing());
    // The mark is raised above its sibling widgets each time it appears, so none of them covers
    // it.
    if (stand.standing())
        raise();
    update();
}

QColor StandMark::background() const
{
    return m_held ? palette::amber : palette::alertRed;
}

QColor StandMark::foreground() const
{
    return m_held ? QColor(Qt::black) : QColor(Qt::white);
}

void StandMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A height of 300 gives a 10-pixel frame. The pen is inset by half its width so the stroke
    // stays inside the widget, the corners are rounded by 30, and the text keeps 40 pixels from
    // each side.
    const int frame = qMax(2, height() / 30);
    p.setPen(QPen(foreground(), frame));
    p.setBrush(background());
    p.drawRoundedRect(QRectF(rect()).adjusted(frame / 2.0, frame / 2.0, -frame / 2.0, -frame / 2.0), frame * 3,
                      frame * 3);
    p.setPen(foreground());
    const QRect inner = rect().adjusted(frame * 4, frame, -frame * 4, -frame);
    if (m_reason.isEmpty()) {
        drawFittedText(p, inner, m_word, height() * 11 / 20, Qt::AlignHCenter);
        return;
    }
    // The word takes the top 62% of the inner box, and the reason takes the rest at a smaller
    // size.
    const int wordHeight = inner.height() * 62 / 100;
    drawFittedText(p, QRect(inner.left(), inner.top(), inner.width(), wordHeight), m_word, height() * 9 / 20,
                   Qt::AlignHCenter);
    drawFittedText(p, QRect(inner.left(), inner.top() + wordHeight, inner.width(), inner.height() - wordHeight),
                   m_reason, height() * 9 / 50, Qt::AlignHCenter);
}

RecordLegend::RecordLegend(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("recordlegend"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

QString RecordLegend::driverBestText()
{
    return langtext(237, QStringLiteral("PERSONAL BEST"));
}

QString RecordLegend::allTimeBestText()
{
    return langtext(238, QStringLiteral("TRACK RECORD"));
}

void RecordLegend::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(qMax(6, height() * 3 / 4));
    p.setFont(f);
    const QFontMetrics fm(f);
    const int swatch = height() * 3 / 4;
    const int gap = swatch / 2;
    int x = 0;
    for (const auto &[colour, text] : {std::pair{recordmark::driverBest, driverBestText()},
                                      std::pair{recordmark::allTimeBest, allTimeBestText()}}) {
        // Each entry is a swatch twice as wide as it is high, one gap, the text, then three gaps
        // before the next entry. A height of 24 gives an 18-pixel swatch and a 9-pixel gap.
        p.fillRect(QRect(x, (height() - swatch) / 2, swatch * 2, swatch), colour);
        x += swatch * 2 + gap;
        p.setPen(Qt::white);
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += fm.horizontalAdvance(text) + gap * 3;
    }
}
}
