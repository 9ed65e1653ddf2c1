#include "speech/announcementqueue.h"

#include <algorithm>

namespace zvt {

bool AnnouncementQueue::neverStale(Announcement::Kind k)
{
    return k == Announcement::Kind::Finish || k == Announcement::Kind::Podium;
}

bool AnnouncementQueue::replacesItsKind(Announcement::Kind k)
{
    return k == Announcement::Kind::Leader || k == Announcement::Kind::FastestLap;
}

void AnnouncementQueue::add(const Announcement &a)
{
    if (replacesItsKind(a.kind)) {
        const auto old = std::find_if(m_waiting.begin(), m_waiting.end(),
                                      [&a](const Announcement &w) { return w.kind == a.kind; });
        if (old != m_waiting.end()) {
            *old = a; // what was waiting is no longer true
            ++m_discarded;
            return;
        }
    }
    m_waiting.append(a);
}

void AnnouncementQueue::removeKind(Announcement::Kind k)
{
    const auto gone = std::remove_if(m_waiting.begin(), m_waiting.end(), [k](const Announcement &a) { return a.kind == k; });
    m_discarded += int(m_waiting.end() - gone);
    m_waiting.erase(gone, m_waiting.end());
}

std::optional<Announcement> AnnouncementQueue::next(qint64 nowMs)
{
    for (;;) {
        if (m_waiting.isEmpty())
            return std::nullopt;
        // Highest priority, then the oldest (the earlier in the list on a tie).
        auto best = std::max_element(m_waiting.begin(), m_waiting.end(), [](const Announcement &x, const Announcement &y) {
            return x.priority != y.priority ? x.priority < y.priority : x.madeMs > y.madeMs;
        });
        const Announcement a = *best;
        m_waiting.erase(best);
        if (!neverStale(a.kind) && nowMs - a.madeMs > staleAfterMs) {
            ++m_dropped;
            continue;
        }
        return a;
    }
}
}
