#pragma once
#include "drivers/driverrecord.h"
#include "shell/screen.h"

#include <QTimer>
#include <QVector>

namespace zvt {
class GradientButton;
class HoverLabel;
class Picture;

// The driver menu `drivermenue`: one driver group at a time (six slots with
// flag, name, car and controller label), turned with the arrows at the ends
// of the group's bar, PageUp/PageDown, or Left/Right on an arrow; add into
// the shown group, edit (through the driver entry screen), delete with a
// sliding row, and exchanging two drivers in switch mode (across groups
// too). It opens on group 1. Closing it writes the driver list file.
//
// Rows are the six places on the screen (0-5); slots are the driver list's
// (0-23): row n shows slot firstSlot() + n.
class DriverMenu : public Screen {
    Q_OBJECT
public:
    bool escape() override { leaveMenu(); return true; }
    explicit DriverMenu(QWidget *host);

    static constexpr int rows = driverGroupSize;
    static constexpr int groups = driverSlotCount / driverGroupSize;

    GradientButton *roLabel4() const { return m_title; }
    GradientButton *roLabel3() const { return m_add; }
    GradientButton *roLabel2() const { return m_groupBar; }
    GradientButton *previousGroupButton() const { return m_previous; }
    GradientButton *nextGroupButton() const { return m_next; }
    GradientButton *roLabel1(int row) const { return m_slots.value(row); }
    HoverLabel *sevLabel2(int row) const { return m_names.value(row); }
    HoverLabel *sevLabel1(int row) const { return m_numbers.value(row); }
    Picture *Image1(int row) const { return m_flags.value(row); }
    GradientButton *command1() const { return m_menu; }
    GradientButton *command2() const { return m_switch; }

    int switchon() const { return m_switchon; }
    int schalter1() const { return m_schalter1; }
    bool sliding() const { return m_slideSlot >= 0; }

    // The group shown, 0-3 (the title reads one more), and its first slot.
    int group() const { return m_group; }
    int firstSlot() const { return m_group * driverGroupSize; }
    // The row that shows the slot; -1 when its group is not shown.
    int rowOf(int slot) const;
    // Shows another group; refused (false) while an entry is open, a row
    // slides or the menu closes. Picks of switch mode are kept.
    bool showGroup(int group);
    // The next (+1) or previous (-1) group, round from 4 to 1 and back.
    bool turnGroup(int step);

    void showdrivers();
    // The placeholder that marks a slot as taken while its entry is open.
    static QString inUseMark();
    // Takes the placeholder off the slot's row again (its entry cancelled).
    void releaseSlot(int slot);
    // A click on a slot of the shown group (its row's button, name, flag,
    // or number box).
    void editdriver(int slot);
    // Opens the entry on the group's first free slot (the group is shown
    // first); nothing when the group is full.
    void adddriver(int group);
    void deletedriver(int slot);
    void toggleSwitch();
    // One step of the delete slide (what the slide timer runs).
    void slideStep();

    // Slot n's name text without its blanks (the free-slot test).
    static QString withoutBlanks(const QString &text);

protected:
    bool mayComeToFront() const override;
    void fillCaptions() override;
    void afterFadeIn() override;
    // PageUp/PageDown anywhere, Left/Right on an arrow: the group turns.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showSlot(int slot);
    void clearRow(int row);
    void copyRow(int from, int to);
    void setSlotColours(int row, bool hover);
    void markPicks();
    void switchSelect(int slot);
    void entryClosed(int slot);
    void finishDelete();
    void leaveMenu();
    bool busy() const { return m_schalter1 != 0 || sliding() || isClosing(); }

    GradientButton *m_title;
    GradientButton *m_add;
    GradientButton *m_groupBar;
    GradientButton *m_previous;
    GradientButton *m_next;
    GradientButton *m_switch;
    GradientButton *m_menu;
    QVector<GradientButton *> m_slots;
    QVector<HoverLabel *> m_names;
    QVector<HoverLabel *> m_numbers;
    QVector<Picture *> m_flags;
    int m_group = 0;
    int m_switchon = 0;
    int m_schalter1 = 0;
    QVector<int> m_picked; // slots picked in switch mode

    QTimer m_slideTimer;
    int m_slideSlot = -1;
    int m_slideOffset = 0; // design twips moved so far
};
}
