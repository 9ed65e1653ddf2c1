/*
 * Keeps which race menu entries are offered. The constructor shows each entry that exists, apply
 * switches the entries a command text names, and visible and entryForKey answer true or non-zero
 * only for an entry that exists and is shown.
 */
#include "race/racemenu.h"

namespace zvt {

RaceMenu::RaceMenu()
{
    for (int n = 1; n <= 10; ++n)
        m_visible[size_t(n)] = hasEntry(n);
}

bool RaceMenu::hasEntry(int n)
{
    return n == 1 || n == 3 || n == 4 || n == 5 || n == 6 || n == 8 || n == 10;
}

bool RaceMenu::visible(int n) const
{
    return hasEntry(n) && m_visible[size_t(n)];
}

bool RaceMenu::apply(const QString &command)
{
    const int comma = command.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    const QString selector = command.left(comma);
    const bool show = command.mid(comma + 1) != QLatin1String("AUS");
    bool changed = false;
    for (int n = 1; n <= 10; ++n) {
        if (!hasEntry(n))
            continue;
        // Names are two digits with a leading zero ("!06"), so entry 1 is "!01" and never matches
        // inside "!10".
        const QString name = QStringLiteral("!%1").arg(n, 2, 10, QLatin1Char('0'));
        if (selector.contains(name) && m_visible[size_t(n)] != show) {
            m_visible[size_t(n)] = show;
            changed = true;
        }
    }
    return changed;
}

int RaceMenu::entryForKey(int functionKey) const
{
    return visible(functionKey) ? functionKey : 0;
}
}
