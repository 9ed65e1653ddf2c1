#pragma once
#include <QString>
#include <QVector>
#include <optional>

namespace zvt {

// One thing the announcer wants to say.
struct Announcement {
    enum class Kind { Start, Leader, FastestLap, Record, LeaderLap, LapsToGo, Fuel, CarOut, CuLost, CuBack, Paused,
                      Resumed, Finish, Podium };
    Kind kind = Kind::Start;
    QString text;
    qint64 madeMs = 0;  // when it was made (the program's clock)
    int priority = 0;   // higher first
};

// What waits to be said, one utterance at a time: the highest priority
// first, then the oldest; one older than the limit when its turn comes is
// dropped (never the finish or the podium); a newer leader or fastest lap
// replaces a waiting one of the same kind.
class AnnouncementQueue {
public:
    static constexpr qint64 staleAfterMs = 3000;

    void add(const Announcement &a);
    // The next to say at nowMs, the stale ones dropped on the way; none
    // when nothing is left.
    std::optional<Announcement> next(qint64 nowMs);
    int waiting() const { return int(m_waiting.size()); }
    int dropped() const { return m_dropped; }
    // Taken back unsaid for a newer one, removed or cleared.
    int discarded() const { return m_discarded; }
    void clear() { m_discarded += int(m_waiting.size()); m_waiting.clear(); }
    // Takes back what waits of one kind (it is no longer worth saying).
    void removeKind(Announcement::Kind k);

    static bool neverStale(Announcement::Kind k);
    static bool replacesItsKind(Announcement::Kind k);

private:
    QVector<Announcement> m_waiting;
    int m_dropped = 0;
    int m_discarded = 0;
};
}
