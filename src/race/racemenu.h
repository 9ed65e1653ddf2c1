#pragma once
#include <QString>
#include <array>

namespace zvt {

// Which race menu entries are offered (1 TRAINING, 3 SINGLE, 4 SERIAL,
// 5 PAUSE, 6 CONTINUE, 8 ABORT, 10 RACE MENU), switched by command texts
// such as "!06!08,AN": the entries named, then after the comma "AUS" hides
// them and any other word shows them.
class RaceMenu {
public:
    RaceMenu(); // every entry offered, as designed

    static bool hasEntry(int n);
    bool visible(int n) const;
    // `showmenuitems`. A text without a comma, or entries the menu does not
    // have, change nothing. True when some entry changed.
    bool apply(const QString &command);
    // The entry a function key F1..F10 runs while it is offered; 0 for none.
    int entryForKey(int functionKey) const;

private:
    std::array<bool, 11> m_visible{};
};
}
