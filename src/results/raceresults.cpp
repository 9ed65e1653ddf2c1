/*
 * Reads past races back out of the archive database and writes the race director's later decisions
 * into it. Every summary comes from the one kSummarySelect, with a WHERE or ORDER BY appended.
 * load() is the core: it joins entries, laps, out events and decisions into each driver's result,
 * orders the drivers, and then derives the lap chart and the fastest lap. standings() answers from
 * stored rows where it can and otherwise falls back to load(). decide() calls load() to check the
 * request and again after writing to rank the race anew. remove() deletes a race table by table.
 * Both writers work inside a transaction that is rolled back on any failure.
 */
#include "results/raceresults.h"
#include "archive/archiverows.h"
#include "race/carcorrection.h"
#include "race/boardrow.h"
#include "race/standings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace zvt::raceresults {
namespace {
// The list's columns; the winner: the stored first place of an ended race,
// otherwise the leader by laps and total time (by best lap in a training).
const char *const kSummarySelect =
    "SELECT r.id, r.started_at, r.mode_entry, r.mode_word, r.target_laps, r.race_time_ms, r.knockout, r.status,"
    " (SELECT COUNT(*) FROM entries e WHERE e.race_id = r.id),"
    // An ended race's standings have the laps at hand; the laps table only
    // for the others (reading every lap of a long race takes its time).
    " COALESCE((SELECT NULLIF(MAX(s.laps), 0) FROM standings s WHERE s.race_id = r.id),"
    "  (SELECT COALESCE(MAX(l.lap), 0) FROM laps l WHERE l.race_id = r.id)),"
    " COALESCE((SELECT s.driver FROM standings s WHERE s.race_id = r.id AND s.place = 1),"
    "  CASE WHEN r.mode_entry = 1"
    "   THEN (SELECT e.driver FROM laps l JOIN entries e ON e.race_id = l.race_id AND e.row = l.row"
    "         WHERE l.race_id = r.id AND l.personal_best = 1 ORDER BY l.lap_ms, l.row LIMIT 1)"
    "   ELSE (SELECT e.driver FROM laps l JOIN entries e ON e.race_id = l.race_id AND e.row = l.row"
    "         WHERE l.race_id = r.id ORDER BY l.lap DESC, l.total_ms, l.row LIMIT 1) END, '')"
    " FROM races r";

using archiverows::failed;

// The column indexes follow the order of kSummarySelect's select list, so a column added or moved
// there must shift these too. Column 9 is the leader's lap count and column 10 the winner, which
// is '' when there is none.
RaceSummary summaryOf(const QSqlQuery &q)
{
    RaceSummary s;
    s.id = q.value(0).toLongLong();
    s.startedAt = q.value(1).toString();
    s.modeEntry = q.value(2).toInt();
    s.modeWord = q.value(3).toString();
    s.targetLaps = q.value(4).toInt();
    s.raceTimeMs = q.value(5).toLongLong();
    s.knockout = q.value(6).toInt() != 0;
    s.status = q.value(7).toString();
    s.drivers = q.value(8).toInt();
    s.laps = q.value(9).toInt();
    s.winner = q.value(10).toString();
    return s;
}

// The board's own ranking over the laps as they stand.
void rankFromLaps(RaceResult &r)
{
    // A fresh grid is filled twice. First every driver is added by board row. Then each driver's
    // final laps, total and best are written in one go. A driver with no laps who is not
    // disqualified is only added and never written. A driver without a best lap passes
    // noLapSentinelMs in place of a time.
    Standings grid;
    grid.reset();
    for (const DriverResult &d : std::as_const(r.drivers))
        grid.addDriver(d.standing.row, d.standing.driver, d.standing.carName);
    for (const DriverResult &d : std::as_const(r.drivers))
        if (d.standing.laps > 0)
            grid.writeLap(d.standing.driver, d.standing.carName, d.standing.laps, d.standing.totalMs,
                          d.standing.bestLap > 0 ? d.standing.bestMs : noLapSentinelMs, d.standing.disqualified);
        else if (d.standing.disqualified)
            grid.writeLap(d.standing.driver, d.standing.carName, 0, 0, noLapSentinelMs, true);
    // The flag is true only for modeEntry 1, which the summary marks as training.
    grid.sort(r.summary.modeEntry == 1);
    QVector<DriverResult> ordered;
    // The grid's order is mapped back to the results by board row. The first match wins, a row the
    // grid does not return is dropped, and places are renumbered from 1 in grid order.
    for (int j = 0; j < grid.rowCount(); ++j) {
        for (const DriverResult &d : std::as_const(r.drivers)) {
            if (d.standing.row == grid.row(j).boardRow) {
                ordered.append(d);
                ordered.last().standing.place = int(ordered.size());
                break;
            }
        }
    }
    r.drivers = ordered;
}
}

