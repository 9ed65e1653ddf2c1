/*
 * Builds the two sub-menus from constant Design tables. The constructor lays out three entries, an
 * optional lower row and the MENU button. fillCaptions turns the table's language numbers into
 * texts, and entryChosen maps a chosen position to the screen named by the table. The screen holds
 * only a reference to its Design, so the table must outlive it, which both static tables do.
 */
#include "menus/submenu.h"
#include "shell/controls.h"
#include "shell/language.h"

namespace zvt {

const SubMenu::Design SubMenu::techMenu = {
    "setupmenue", 5,
    {{33, 75, "cusetup"}, {34, 76, "soundsetup"}, {35, 77, "grafiksetup"}},
    {144, 145, "livesetup"},
    {410, 411, "clubsetup"}};

const SubMenu::Design SubMenu::raceSetupMenu = {
    "racesetup", 4,
    {{21, 72, "raceoptions1"}, {22, 73, "raceoptions2"}, {23, 74, "raceoptions3"}},
    {112, 113, "results"},
    {317, 318, "eventsetup"}};

SubMenu::SubMenu(const Design &design, QWidget *host)
    : MenuScreen(QString::fromLatin1(design.name), host), m_design(design)
{
    // Positions left to right carry the button indices 1, 2, 0.
    addEntry(1, QRect(184, 216, 185, 145), QRect(184, 328, 185, 33));
    addEntry(2, QRect(416, 216, 185, 145), QRect(416, 328, 185, 33));
    addEntry(0, QRect(648, 216, 185, 145), QRect(648, 328, 185, 33));
    // Across below them, where the main menu has its fourth entry.
    if (design.wide.caption != 0 && design.wideRight.caption != 0) {
        // The split row spans the same width as the three columns above it: 184 + 417 = 601 and
        // 616 + 217 = 833 = 648 + 185, with 15 left between the halves. The single row is 649
        // wide, from 184 to 833.
        addEntry(3, QRect(184, 376, 417, 113), QRect(184, 456, 417, 33));
        addEntry(4, QRect(616, 376, 217, 113), QRect(616, 456, 217, 33));
    } else if (design.wide.caption != 0) {
        addEntry(3, QRect(184, 376, 649, 113), QRect(184, 456, 649, 33));
    }
    m_back = addButton(QRect(864, 688, 129, 49));
    m_back->setObjectName(QStringLiteral("command10"));
    connect(m_back, &GradientButton::clicked, this, [this] { go(QStringLiteral("menue")); });
}

void SubMenu::fillCaptions()
{
    MenuScreen::fillCaptions();
    QStringList captions, descriptions;
    for (const Item &item : m_design.items) {
        captions << langtext(item.caption);
        descriptions << langtext(item.description);
    }
    // The lower row's captions follow the three items only when they are set, so for a split row
    // the texts come left half first, then right half.
    for (const Item &item : {m_design.wide, m_design.wideRight})
        if (item.caption != 0) {
            captions << langtext(item.caption);
            descriptions << langtext(item.description);
        }
    setTexts(langtext(m_design.title), captions, descriptions);
    m_back->setCaption(menuCaption(langtext(11, QStringLiteral("MENU"))));
}

void SubMenu::entryChosen(int position)
{
    if (position == 3 && m_design.wide.target) {
        go(QString::fromLatin1(m_design.wide.target));
        return;
    }
    if (position == 4 && m_design.wideRight.target) {
        go(QString::fromLatin1(m_design.wideRight.target));
        return;
    }
    if (position < 0 || position > 2)
        return;
    // Positions outside 0 to 2 have returned above, so the index stays inside items; a lower entry
    // without a target opens nothing.
    go(QString::fromLatin1(m_design.items[position].target));
}

bool SubMenu::escape()
{
    go(QStringLiteral("menue"));
    return true;
}
}
