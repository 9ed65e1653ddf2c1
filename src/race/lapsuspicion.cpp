/*
 * Keeps, for each of six board rows, a ring of recent judged lap times and their median, and flags
 * laps far from that median, plus cars that stop crossing while the track is live. crossed and lap
 * both record a crossing through crossing and trackLive, which keeps m_lastCrossMs as the newest
 * crossing of any car; check compares each car against it. A lap that is flagged or not judged
 * never enters the ring, so a suspect lap cannot shift the median it is judged by. reset clears
 * all rows for a new race.
 */
#include "race/lapsuspicion.h"

namespace zvt {

void LapSuspicionWatch::reset()
{
    m_cars.fill(Car{});
    m_anyCrossing = false;
    m_lastCrossMs = 0;
}

// Rows are 1-based; nullptr outside 1..kRows lets callers ignore bad rows.
LapSuspicionWatch::Car *LapSuspicionWatch::car(int row)
{
    if (row < 1 || row > kRows)
        return nullptr;
    return &m_cars[size_t(row - 1)];
}

const LapSuspicionWatch::Car *LapSuspicionWatch::car(int row) const
{
    if (row < 1 || row > kRows)
        return nullptr;
    return &m_cars[size_t(row - 1)];
}

void LapSuspicionWatch::trackLive(qint64 raceMs)
{
    // Keeps the latest time only; an older raceMs arriving later does not move it back.
    if (!m_anyCrossing || raceMs > m_lastCrossMs)
        m_lastCrossMs = raceMs;
    m_anyCrossing = true;
}

void LapSuspicionWatch::crossing(Car &c, qint64 raceMs)
{
    c.running = true;
    c.lastCrossMs = raceMs;
    // A new crossing ends any absence, so check can flag the car again later.
    c.absenceFlagged = false;
    trackLive(raceMs);
}

void LapSuspicionWatch::addLap(Car &c, qint64 lapMs)
{
    // Overwrites the oldest slot once the ring is full, so the median covers the last kWindow
    // laps.
    c.window[size_t(c.next)] = lapMs;
    c.next = (c.next + 1) % kWindow;
    if (c.count < kWindow)
        ++c.count;
    if (c.count < kMinLaps) {
        c.median = 0;
        return;
    }
    // At most 15 values: an insertion sort on a copy.
    std::array<qint64, kWindow> s;
    for (int i = 0; i < c.count; ++i) {
        const qint64 v = c.window[size_t(i)];
        int j = i;
        for (; j > 0 && s[size_t(j - 1)] > v; --j)
            s[size_t(j)] = s[size_t(j - 1)];
        s[size_t(j)] = v;
    }
    const int mid = c.count / 2;
    // Example with 5 laps 10, 12, 11, 30, 13 s: sorted 10, 11, 12, 13, 30, mid 2, median 12 s.
    // With an even count the two middle values are averaged with integer division.
    c.median = (c.count % 2) ? s[size_t(mid)] : (s[size_t(mid - 1)] + s[size_t(mid)]) / 2;
}

void LapSuspicionWatch::crossed(int row, qint64 raceMs)
{
    Car *c = car(row);
    if (!c)
        return;
    // An out car still counts as track activity for the others' absence check.
    if (c->out)
        trackLive(raceMs); // not watched, but the track is live
    else
        crossing(*c, raceMs);
}

std::optional<LapSuspicion> LapSuspicionWatch::lap(int row, int lap, qint64 lapMs, qint64 raceMs, bool judged)
{
    Car *c = car(row);
    if (!c)
        return std::nullopt;
    if (c->out) {
        trackLive(raceMs);
        return std::nullopt;
    }
    crossing(*c, raceMs);
    // The lap is recorded as the car's crossing before the judged test, so an unjudged lap still
    // re-arms absence.
    c->lapsDone = lap;
    if (!judged)
        return std::nullopt;

    const qint64 m = c->median;
    if (m > 0) {
        std::optional<LapSuspicion::Kind> kind;
        // Multiplied out to avoid division: with median 10000 ms, Phantom is under 5000 ms and
        // Missed is 18000 to 22000 ms inclusive.
        if (2 * lapMs < m)
            kind = LapSuspicion::Kind::Phantom;
        else if (5 * lapMs >= 9 * m && 5 * lapMs <= 11 * m)
            kind = LapSuspicion::Kind::Missed;
        if (kind) {
            LapSuspicion s;
            s.kind = *kind;
            s.row = row;
            s.lap = lap;
            s.lapMs = lapMs;
            s.medianMs = m;
            s.raceMs = raceMs;
            return s;
        }
    }
    // Only laps that were judged and not flagged reach the ring.
    addLap(*c, lapMs);
    return std::nullopt;
}

QVector<LapSuspicion> LapSuspicionWatch::check(qint64 raceMs)
{
    QVector<LapSuspicion> flags;
    for (int i = 0; i < kRows; ++i) {
        Car &c = m_cars[size_t(i)];
        if (!c.running || c.out || c.absenceFlagged || c.median == 0)
            continue;
        const qint64 since = raceMs - c.lastCrossMs;
        // Another car crossed after this one's last crossing: the track is
        // live, so this car is the one that stands.
        if (since <= offTrackLaps * c.median || m_lastCrossMs <= c.lastCrossMs)
            continue;
        // Set so the same absence is reported once, until crossing clears it.
        c.absenceFlagged = true;
        LapSuspicion s;
        s.kind = LapSuspicion::Kind::OffTrack;
        s.row = i + 1;
        s.lap = c.lapsDone + 1;
        s.lapMs = since;
        s.medianMs = c.median;
        s.raceMs = raceMs;
        flags.append(s);
    }
    return flags;
}

qint64 LapSuspicionWatch::medianMs(int row) const
{
    const Car *c = car(row);
    return c ? c->median : 0;
}

void LapSuspicionWatch::setOut(int row)
{
    if (Car *c = car(row))
        c->out = true;
}
}
