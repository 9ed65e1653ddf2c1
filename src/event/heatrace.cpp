/*
 * Turns a heat into a race grid and the finished race back into heat results, joining seats to
 * drivers and to standings through the lane, which also serves as the board row.
 */
#include "event/heatrace.h"
#include "race/carcorrection.h"

#include <algorithm>

namespace zvt {

QVector<RaceEntry> heatGrid(const Heat &heat, const QVector<EventDriver> &drivers,
                            const std::function<HeatCar(int driverId)> &carOf)
{
    QVector<RaceEntry> grid;
    for (const HeatSeat &seat : heat.seats) {
        const auto d = std::find_if(drivers.begin(), drivers.end(),
                                    [&seat](const EventDriver &e) { return e.id == seat.driverId; });
        if (seat.driverId <= 0 || d == drivers.end() || seat.lane < 1 || seat.lane > 6)
            continue;
        const HeatCar car = carOf ? carOf(seat.driverId) : HeatCar{};
        grid.append({seat.lane, seat.lane, d->name, car.carName, QString::number(seat.lane), car.flagPath});
    }
    // The rows are sorted so the grid runs by lane, whatever order the seats are stored in.
    std::sort(grid.begin(), grid.end(), [](const RaceEntry &a, const RaceEntry &b) { return a.row < b.row; });
    return grid;
}

QVector<HeatResult> heatResults(const Heat &heat, const QVector<StandingLine> &standings,
                                const QVector<LapCount> &laps, qint64 raceEndMs, bool overTime)
{
    QVector<HeatResult> out;
    for (const HeatSeat &seat : heat.seats) {
        const auto line = std::find_if(standings.begin(), standings.end(),
                                       [&seat](const StandingLine &s) { return s.row == seat.lane; });
        // A seat still waiting for a driver, or one whose lane has no standing line, yields no
        // result.
        if (seat.driverId <= 0 || line == standings.end())
            continue;
        HeatResult r;
        r.heat = heat.number;
        r.driverId = seat.driverId;
        r.laps = line->laps;
        r.totalMs = line->totalMs;
        r.place = line->place;
        r.disqualified = line->disqualified;
        QVector<LapCount> mine;
        for (const LapCount &l : laps)
            if (l.row == seat.lane)
                mine.append(l);
        // A car whose last counted crossing is marked out gets no fraction, even when its standing
        // line does not say out.
        const bool outBefore = !mine.isEmpty() && mine.last().out;
        if (overTime && !line->disqualified && !line->out && !outBefore && !mine.isEmpty()) {
            const qint64 usual = medianLapMs(mine);
            const qint64 since = raceEndMs - mine.last().raceMs;
            // For example, a median lap of 8000 ms with 2000 ms since the last crossing gives 2000
            // * 1000 / 8000 = 250 thousandths, while 9000 ms would give 1125, which is held to
            // 999.
            if (usual > 0 && since > 0)
                r.fraction = int(qMin<qint64>(999, since * 1000 / usual));
        }
        out.append(r);
    }
    return out;
}
}