// On a failed query the result is empty and only *error tells it apart from an archive without
// races.
QVector<RaceSummary> list(QSqlDatabase &db, QString *error)
{
    QVector<RaceSummary> out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Newest first, by race id.
    if (!q.exec(QString::fromLatin1(kSummarySelect) + QStringLiteral(" ORDER BY r.id DESC"))) {
        failed(q, error);
        return out;
    }
    while (q.next())
        out.append(summaryOf(q));
    return out;
}

std::optional<RaceResult> load(QSqlDatabase &db, qint64 raceId, QString *error)
{
    RaceResult r;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!archiverows::selectForRace(q, QString::fromLatin1(kSummarySelect) + QStringLiteral(" WHERE r.id = ?"), raceId,
                                    error))
        return std::nullopt;
    // The summary query ran but found no race with this id.
    if (!q.next()) {
        if (error)
            *error = QStringLiteral("there is no race %1 in the archive").arg(raceId);
        return std::nullopt;
    }
    r.summary = summaryOf(q);

    // The entries are read in row order, so r.drivers starts out in board-row order until the
    // ordering step below.
    if (!archiverows::selectForRace(
            q, QStringLiteral("SELECT %1 FROM entries WHERE race_id = ? ORDER BY row").arg(archiverows::entryColumns()),
            raceId, error))
        return std::nullopt;
    while (q.next()) {
        const RaceEntry e = archiverows::entryOf(q);
        DriverResult d;
        d.standing.row = e.row;
        d.car = e.car;
        d.standing.driver = e.driver;
        d.standing.carName = e.carName;
        d.controller = e.id;
        // Only the file name is kept, cut after the last '/' and then after the last '\\':
        // "a/b\\c.png" gives "c.png".
        d.flag = e.flagPath.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
        r.drivers.append(d);
    }
    // The pointers it returns point into r.drivers. They stay valid because nothing is appended to
    // r.drivers after this, and the vector is only replaced once the last lookup is done.
    auto driverAt = [&r](int row) -> DriverResult * {
        for (DriverResult &d : r.drivers)
            if (d.standing.row == row)
                return &d;
        return nullptr;
    };

    if (!archiverows::selectForRace(
            q, QStringLiteral("SELECT %1 FROM laps WHERE race_id = ? ORDER BY row, lap").arg(archiverows::lapColumns()),
            raceId, error))
        return std::nullopt;
    // The laps arrive ordered by row and then lap, so each car's list is in lap order. The lap
    // count is the number of stored rows, not the highest lap number.
    while (q.next()) {
        const LapCount l = archiverows::lapOf(q);
        DriverResult *d = driverAt(l.row);
        // A lap whose row has no entry is skipped, so it counts toward no one.
        if (!d)
            continue; // a lap of no driver on the grid (a hand-edited file)
        d->laps.append(l);
        StandingLine &s = d->standing;
        s.laps = int(d->laps.size());
        s.totalMs += l.lapMs;
        // The last lap marked as a personal best wins. bestLap is its position among the car's
        // laps, counted from 1: with bests on laps 1 and 3 of three, bestLap is 3 and bestMs is
        // lap 3's time.
        if (l.personalBest) {
            s.bestMs = l.lapMs;
            s.bestLap = s.laps;
        }
    }

    if (!archiverows::selectForRace(
            q, QStringLiteral("SELECT row, reason FROM events WHERE race_id = ? AND kind = 'out' ORDER BY id"), raceId,
            error))
        return std::nullopt;
    while (q.next()) {
        // An out event for a row not on the grid is skipped. For a car with several events the
        // first reason, by event id, is kept.
        if (DriverResult *d = driverAt(q.value(0).toInt())) {
            d->standing.out = true;
            if (d->outReason.isEmpty())
                d->outReason = q.value(1).toString();
        }
    }

    // The race director's decisions: each car's laps and standing as they
    // leave them.
    q.finish();
    // The query is finished first so that no result stays open on the connection while decisionsOf
    // reads.
    if (!archiverows::decisionsOf(db, raceId, &r.decisions, error))
        return std::nullopt;
    const QVector<Decision> inForce = decisionsInForce(r.decisions);
    // Any status other than running, such as ended or abandoned, counts as over.
    const bool over = r.summary.status != QLatin1String("running");
    for (DriverResult &d : r.drivers) {
        const QVector<Decision> mine = decisionsOfRow(inForce, d.standing.row);
        // countedLaps always keeps the laps as stored, before any decision touches them. A car
        // without decisions in force keeps the standing built from those laps.
        d.countedLaps = d.laps;
        if (mine.isEmpty())
            continue;
        // A car is eliminated when it was put out for any reason other than finishing.
        const bool eliminated = !d.outReason.isEmpty() && d.outReason != QLatin1String("finished");
        // The lap it was put out on, taken only when its last lap carries the out mark; otherwise
        // 0.
        const int eliminatedLap = eliminated && !d.laps.isEmpty() && d.laps.last().out ? d.laps.last().lap : 0;
        const CarVerdict v = correctCar(d.laps, mine, eliminatedLap, over);
        d.laps = v.laps;
        const CorrectedCar c = correctedCar(d.standing.row, v);
        StandingLine &s = d.standing;
        s.laps = c.laps;
        s.totalMs = c.totalMs;
        s.bestMs = c.bestMs;
        s.bestLap = c.bestLap;
        s.mark = c.mark;
        s.disqualified = c.disqualified;
    }

    // An ended race keeps the order the board ended with (and a decision
    // after it wrote it anew); any other is ranked as the board would rank
    // it now.
    if (!archiverows::selectForRace(q, QStringLiteral("SELECT place, row FROM standings WHERE race_id = ? ORDER BY place"),
                                    raceId, error))
        return std::nullopt;
    // The stored order is used only when it names every driver exactly once. Repeated rows and
    // rows without an entry are skipped, and stored place numbers are replaced by 1, 2, 3… in
    // stored order. With 3 usable lines for 4 drivers, or none at all, the board's ranking is used
    // instead.
    QVector<DriverResult> ordered;
    while (q.next()) {
        DriverResult *d = driverAt(q.value(1).toInt());
        if (d && std::none_of(ordered.begin(), ordered.end(),
                              [d](const DriverResult &o) { return o.standing.row == d->standing.row; })) {
            ordered.append(*d);
            ordered.last().standing.place = int(ordered.size());
        }
    }
    if (!ordered.isEmpty() && ordered.size() == r.drivers.size())
        r.drivers = ordered;
    else
        rankFromLaps(r);

    // The lap chart: after each lap, the cars in the order they completed it.
    int maxLap = 0;
    for (const DriverResult &d : std::as_const(r.drivers))
        maxLap = qMax(maxLap, int(d.laps.size()));
    // There is one row of maxLap zeros per driver, where maxLap is the most laps any car has after
    // decisions. A car with fewer laps keeps 0 for the rest.
    r.positions.fill(QVector<int>(maxLap, 0), r.drivers.size());
    for (int n = 0; n < maxLap; ++n) {
        QVector<QPair<qint64, int>> done;
        for (int i = 0; i < r.drivers.size(); ++i)
            if (n < r.drivers.at(i).laps.size())
                done.append({r.drivers.at(i).laps.at(n).raceMs, i});
        // The sort is stable and the drivers are already in final place order, so two cars that
        // completed lap n at the same race time keep their final order. Example: on lap 2, raceMs
        // 60500 for drivers[1] and 61000 for drivers[0] give them places 1 and 2.
        std::stable_sort(done.begin(), done.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (int k = 0; k < done.size(); ++k)
            r.positions[done.at(k).second][n] = k + 1;
    }
    // Only a strictly faster best lap replaces the one held, so a tie goes to the better-placed
    // driver. The first car with any best lap is taken even if its time is 0.
    for (int i = 0; i < r.drivers.size(); ++i) {
        const StandingLine &s = r.drivers.at(i).standing;
        // A best lap is told by its number: its time may be 0 (or less).
        if (s.bestLap > 0 && (r.fastestDriver < 0 || s.bestMs < r.fastestMs)) {
            r.fastestMs = s.bestMs;
            r.fastestDriver = i;
        }
    }
    return r;
}

