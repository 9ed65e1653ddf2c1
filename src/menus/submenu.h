#pragma once
#include "menus/menuscreen.h"

namespace zvt {
// The two sub-menus, TECH MENU "setupmenue" and RACE SETUP "racesetup":
// three entries (RACE SETUP a fourth across, RESULTS) and MENU back to the
// main menu.
class SubMenu : public MenuScreen {
    Q_OBJECT
public:
    bool escape() override;
    struct Item {
        int caption;          // language text of the entry
        int description;      // language text of its description
        const char *target;   // screen it opens
    };
    struct Design {
        const char *name;
        int title;            // language text of the title
        Item items[3];        // by position: left, middle, right
        Item wide;            // below them across the menu; caption 0: none
        Item wideRight = {0, 0, nullptr}; // set: the row below is split, this on its right half
    };
    static const Design techMenu;
    static const Design raceSetupMenu;

    SubMenu(const Design &design, QWidget *host);
    GradientButton *command10() const { return m_back; }

protected:
    void fillCaptions() override;
    void entryChosen(int position) override;

private:
    const Design &m_design;
    GradientButton *m_back;
};
}
