/*
 * Rebuilds a car's laps with the race director's decisions and formats the result. correctCar
 * turns the counted laps into cumulative crossing times, drops struck crossings and inserts the
 * split crossings of added laps. It then sorts the crossings, measures each lap between
 * neighbours, and settles stop-and-gos and the ranked laps and time. completeDecision fills in and
 * checks a decision before it comes into force, using the same board-lap rule and medianLapMs;
 * correctedCar and penaltyMark turn a verdict into what the board shows.
 */
#include "race/carcorrection.h"
#include "culink/laptime.h"

#include <QStringList>
#include <algorithm>

namespace zvt {
namespace {
// A crossing of the line on the way to the corrected laps.
struct Crossing {
    qint64 atMs = 0;       // the car's time since its first crossing
    // Race time of the crossing; for an added crossing it is derived from the lap it splits.
    qint64 raceMs = 0;
    bool added = false;    // put in by the director
    const LapCount *lap = nullptr; // the counted lap it ends (not for an added one)
};

bool canBeBest(const LapCount &l, int eliminatedLap)
{
    return !l.afterClockRestart && !l.afterResume && !l.estimated && l.lap != eliminatedLap;
}
}

CarVerdict correctCar(const QVector<LapCount> &counted, const QVector<Decision> &decisions, int eliminatedLap,
                      bool raceOver)
{
    CarVerdict v;
    v.corrected = !decisions.isEmpty();
    const int n = int(counted.size());
    // Indexed by lap 1..n; index 0 stands for the first crossing, which no decision can strike.
    QVector<bool> struck(n + 1, false);
    QVector<Crossing> crossings;
    crossings.reserve(n + 4);
    qint64 at = 0;
    QVector<qint64> atOf(n + 1, 0); // time of crossing k (0: the first crossing)
    // For example, laps of 10000 and 12000 ms give atOf = {0, 10000, 22000}.
    for (int k = 1; k <= n; ++k) {
        at += counted.at(k - 1).lapMs;
        atOf[k] = at;
    }
    // Strikes are gathered in a pass of their own, so an added lap sees every strike whatever the
    // order of the decisions.
    for (const Decision &d : decisions)
        if (d.kind == Decision::Kind::StrikeLap && d.lap >= 1 && d.lap <= n)
            struck[d.lap] = true;
    for (const Decision &d : decisions) {
        switch (d.kind) {
        case Decision::Kind::AddLap: {
            // Split from the lap's start as the board shows it: the car's
            // crossing before, struck ones left out.
            if (d.lap < 1 || d.lap > n)
                break;
            int k = d.lap - 1;
            // k stops at 0 at the latest, the first crossing, which is never marked struck.
            while (k > 0 && struck[k])
                --k;
            // The split must fall strictly inside the board lap. With atOf[1] = 10000, atOf[2] =
            // 22000 and ms 5000, the new crossing is at 15000, and its race time is lap 2's raceMs
            // less 12000 plus 5000.
            if (d.ms > 0 && atOf[k] + d.ms < atOf[d.lap]) {
                const LapCount &l = counted.at(d.lap - 1);
                crossings.append({atOf[k] + d.ms, l.raceMs - (atOf[d.lap] - atOf[k]) + d.ms, true, nullptr});
            }
            break;
        }
        case Decision::Kind::StrikeLap:
            break;
        case Decision::Kind::TimePenalty:
            v.penaltyMs += qMax<qint64>(0, d.ms);
            break;
        case Decision::Kind::LapPenalty:
            v.penaltyLaps += qMax(0, d.laps);
            break;
        case Decision::Kind::Warning:
            ++v.warnings;
            break;
        case Decision::Kind::Disqualify:
            v.disqualified = true;
            break;
        case Decision::Kind::Reinstate:
            v.disqualified = false;
            break;
        case Decision::Kind::StopAndGo:
        case Decision::Kind::Undo:
            break;
        }
    }
    for (int k = 1; k <= n; ++k)
        if (!struck[k])
            crossings.append({atOf[k], counted.at(k - 1).raceMs, false, &counted.at(k - 1)});
    // The sort is stable, and on equal times a counted crossing comes before an added one.
    std::stable_sort(crossings.begin(), crossings.end(), [](const Crossing &a, const Crossing &b) {
        return a.atMs != b.atMs ? a.atMs < b.atMs : (!a.added && b.added);
    });

    // The laps between the crossings kept. A lap that takes in struck
    // crossings carries their marks; a part of a split lap is a guess.
    v.laps.reserve(crossings.size());
    qint64 prevAt = 0;
    bool prevAdded = false;
    int nextCounted = 1; // the first counted lap not yet taken in
    for (const Crossing &c : std::as_const(crossings)) {
        LapCount l;
        bool eligible = true;
        if (c.added) {
            // An added crossing takes the next counted lap's fields as a base, with out cleared;
            // past the last counted lap it starts from a default LapCount. Its lap can never be
            // best.
            const int k = std::max(nextCounted, 1);
            if (k <= n) {
                l = counted.at(k - 1);
                l.out = false;
            }
            eligible = false;
            l.estimated = true;
        } else {
            // Index of the counted lap this crossing ends, found from its pointer into counted.
            const int k = int(c.lap - counted.constData()) + 1;
            l = *c.lap;
            l.afterPause = l.afterClockRestart = l.afterResume = false;
            // Takes in every counted lap since the previous kept crossing, struck ones included.
            // Their flags therefore carry over, and any part that cannot be best bars the merged
            // lap as well.
            for (int j = nextCounted; j <= k; ++j) {
                const LapCount &part = counted.at(j - 1);
                l.afterPause = l.afterPause || part.afterPause;
                l.afterClockRestart = l.afterClockRestart || part.afterClockRestart;
                l.afterResume = l.afterResume || part.afterResume;
                eligible = eligible && canBeBest(part, eliminatedLap);
            }
            // The lap after an added crossing is the second part of a split lap.
            l.estimated = prevAdded;
            eligible = eligible && !prevAdded;
            nextCounted = k + 1;
        }
        l.lap = int(v.laps.size()) + 1;
        l.lapMs = c.atMs - prevAt;
        l.totalMs = c.atMs;
        l.raceMs = c.raceMs;
        l.personalBest = false;
        // Strict < keeps the earlier of two equal best laps.
        if (eligible && (!v.hasBest || l.lapMs < v.bestMs)) {
            v.hasBest = true;
            v.bestMs = l.lapMs;
            v.bestLap = l.lap;
            l.personalBest = true;
        }
        prevAt = c.atMs;
        prevAdded = c.added;
        v.laps.append(l);
    }
    v.lapsDriven = int(v.laps.size());
    v.lapsMs = prevAt;

    // A stop-and-go is served by a lap, among the next laps after it was
    // given, that is longer than the car's usual lap by the stop's time.
    for (const Decision &d : decisions) {
        if (d.kind != Decision::Kind::StopAndGo)
            continue;
        // The window counts only laps after the decision's race time, and is at least one lap.
        const int window = qMax(1, d.laps);
        int seen = 0;
        bool served = false;
        for (const LapCount &l : std::as_const(v.laps)) {
            if (l.raceMs <= d.raceMs)
                continue;
            ++seen;
            // For example, a usual lap of 8000 ms and a 10000 ms stop need a lap of at least 18000
            // ms. A median of 0 (no whole laps) lets any lap of 10000 ms or more serve.
            served = l.lapMs >= d.medianMs + d.ms;
            if (served || seen == window)
                break;
        }
        if (served)
            continue;
        // When not served, the time is added once the window is used up or the race is over;
        // otherwise the stop-and-go still counts as open.
        if (raceOver || seen == window)
            v.penaltyMs += qMax<qint64>(0, d.ms);
        else
            ++v.stopGoOpen;
    }
    v.rankedLaps = qMax(0, v.lapsDriven - v.penaltyLaps);
    v.rankedMs = v.lapsMs + v.penaltyMs;
    return v;
}

QVector<Decision> decisionsOfRow(const QVector<Decision> &decisions, int row)
{
    QVector<Decision> out;
    for (const Decision &d : decisions)
        if (d.row == row)
            out.append(d);
    return out;
}

CorrectedCar correctedCar(int row, const CarVerdict &v)
{
    CorrectedCar c;
    c.row = row;
    c.laps = v.rankedLaps;
    c.totalMs = v.rankedMs;
    // With no laps the last lap is 0; with no best lap both best time and best lap are 0.
    c.lastMs = v.laps.isEmpty() ? 0 : v.laps.last().lapMs;
    c.bestMs = v.hasBest ? v.bestMs : 0;
    c.bestLap = v.hasBest ? v.bestLap : 0;
    c.mark = penaltyMark(v);
    c.disqualified = v.disqualified;
    return c;
}

qint64 medianLapMs(const QVector<LapCount> &counted)
{
    QVector<qint64> ms;
    ms.reserve(counted.size());
    for (const LapCount &l : counted)
        if (!l.afterPause && !l.afterClockRestart && !l.afterResume && !l.estimated)
            ms.append(l.lapMs);
    if (ms.isEmpty())
        return 0;
    // Takes the upper middle for an even count (of four laps, the third smallest); nth_element
    // reorders only the local copy.
    const auto mid = ms.begin() + ms.size() / 2;
    std::nth_element(ms.begin(), mid, ms.end());
    return *mid;
}

std::optional<Decision> completeDecision(Decision d, const QVector<LapCount> &counted,
                                        const QVector<Decision> &inForce, QString *error)
{
    auto refuse = [error](const QString &why) -> std::optional<Decision> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const int n = int(counted.size());
    switch (d.kind) {
    case Decision::Kind::StrikeLap:
        // Lap 0 means the newest lap.
        if (d.lap == 0)
            d.lap = n;
        if (d.lap < 1 || d.lap > n)
            return refuse(QStringLiteral("the car has no lap %1").arg(d.lap));
        break;
    case Decision::Kind::AddLap: {
        if (d.lap == 0)
            d.lap = n;
        if (d.lap < 1 || d.lap > n)
            return refuse(QStringLiteral("the car has no lap %1").arg(d.lap));
        // The lap as the board shows it: from the crossing before that was
        // not struck.
        qint64 lapMs = counted.at(d.lap - 1).lapMs;
        // Adds the struck laps before it, as correctCar merges them, so the split is checked
        // against the lap the board shows.
        for (int k = d.lap - 1; k >= 1; --k) {
            const bool struck = std::any_of(inForce.cbegin(), inForce.cend(), [&](const Decision &x) {
                return x.kind == Decision::Kind::StrikeLap && x.row == d.row && x.lap == k;
            });
            if (!struck)
                break;
            lapMs += counted.at(k - 1).lapMs;
        }
        if (d.ms <= 0) {
            const qint64 usual = medianLapMs(counted);
            // With lapMs 20000, a usual lap of 8000 gives 8000, and one of 25000 gives 10000, half
            // the lap.
            d.ms = usual > 0 && usual < lapMs ? usual : lapMs / 2;
        }
        // Also refuses a given time at or past the lap's end, and a halved lap of 0 ms.
        if (d.ms <= 0 || d.ms >= lapMs)
            return refuse(QStringLiteral("a lap of %1 s cannot be split at %2 s")
                              .arg(msToSecondsText(lapMs), msToSecondsText(d.ms)));
        break;
    }
    case Decision::Kind::TimePenalty:
        if (d.ms <= 0)
            return refuse(QStringLiteral("a time penalty needs a time"));
        break;
    case Decision::Kind::LapPenalty:
        if (d.laps <= 0)
            d.laps = 1;
        break;
    case Decision::Kind::StopAndGo:
        if (d.ms <= 0)
            return refuse(QStringLiteral("a stop-and-go needs a time"));
        // The window defaults to three laps; medianMs is taken now, so later laps do not shift the
        // yardstick.
        if (d.laps <= 0)
            d.laps = 3;
        d.medianMs = medianLapMs(counted);
        break;
    case Decision::Kind::Warning:
    case Decision::Kind::Disqualify:
    case Decision::Kind::Reinstate:
    case Decision::Kind::Undo:
        break;
    }
    return d;
}

QString penaltySecondsText(qint64 ms)
{
    QString s = msToSecondsText(ms);
    // Trailing zeros go, then a bare comma: "2,500" becomes "2,5" and "10,000" becomes "10".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char(',')))
        s.chop(1);
    return QLatin1Char('+') + s + QStringLiteral(" s");
}

QString penaltyMark(const CarVerdict &v)
{
    // Disqualification hides every other mark.
    if (v.disqualified)
        return QStringLiteral("DSQ");
    QStringList parts;
    if (v.penaltyMs > 0)
        parts << penaltySecondsText(v.penaltyMs);
    if (v.penaltyLaps > 0)
        parts << QStringLiteral("-%1 L").arg(v.penaltyLaps);
    if (v.stopGoOpen > 0)
        parts << QStringLiteral("S&G");
    // One warning shows "W"; three show "W3".
    if (v.warnings == 1)
        parts << QStringLiteral("W");
    else if (v.warnings > 1)
        parts << QStringLiteral("W%1").arg(v.warnings);
    return parts.join(QLatin1Char(' '));
}
}