std::optional<RaceStandings> standings(QSqlDatabase &db, qint64 raceId, QString *error)
{
    // Falls back to a full load and strips the laps and counted laps, so the result has the same
    // shape as the fast path's.
    auto inFull = [&]() -> std::optional<RaceStandings> {
        const std::optional<RaceResult> race = load(db, raceId, error);
        if (!race)
            return std::nullopt;
        RaceStandings out{raceId, race->summary.status, race->drivers};
        for (DriverResult &d : out.drivers) {
            d.laps.clear();
            d.countedLaps.clear();
        }
        return out;
    };
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The stored order stands for an ended race with one line per driver
    // (as load() takes it); without decisions, laps and times are the
    // counted ones.
    const QString decided = archiverows::hasTable(db, QStringLiteral("decisions"))
        ? QStringLiteral("(SELECT COUNT(*) FROM decisions d WHERE d.race_id = r.id)")
        : QStringLiteral("0");
    if (!archiverows::selectForRace(
            q,
            QStringLiteral("SELECT r.status, %1, (SELECT COUNT(*) FROM entries e WHERE e.race_id = r.id),"
                           " (SELECT COUNT(DISTINCT s.row) FROM standings s JOIN entries e"
                           "  ON e.race_id = s.race_id AND e.row = s.row WHERE s.race_id = r.id),"
                           " (SELECT COUNT(*) FROM standings s WHERE s.race_id = r.id)"
                           " FROM races r WHERE r.id = ?")
                .arg(decided),
            raceId, error))
        return std::nullopt;
    // No such race: load() is left to report it in *error.
    if (!q.next())
        return inFull(); // says there is no such race
    const QString status = q.value(0).toString();
    const int entries = q.value(2).toInt();
    // The stored standings are whole only when both their distinct rows with an entry and their
    // total lines equal the entry count, and there is at least one entry. For 4 entries, 4 lines
    // with one row repeated give 3 distinct rows and a full load.
    const bool whole = q.value(3).toInt() == entries && q.value(4).toInt() == entries && entries > 0;
    // Any race that has not ended, has decisions, or has incomplete standings goes through load().
    if (status != QLatin1String("ended") || q.value(1).toInt() > 0 || !whole)
        return inFull();
    if (!archiverows::selectForRace(
            q,
            // As load() works them out: the best lap is the last one marked
            // a personal best, numbered by its place among the car's laps.
            // The race is bound once (me); one pass over its laps.
            QStringLiteral("WITH me(id) AS (SELECT ?)"
                           " SELECT e.row, e.car, e.driver, e.car_name, e.controller, e.flag,"
                           " COALESCE(l.laps, 0), COALESCE(l.total, 0),"
                           " COALESCE((SELECT x.lap_ms FROM laps x WHERE x.race_id = s.race_id AND x.row = e.row"
                           "  AND x.lap = l.best), 0),"
                           " COALESCE((SELECT COUNT(*) FROM laps x WHERE x.race_id = s.race_id AND x.row = e.row"
                           "  AND x.lap <= l.best), 0),"
                           " EXISTS (SELECT 1 FROM events v WHERE v.race_id = s.race_id AND v.kind = 'out'"
                           "  AND v.row = e.row)"
                           " FROM standings s JOIN entries e ON e.race_id = s.race_id AND e.row = s.row"
                           " LEFT JOIN (SELECT row, COUNT(*) AS laps, SUM(lap_ms) AS total,"
                           "  MAX(CASE WHEN personal_best = 1 THEN lap END) AS best FROM laps"
                           "  WHERE race_id = (SELECT id FROM me) GROUP BY row) l ON l.row = e.row"
                           " WHERE s.race_id = (SELECT id FROM me) ORDER BY s.place"),
            raceId, error))
        return std::nullopt;
    RaceStandings out{raceId, status, {}};
    while (q.next()) {
        DriverResult d;
        StandingLine &s = d.standing;
        // Places are numbered in the order the query returns lines, which is the stored place
        // order.
        s.place = int(out.drivers.size()) + 1;
        s.row = q.value(0).toInt();
        d.car = q.value(1).toInt();
        s.driver = q.value(2).toString();
        s.carName = q.value(3).toString();
        d.controller = q.value(4).toString();
        d.flag = q.value(5).toString().section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
        s.laps = q.value(6).toInt();
        s.totalMs = q.value(7).toLongLong();
        s.bestMs = q.value(8).toLongLong();
        s.bestLap = q.value(9).toInt();
        // Only the out flag is set here; no out reason is read on this path.
        s.out = q.value(10).toInt() != 0;
        out.drivers.append(d);
    }
    return out;
}

