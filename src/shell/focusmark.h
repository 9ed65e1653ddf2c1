#pragma once
#include "shell/palette.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace zvt {

// The mark of the control that has the keyboard focus, the same on every
// screen: a frame drawn over the control's edge, a yellow band between two
// black lines. Whatever lies beside it, one of the two colours stands out at
// 4.5 : 1 or more (yellow against dark ground, black against light), so the
// mark shows on a black button, a dark red choice, a white check box and a
// yellow chosen value alike. It lies over the control as a sibling, above
// whatever covers the control, and lets every click through.
class FocusMark : public QWidget {
    Q_OBJECT
public:
    static QColor bandColor() { return palette::yellow; }
    static QColor edgeColor() { return Qt::black; }
    // Widths in pixels: black edge outside, yellow band, black edge inside;
    // smaller on small controls so the caption stays readable.
    static int outerWidth(const QSize &control);
    static int bandWidth(const QSize &control);
    // The inner black line as wide as the outer one: on a yellow chosen
    // value the mark shows as two black lines.
    static int innerWidth(const QSize &control);

    explicit FocusMark(QWidget *parent);
    // Lies over the control (or hides when null).
    void follow(QWidget *control);
    QWidget *target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPointer<QWidget> m_target;
};
}
