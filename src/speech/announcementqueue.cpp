/*
 * Keeps what waits in a list. add collapses each group to its newest entry. next first drops stale
 * entries, then picks the best of those allowed during the quiet gap, and spoken sets when that
 * gap ends. The static functions classify each kind for these three steps.
 */
#include "speech/announcementqueue.h"

#include <algorithm>

namespace zvt {
using Kind = Announcement::Kind;

// Kinds not listed, such as Start, Fuel, CarOut, Finish, Podium and Decision, give 0 and are never
// replaced.
int AnnouncementQueue::groupOf(Kind k)
{
    switch (k) {
    case Kind::Leader:
    case Kind::Positions: return 1;
    case Kind::FastestLap:
    case Kind::Record: return 2;
    case Kind::LapsToGo:
    case Kind::LeaderLap: return 3;
    case Kind::CuLost:
    case Kind::CuBack: return 4;
    case Kind::Paused:
    case Kind::Resumed: return 5;
    default: return 0;
    }
}

qint64 AnnouncementQueue::freshForMs(Kind k)
{
    switch (k) {
    case Kind::Finish:
    case Kind::Podium: return -1;
    // News of the moment: wrong or idle soon after.
    case Kind::Start:
    case Kind::LapsToGo:
    case Kind::Positions: return staleAfterMs;
    // True until a newer one replaces it.
    default: return keptForMs;
    }
}

bool AnnouncementQueue::skipsTheGap(Kind k)
{
    switch (k) {
    case Kind::CuLost:
    case Kind::CuBack:
    case Kind::Paused:
    case Kind::Resumed:
    case Kind::LeaderLap: // the lap is short: late is wrong
    case Kind::Finish:
    case Kind::Podium: return true;
    default: return false;
    }
}

void AnnouncementQueue::add(const Announcement &a)
{
    // The newcomer takes the old entry's place in the list, bringing its own time and priority.
    // Because a match is always overwritten, at most one entry per group waits.
    if (const int group = groupOf(a.kind)) {
        const auto old = std::find_if(m_waiting.begin(), m_waiting.end(),
                                      [group](const Announcement &w) { return groupOf(w.kind) == group; });
        if (old != m_waiting.end()) {
            *old = a; // what was waiting is no longer the news
            ++m_discarded;
            return;
        }
    }
    m_waiting.append(a);
}

void AnnouncementQueue::removeKind(Kind k)
{
    const auto gone = std::remove_if(m_waiting.begin(), m_waiting.end(), [k](const Announcement &a) { return a.kind == k; });
    // The count is the number of entries that remove_if moved past gone.
    m_discarded += int(m_waiting.end() - gone);
    m_waiting.erase(gone, m_waiting.end());
}

qint64 AnnouncementQueue::nextTurnMs() const
{
    const bool waitsForTheGap = std::any_of(m_waiting.begin(), m_waiting.end(),
                                            [](const Announcement &a) { return !skipsTheGap(a.kind); });
    // When every waiting entry skips the gap, next() can give one at once, so there is no turn to
    // wait for.
    return waitsForTheGap ? m_quietUntil : -1;
}

std::optional<Announcement> AnnouncementQueue::next(qint64 nowMs)
{
    // The stale ones go first, whether their turn came or not.
    const auto stale = std::remove_if(m_waiting.begin(), m_waiting.end(), [nowMs](const Announcement &a) {
        const qint64 fresh = freshForMs(a.kind);
        // A Positions announcement made at 10000 is still fresh at 13000 and stale at 13001,
        // because 3001 > 3000.
        return fresh >= 0 && nowMs - a.madeMs > fresh;
    });
    m_dropped += int(m_waiting.end() - stale);
    m_waiting.erase(stale, m_waiting.end());

    const bool quiet = nowMs < m_quietUntil;
    auto best = m_waiting.end();
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        // During the gap, only kinds that skip it are candidates. The others stay waiting for a
        // later call.
        if (quiet && !skipsTheGap(it->kind))
            continue;
        // Highest priority, then the oldest (the earlier in the list on a tie).
        if (best == m_waiting.end() || it->priority > best->priority
            || (it->priority == best->priority && it->madeMs < best->madeMs))
            best = it;
    }
    if (best == m_waiting.end())
        return std::nullopt;
    // The entry is copied before erase, which invalidates the iterator.
    const Announcement a = *best;
    m_waiting.erase(best);
    return a;
}
}