Records records(QSqlDatabase &db, QString *error)
{
    Records out;
    // A lap the race director struck (a phantom crossing) and the lap after
    // it, whose time it cut short, are no records; an undone strike counts
    // again. A file from before decisions has none.
    const QString struckLaps = archiverows::hasTable(db, QStringLiteral("decisions"))
        ? QStringLiteral(
              "AND NOT EXISTS (SELECT 1 FROM decisions d WHERE d.race_id = l.race_id AND d.row = l.row"
              " AND d.kind = 'strike lap' AND d.lap IN (l.lap, l.lap - 1)"
              " AND NOT EXISTS (SELECT 1 FROM decisions u WHERE u.race_id = d.race_id AND u.kind = 'undo'"
              " AND u.undoes = d.id))")
        : QString();
    // Fills one list of records for the given grouping column, either driver or car name. It gives
    // false once a query fails, and the caller then stops.
    auto best = [&](const QString &nameColumn, QVector<LapRecord> *into) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Each name's fastest best lap, the earlier of equal ones, worked
        // out inside SQLite: only one row a name comes back.
        const QString sql = QStringLiteral(
            "SELECT name, lap_ms, driver, car_name, race_id, lap, started_at FROM ("
            " SELECT %1 AS name, l.lap_ms, e.driver, e.car_name, l.race_id, l.lap, r.started_at,"
            "  ROW_NUMBER() OVER (PARTITION BY %1 ORDER BY l.lap_ms, l.race_id, l.lap) AS n"
            " FROM laps l JOIN entries e ON e.race_id = l.race_id AND e.row = l.row JOIN races r ON r.id = l.race_id"
            " WHERE l.personal_best = 1 AND l.after_clock_restart = 0 AND l.after_resume = 0 %2)"
            " WHERE n = 1").arg(nameColumn, struckLaps);
        if (!q.exec(sql))
            return failed(q, error);
        while (q.next())
            into->append({q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toString(),
                          q.value(4).toLongLong(), q.value(5).toInt(), q.value(6).toString()});
        // The outer SELECT sets no order, so the rows are sorted here by the same keys the window
        // uses: time, then race id, then lap.
        std::stable_sort(into->begin(), into->end(), [](const LapRecord &a, const LapRecord &b) {
            if (a.lapMs != b.lapMs)
                return a.lapMs < b.lapMs;
            return a.raceId != b.raceId ? a.raceId < b.raceId : a.lap < b.lap;
        });
        return true;
    };
    // The car records are read only once the driver records succeeded. After a failure the records
    // read so far are returned, with *error set.
    if (!best(QStringLiteral("e.driver"), &out.drivers) || !best(QStringLiteral("e.car_name"), &out.cars))
        return out;
    // Every best lap has a driver, so the fastest driver record is the fastest lap of all. When
    // there is none, allTime stays at lap 0.
    if (!out.drivers.isEmpty()) {
        out.allTime = out.drivers.first();
        out.allTime.name.clear();
    }
    return out;
}

