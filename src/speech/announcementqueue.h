#pragma once
#include <QString>
#include <QVector>
#include <optional>

namespace zvt {

// One thing the announcer wants to say.
struct Announcement {
    enum class Kind { Start, Leader, Positions, FastestLap, Record, LeaderLap, LapsToGo, Fuel, CarOut, CuLost, CuBack,
                      Paused, Resumed, Finish, Podium, Decision };
    Kind kind = Kind::Start;
    QString text;
    qint64 madeMs = 0;  // when it was made (the program's clock)
    int priority = 0;   // higher first
};

// What waits to be said, one utterance at a time, within a budget: the
// highest priority first, then the oldest. After each announcement the
// voice is quiet for a while before the next one that can wait, so a busy
// moment gets one call every few seconds, not a stream. Within a group
// (the leader and the positions; the fastest lap and the records; the laps
// to go and the last lap; the link lost and back; paused and resumed) the
// newest replaces a waiting older one: that one is no longer the news.
// What waited too long when its turn comes is dropped: the news of the
// moment (the start, the laps to go, the positions) after 3 s, the rest
// (true until a newer one replaces it) after 15 s, the finish and the
// podium never.
class AnnouncementQueue {
public:
    static constexpr qint64 staleAfterMs = 3000;
    static constexpr qint64 keptForMs = 15000; // three in a row with the gaps between
    static constexpr qint64 quietGapMs = 2000;

    void add(const Announcement &a);
    // The next to say at nowMs, the stale ones dropped on the way; none
    // when nothing is left or what is left waits for the quiet gap.
    std::optional<Announcement> next(qint64 nowMs);
    // The one handed out last is over (said or cut) at endMs: the quiet gap
    // runs from there.
    void spoken(qint64 endMs) { m_quietUntil = endMs + quietGapMs; }
    // When next() may give one that waits for the gap; -1 when none does.
    qint64 nextTurnMs() const;

    int waiting() const { return int(m_waiting.size()); }
    int dropped() const { return m_dropped; }
    // Taken back unsaid for a newer one, removed or cleared.
    int discarded() const { return m_discarded; }
    void clear() { m_discarded += int(m_waiting.size()); m_waiting.clear(); }
    // Takes back what waits of one kind (it is no longer worth saying).
    void removeKind(Announcement::Kind k);

    // The group whose newest replaces a waiting older one; 0 for none.
    static int groupOf(Announcement::Kind k);
    // How long it may wait for its turn; -1: for ever.
    static qint64 freshForMs(Announcement::Kind k);
    // Said without the quiet gap: the link, a pause, the last lap, the end.
    static bool skipsTheGap(Announcement::Kind k);

private:
    QVector<Announcement> m_waiting;
    qint64 m_quietUntil = 0;
    int m_dropped = 0;
    int m_discarded = 0;
};
}
