#pragma once
#include "shell/palette.h"
#include <QColor>
#include <QObject>
#include <QVector>
#include <functional>

namespace zvt {
class GradientButton;
class HoverLabel;
class TextField;

// One row of an option screen: a caption bar, a transparent frame over it
// that catches the pointer, a value field (shown for numbers, hidden for
// rows with choices) and the choice labels. The row's setting is written at
// every change; saving is the screen's business when it closes.
class OptionRow : public QObject {
    Q_OBJECT
public:
    OptionRow(int settingIndex, GradientButton *bar, HoverLabel *frame, TextField *value,
              QVector<HoverLabel *> choices = {}, QObject *parent = nullptr);

    // Frame onto the bar, value from the setting, choices coloured.
    void open();
    void enter();
    void leave();
    void clickChoice(int index);

    int settingIndex() const { return m_setting; }
    // The one look of a choice on every setup screen, seen from 2 m away:
    // the chosen value filled yellow with black text (15 : 1), the others
    // dark red with white text (11 : 1), so the two never look alike.
    static QColor chosenColor() { return palette::yellow; }
    static QColor chosenTextColor() { return Qt::black; }
    static QColor unchosenColor() { return palette::darkRed; }
    static QColor unchosenTextColor() { return Qt::white; }
    // Paints a choice label chosen or not; screens with choices of their own
    // (toggles, a row of minutes) use it too.
    static void showChoice(HoverLabel *label, bool chosen);

    // Extra pointer area that also counts as entering the row.
    void addPointerArea(HoverLabel *area);
    // The end cap after the value field: a pointer area of the row that
    // turns black while the row is entered and dark red when it is left.
    void setEndCap(HoverLabel *cap);
    // Leaving paints the bar's end, the value field and the end cap in this
    // colour, whether or not a colour was remembered on entering.
    void setLeaveColour(const QColor &c) { m_leaveColour = c; }
    // Which choice the setting's text marks on opening; by default its
    // whole number (no choice for a text that is not one).
    std::function<int(const QString &)> chosenFor;

private:
    void colourChoices(int chosen);
    int m_setting;
    GradientButton *m_bar;
    HoverLabel *m_frame;
    TextField *m_value;
    QVector<HoverLabel *> m_choices;
    HoverLabel *m_endCap = nullptr;
    QColor m_leaveColour;
};
}