std::optional<Decision> decide(QSqlDatabase &db, qint64 raceId, Decision d, QString *error)
{
    auto refuse = [error](const QString &why) -> std::optional<Decision> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // The race is loaded first, which checks that it exists and brings its drivers and its
    // decisions so far.
    const std::optional<RaceResult> race = load(db, raceId, error);
    if (!race)
        return std::nullopt;
    if (race->summary.status == QLatin1String("running"))
        return refuse(QStringLiteral("race %1 is still running").arg(raceId));
    if (d.kind == Decision::Kind::Undo) {
        const auto target = std::find_if(race->decisions.cbegin(), race->decisions.cend(),
                                         [&d](const Decision &o) { return o.id == d.undoes; });
        if (target == race->decisions.cend())
            return refuse(QStringLiteral("there is no decision %1 to undo").arg(d.undoes));
        // An undo applies to the row of the decision it undoes, whatever row the caller gave.
        d.row = target->row;
    }
    const auto driver = std::find_if(race->drivers.cbegin(), race->drivers.cend(),
                                     [&d](const DriverResult &x) { return x.standing.row == d.row; });
    if (driver == race->drivers.cend())
        return refuse(QStringLiteral("there is no driver in row %1").arg(d.row));
    // The decision is completed against the car's laps as counted, not as corrected, and against
    // the decisions now in force.
    const std::optional<Decision> done = completeDecision(d, driver->countedLaps, decisionsInForce(race->decisions), error);
    if (!done)
        return std::nullopt;
    d = *done;
    // The new id is one more than the id of the last decision made, or 1 for a race without
    // decisions.
    d.id = race->decisions.isEmpty() ? 1 : race->decisions.last().id + 1;
    d.car = driver->car;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COALESCE(end_race_ms, 0) FROM races WHERE id = ?"));
    q.addBindValue(raceId);
    // If the end time is NULL or cannot be read, raceMs is 0.
    d.raceMs = q.exec() && q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    // Only an ended race has its standings rewritten. Any other race that is not running gets the
    // decision alone.
    const bool ended = race->summary.status == QLatin1String("ended");
    if (!db.transaction())
        return refuse(db.lastError().text());
    QString why;
    bool ok = archiverows::insertDecision(db, raceId, d, &why);
    // Deleting the stored standings first makes the load() below rank the race from its laps,
    // decision included. It runs on the same connection inside the open transaction, so it sees
    // the uncommitted insert.
    if (ok && ended) {
        // The standings with the decision, ranked by the one rule (load
        // ranks a race without stored standings).
        QSqlQuery del(db);
        del.prepare(QStringLiteral("DELETE FROM standings WHERE race_id = ?"));
        del.addBindValue(raceId);
        ok = del.exec();
        if (!ok)
            why = del.lastError().text();
    }
    if (ok && ended) {
        std::optional<RaceResult> now = load(db, raceId, &why);
        if (now) {
            QVector<StandingLine> lines;
            for (const DriverResult &x : std::as_const(now->drivers))
                lines.append(x.standing);
            ok = archiverows::insertStandings(db, raceId, lines, &why);
        } else {
            ok = false;
        }
    }
    // Any failed step, or a failed commit, rolls back the decision together with the standings.
    // The reason given is the first one recorded, or else the database's last error.
    if (!ok || !db.commit()) {
        if (why.isEmpty())
            why = db.lastError().text();
        db.rollback();
        return refuse(why);
    }
    return d;
}

