/*
 * Steps through the picture list. start picks a random first entry and advance takes the entry
 * after the current one; both hand over to tryFrom. tryFrom tries each entry once, wrapping, and
 * sets the stopped flag after a full round with nothing loaded.
 */
#include "shell/backgroundrotation.h"

namespace zvt {

bool BackgroundRotation::tryFrom(int first, const Loader &load)
{
    const int n = m_list.size();
    for (int tries = 0; tries < n; ++tries) {
        const int i = (first + tries) % n;
        if (load(m_list.at(i))) {
            m_index = i;
            return true;
        }
    }
    m_stopped = true; // a full round without a picture
    return false;
}

bool BackgroundRotation::start(double random01, const Loader &load)
{
    m_stopped = false;
    const int n = m_list.size();
    if (n == 0) {
        m_index = 0;
        m_stopped = true;
        return false;
    }
    // With 4 pictures and 0.6, first is 2; qBound keeps a random number of 1.0 or more at the last
    // entry.
    int first = static_cast<int>(random01 * n);
    first = qBound(0, first, n - 1);
    m_index = first;
    return tryFrom(first, load);
}

bool BackgroundRotation::advance(const Loader &load)
{
    const int n = m_list.size();
    if (n == 0 || m_stopped) {
        m_stopped = true;
        return false;
    }
    int next = m_index + 1;
    if (next > n - 1)
        next = 0;
    return tryFrom(next, load);
}
}
