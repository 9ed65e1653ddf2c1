#pragma once
#include "shell/palette.h"
#include "shell/screen.h"

#include <QColor>
#include <QVector>

namespace zvt {
class GradientButton;
class HoverLabel;
class OptionBar;
class OptionRow;
class TextField;

// Common ground of the configuration screens: a title bar, a back button
// that leads to the screen's menu, option rows bound to settings, and
// showing themselves in front again when another part of the program takes
// the input focus while they are open.
class ConfigScreen : public Screen {
    Q_OBJECT
public:
    bool escape() override { leaveScreen(); return true; }
    ConfigScreen(const QString &name, const QString &backTarget, QWidget *host);

    QString backTarget() const { return m_backTarget; }
    // What the back button does: the screen's own steps, then fade out,
    // close and show the menu. A second press while leaving does nothing.
    void leaveScreen();

    // Row colours of the design.
    static QColor darkRed() { return palette::darkRed; }
    static QColor red() { return QColor(255, 0, 0); }

protected:
    bool mayComeToFront() const override;
    // The screen's captions; the rows are opened afterwards.
    virtual void fillTexts() = 0;
    // Steps before the fade-out when leaving (saving the settings...).
    virtual void beforeLeaving() {}
    void fillCaptions() override;

    GradientButton *makeTitle(int left, int top);
    GradientButton *makeBackButton(int left, int top);
    // A grey button of the back button's size and look.
    GradientButton *makeButton(const QString &name, int left, int top);
    // A label in the look of a choice: bold white text, centred, on the
    // colour of a choice not chosen.
    HoverLabel *makeChoiceLabel(const QString &name, int left, int top, int width, int height);
    // Word-wrapped white text on black (an address, a state, a reason).
    HoverLabel *makeNoteLabel(const QString &name, int left, int top, int width, int height, double points,
                              Qt::Alignment alignment, int margin);

    // A row with a visible value field and an end cap after it, all
    // 855 twips high; the bar runs from left to valueLeft.
    OptionRow *addValueRow(int row, int setting, int left, int top, int barWidth,
                           int valueLeft, int endCapLeft, Qt::Alignment captionSide);
    // A row of 8655 x 860 twips holding a hidden value field and two
    // choices at its right end; firstChoice numbers the choice labels.
    OptionRow *addChoiceRow(int row, int setting, int left, int top, int firstChoice);

    OptionBar *bar(int row) const;
    TextField *valueField(int row) const;
    HoverLabel *choice(int index) const;

    // Writes setup.dat; a failure is reported to the user, not swallowed.
    static void saveSettingsOrReport();

private:
    QString m_backTarget;
    QVector<OptionRow *> m_rows;
    bool m_leaving = false;
};

// Captions of button-like labels show "&" as a character, not a mnemonic.
QString buttonText(const QString &text);
}