bool remove(QSqlDatabase &db, qint64 raceId, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT status FROM races WHERE id = ?"));
    q.addBindValue(raceId);
    if (!q.exec())
        return failed(q, error);
    // After a failed next() the query is not positioned on a row, which is how "no such race" is
    // told apart from "still running".
    if (!q.next() || q.value(0).toString() == QLatin1String("running")) {
        if (error)
            *error = q.isValid() ? QStringLiteral("race %1 is still running").arg(raceId)
                                 : QStringLiteral("there is no race %1 in the archive").arg(raceId);
        return false;
    }
    q.finish();
    // An event reads its heats' results from their races.
    if (archiverows::hasTable(db, QStringLiteral("club_event_heats"))) {
        q.prepare(QStringLiteral("SELECT h.heat, h.event_id, COALESCE(e.name, '') FROM club_event_heats h"
                                 " LEFT JOIN club_events e ON e.id = h.event_id WHERE h.race_id = ? LIMIT 1"));
        q.addBindValue(raceId);
        if (!q.exec())
            return failed(q, error);
        if (q.next()) {
            if (error)
                *error = QStringLiteral("race %1 is heat %2 of event %3 \"%4\", which reads its results from it")
                             .arg(QString::number(raceId), q.value(0).toString(), q.value(1).toString(),
                                  q.value(2).toString());
            return false;
        }
        q.finish();
    }
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // The rows that refer to the race go first and the race row last, all in one transaction. A
    // table the file lacks is skipped.
    for (const char *table : {"series_races", "standings", "decisions", "events", "laps", "entries"}) {
        if (!archiverows::hasTable(db, QLatin1String(table)))
            continue; // a file from before this table
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE race_id = ?").arg(QLatin1String(table)));
        q.addBindValue(raceId);
        if (!q.exec()) {
            failed(q, error);
            db.rollback();
            return false;
        }
    }
    q.prepare(QStringLiteral("DELETE FROM races WHERE id = ?"));
    q.addBindValue(raceId);
    if (!q.exec() || !db.commit()) {
        failed(q, error);
        db.rollback();
        return false;
    }
    return true;
}
}
