#pragma once
#include "shell/screen.h"

#include <QMap>
#include <array>

namespace zvt {
class RaceController;
class QrCodeView;
class GradientButton;
class HoverLabel;
class ShapeControl;
class TextField;

// The race setup panel `RBS_STATUS` over the race board: race modes
// (TRAINING, SINGLE RACE, SERIAL RACE) and MAIN MENU on the left; knock-out,
// start light and the two end modes; the race time and the maximum laps
// with their step buttons. Every change goes straight into the settings;
// every menu entry saves them. A race mode hands the race to `racing`.
class RaceSetupPanel : public Screen {
    Q_OBJECT
public:
    // Esc is MAIN MENU.
    bool escape() override { chooseEntry(0); return true; }
    // A view over this race control (it outlives the screen).
    RaceSetupPanel(RaceController &race, QWidget *parent = nullptr);
    ~RaceSetupPanel() override;

    // Menu entries: 1 TRAINING, 3 SINGLE RACE, 4 SERIAL RACE, 0 MAIN MENU.
    GradientButton *menuEntry(int n) const { return m_entries.value(n); }
    // Caption labels 0 KNOCK OUT RACE, 1 RACE TIME, 2 MAXIMUM LAPS,
    // 3 START LIGHT, 4 ALLE FAHREN ZU ENDE, 5 WENN SIEGER IM ZIEL.
    HoverLabel *caption(int n) const { return m_captions.at(size_t(n)); }
    // While live timing is on: the page's address and its QR code.
    HoverLabel *liveAddress() const { return m_liveAddress; }
    QrCodeView *liveQr() const { return m_liveQr; }
    // Check boxes 0 knock-out, 1 end mode 1, 2 end mode 2, 3 start light.
    HoverLabel *kreuzchen(int n) const { return m_boxes.at(size_t(n)); }
    TextField *timeBox() const { return m_time; }
    TextField *lapsBox() const { return m_laps; }
    GradientButton *plusminus(int n) const { return m_steps.at(size_t(n)); }
    // A box that cannot start a race is marked until it is corrected.
    bool isMarkedBad(const TextField *box) const;

    // The menu entry n was chosen (what a click on it does).
    void chooseEntry(int n);
    // Caption label or check box n was clicked.
    void optionClick(int n);

    static QColor captionColor() { return QColor(0xE1, 0xE1, 0xE1); }
    static QColor badBoxColor() { return QColor(0xFF, 0x00, 0x00); }

protected:
    void fillCaptions() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The keys go down the race modes, then the options and boxes (each box
    // followed by its step buttons), MAIN MENU last.
    QList<QWidget *> keyboardOrder() const override;
    // Tab and Shift+Tab also reach the step buttons of a box the focus is
    // not on yet: they move to that box first.
    bool focusNextPrevChild(bool next) override;

private:
    RaceController &m_race;
    void showLiveTiming();
    GradientButton *makeTitle(const QString &name, int left, int top, int width);
    void addEntry(int n, int top);
    void addOption(int captionNumber, int boxNumber, int top);
    void makeCaption(int n, int left, int top, int width);
    TextField *addBox(const QString &name, int captionNumber, int top);
    void showMarks();
    void boxChanged();
    void boxFocused(TextField *box);
    TextField *servedBox() const;
    void stepClicked(int button);
    void markBad(TextField *box, bool bad);
    void leave();

    GradientButton *m_titleMode;
    GradientButton *m_titleOptions;
    GradientButton *m_titleSetup;
    QMap<int, GradientButton *> m_entries;
    QMap<int, ShapeControl *> m_bars;
    std::array<HoverLabel *, 6> m_captions{};
    std::array<HoverLabel *, 4> m_boxes{};
    std::array<GradientButton *, 2> m_steps{};
    TextField *m_time = nullptr;
    TextField *m_laps = nullptr;
    QMap<const TextField *, bool> m_bad;
    bool m_leaving = false;
    HoverLabel *m_liveAddress = nullptr;
    QrCodeView *m_liveQr = nullptr;
};
}
