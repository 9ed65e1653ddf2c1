/*
 * Provides the direction desk over two sources: a running race's controller and a race stored in
 * the archive database. Both present the cars as DeskCar rows and mark struck and added laps from
 * the decisions in force. The live desk reads the engine on every call. The archive desk loads the
 * race when it is constructed and again after each decision it writes.
 */
#include "direction/directiondesk.h"
#include "race/racecontrol.h"
#include "results/raceresults.h"
#include "archive/archiveconnection.h"
#include "shell/datafolder.h"

namespace zvt {

// The base desk has no flags, so resolving one always fails with this text; only LiveDesk
// overrides it.
bool DirectionDesk::resolveFlag(int, bool, QString *error)
{
    if (error)
        *error = QStringLiteral("nothing is flagged");
    return false;
}

// Only the decisions that decisionsInForce returns are applied, each to the car with the same row.
// StrikeLap adds the lap to struck and AddLap adds it to split; other kinds are ignored. Because
// both are sets, a lap named twice is marked once.
void DirectionDesk::markLaps(QVector<DeskCar> &cars, const QVector<Decision> &all)
{
    for (const Decision &d : decisionsInForce(all))
        for (DeskCar &c : cars)
            if (c.row == d.row) {
                if (d.kind == Decision::Kind::StrikeLap)
                    c.struck.insert(d.lap);
                else if (d.kind == Decision::Kind::AddLap)
                    c.split.insert(d.lap);
            }
}

namespace {
QString archivePath()
{
    return dataPath(QStringLiteral("races.db"));
}

class LiveDesk : public DirectionDesk {
public:
    explicit LiveDesk(RaceController &race) : m_race(race) {}
    bool live() const override { return true; }

    QVector<DeskCar> cars() const override
    {
        const RaceEngine &engine = m_race.engine();
        QVector<DeskCar> out;
        // Rows without a driver are skipped, so the output runs in row order with gaps.
        for (int r = 1; r <= RaceEngine::rowCount; ++r) {
            const BoardRow &row = engine.row(r);
            if (!row.hasDriver())
                continue;
            DeskCar c;
            c.row = r;
            c.car = row.car;
            c.driver = row.drivername;
            c.controller = row.id;
            c.laps = row.laps;
            c.totalMs = row.totalMs;
            c.mark = row.penaltyMark;
            c.disqualified = row.disqualified;
            c.counted = engine.countedLaps(r);
            out.append(c);
        }
        markLaps(out, engine.decisions());
        return out;
    }
    QVector<Decision> decisions() const override { return m_race.engine().decisions(); }
    std::optional<Decision> decide(const Decision &d, QString *error) override { return m_race.decide(d, error); }
    QVector<LapSuspicion> flags() const override { return m_race.engine().suspicions(); }
    // The flag index is passed unchanged to the engine's suspicion list, which flags() returns.
    bool resolveFlag(int index, bool accept, QString *error) override
    {
        return m_race.engine().resolveSuspicion(index, accept, error);
    }

private:
    RaceController &m_race;
};

class ArchiveDesk : public DirectionDesk {
public:
    explicit ArchiveDesk(qint64 raceId) : m_raceId(raceId) { reload(); }
    bool live() const override { return false; }
    qint64 raceId() const override { return m_raceId; }
    QVector<DeskCar> cars() const override { return m_cars; }
    QVector<Decision> decisions() const override { return m_decisions; }
    std::optional<Decision> decide(const Decision &d, QString *error) override
    {
        std::optional<Decision> made;
        {
            ArchiveConnection db(archivePath(), true);
            if (!db.isOpen()) {
                if (error)
                    *error = QStringLiteral("the race archive cannot be opened");
                return std::nullopt;
            }
            made = raceresults::decide(db.db(), m_raceId, d, error);
        }
        // The desk reloads even when the decision failed, so it always shows what the archive now
        // holds.
        reload();
        return made;
    }

private:
    void reload()
    {
        // The lists are cleared first, so an archive that cannot be opened or a race that is not
        // found leaves an empty desk rather than stale rows.
        m_cars.clear();
        m_decisions.clear();
        ArchiveConnection db(archivePath());
        if (!db.isOpen())
            return;
        const std::optional<RaceResult> race = raceresults::load(db.db(), m_raceId);
        if (!race)
            return;
        for (const DriverResult &d : race->drivers) {
            DeskCar c;
            c.row = d.standing.row;
            c.car = d.car;
            c.driver = d.standing.driver;
            c.controller = d.controller;
            c.laps = d.standing.laps;
            c.totalMs = d.standing.totalMs;
            c.mark = d.standing.mark;
            c.disqualified = d.standing.disqualified;
            c.counted = d.countedLaps;
            m_cars.append(c);
        }
        // Sorting by row gives the archive desk the same order as the live desk.
        std::sort(m_cars.begin(), m_cars.end(), [](const DeskCar &a, const DeskCar &b) { return a.row < b.row; });
        m_decisions = race->decisions;
        markLaps(m_cars, m_decisions);
    }

    qint64 m_raceId;
    QVector<DeskCar> m_cars;
    QVector<Decision> m_decisions;
};
}

std::unique_ptr<DirectionDesk> liveDesk(RaceController &race)
{
    return std::make_unique<LiveDesk>(race);
}

std::unique_ptr<DirectionDesk> archiveDesk(qint64 raceId)
{
    return std::make_unique<ArchiveDesk>(raceId);
}
}
