#pragma once
#include "shell/screen.h"

#include <QTimer>
#include <QVector>

namespace zvt {
class GradientButton;
class HoverLabel;
class Picture;

// The driver menu `drivermenue`: the six slots of driver group 1 with flag,
// name, car and controller label; add, edit (through the driver entry
// screen), delete with a sliding row, and exchanging two drivers in switch
// mode. Closing it writes the driver list file.
class DriverMenu : public Screen {
    Q_OBJECT
public:
    bool escape() override { leaveMenu(); return true; }
    explicit DriverMenu(QWidget *host);

    static constexpr int rows = 6;

    GradientButton *roLabel4() const { return m_title; }
    GradientButton *roLabel3() const { return m_add; }
    GradientButton *roLabel2() const { return m_group; }
    GradientButton *roLabel1(int n) const { return m_slots.value(n); }
    HoverLabel *sevLabel2(int n) const { return m_names.value(n); }
    HoverLabel *sevLabel1(int n) const { return m_numbers.value(n); }
    Picture *Image1(int n) const { return m_flags.value(n); }
    GradientButton *command1() const { return m_menu; }
    GradientButton *command2() const { return m_switch; }

    int switchon() const { return m_switchon; }
    int schalter1() const { return m_schalter1; }
    bool sliding() const { return m_slideSlot >= 0; }

    void showdrivers();
    // The placeholder that marks a slot as taken while its entry is open.
    static QString inUseMark();
    // A click on slot n (its button, name, flag, or number box).
    void editdriver(int slot);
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

private:
    void showSlot(int slot);
    void clearSlot(int slot);
    void copySlot(int from, int to);
    void setSlotColours(int slot, bool hover);
    void switchSelect(int slot);
    void entryClosed(int slot);
    void finishDelete();
    void leaveMenu();
    bool busy() const { return m_schalter1 != 0 || sliding() || isClosing(); }

    GradientButton *m_title;
    GradientButton *m_add;
    GradientButton *m_group;
    GradientButton *m_switch;
    GradientButton *m_menu;
    QVector<GradientButton *> m_slots;
    QVector<HoverLabel *> m_names;
    QVector<HoverLabel *> m_numbers;
    QVector<Picture *> m_flags;
    int m_switchon = 0;
    int m_schalter1 = 0;

    QTimer m_slideTimer;
    int m_slideSlot = -1;
    int m_slideOffset = 0; // design twips moved so far
};
}
