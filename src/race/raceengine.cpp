#include "race/raceengine.h"
#include "culink/laptime.h"
#include "drivers/driverlist.h"
#include "shell/clock.h"
#include "shell/holders.h"
#include "shell/numbertext.h"

#include <QFileInfo>

namespace zvt {
namespace {
constexpr int kCuPort = 1; // the engine counts the first CU port's laps only

// Car number of a controller label: its leading whole number of up to
// three digits ("A" gives 0, a car the CU never reports).
int carOfLabel(const QString &label)
{
    if (label.isEmpty() || label.at(0) < QLatin1Char('0') || label.at(0) > QLatin1Char('9'))
        return 0; // no blank or sign before the number
    const LeadingNumber n = leadingWholeNumber(label, 3);
    return (n.value >= 1 && n.value <= 8) ? int(n.value) : 0;
}

int leadingInt(const QString &text, bool *ok)
{
    const LeadingNumber n = leadingWholeNumber(text, 9);
    *ok = n.found;
    return int(n.value);
}
}

RaceEngine::RaceEngine()
{
    m_posgrid.reset();
}

qint64 RaceEngine::now() const
{
    return clock().nowMs();
}

void RaceEngine::changed(int r)
{
    if (m_events)
        emit m_events->rowChanged(r);
}

void RaceEngine::resetRow(int r)
{
    BoardRow &row = m_rows[size_t(r)];
    const int fuel = row.fuel; // the gauge keeps its position
    row = BoardRow{};
    row.fuel = fuel;
}

void RaceEngine::loadDriver(int r, const QString &line)
{
    QStringList fields = line.split(QLatin1Char('\t'));
    while (fields.size() < 4)
        fields.append(QString()); // a hand-edited short line: missing fields empty
    // An empty line and a record of four empty fields are both free slots:
    // no driver, not in the race.
    bool allEmpty = true;
    for (const QString &f : fields)
        allEmpty = allEmpty && f.isEmpty();
    if (allEmpty)
        return;
    seatDriver(r, fields.at(0), fields.at(1), fields.at(2), fields.at(3));
}

void RaceEngine::seatDriver(int r, const QString &driver, const QString &carName, const QString &id,
                            const QString &flag)
{
    BoardRow &row = m_rows[size_t(r)];
    row.occupied = true;
    row.drivername = driver;
    row.carname = carName;
    row.id = id;
    row.car = carOfLabel(row.id);
    // Only a plain file name in the flags folder: a hand-edited list must
    // not make the board open files elsewhere.
    row.flagPath = existingFlagPath(flag);
    m_posgrid.addDriver(r, row.drivername, row.carname);
    row.lapStampSet = true;
    row.lapStartRaceMs = raceMs();
    row.totalSet = true;
    row.lapClockVisible = m_settings.knockout;
}

void RaceEngine::resetRaceState(const QString &modeWord, const QString &sollrunden, const RaceSettings &settings)
{
    m_seenRevision = ~quint64(0); // the first pass looks at everything
    m_settings = settings;
    m_state.modeWord = modeWord;
    m_state.mode = raceModeOf(modeWord);
    m_state.sollrunden = sollrunden;
    bool ok = false;
    const int target = leadingInt(sollrunden, &ok);
    // Not a number: no lap limit, for the counter and the limit check alike.
    m_state.targetLaps = ok ? target : 0;
    m_state.aktlap = sollrunden;
    m_state.aktlapValue = m_state.targetLaps;
    m_state.leaderLaps = 0;
    m_clocksRunning = true;
    m_startMs = now();
    m_stoppedTotal = 0;
    m_leaderRow = 0;
    m_fastestMs = -1;
    for (QVector<LapCount> &laps : m_counted)
        laps.clear();
    m_countedBestMs.fill(-1);
    m_eliminatedLap.fill(0);
    m_directed.fill(false);
    m_corrected.fill(CorrectedCar{});
    m_decisions.clear();
    m_decisionsClosed = false;
    m_watch.reset();
    m_suspicions.clear();
    m_newFlag.reset();
    m_posgrid.reset();
    for (int r = 1; r <= rowCount; ++r)
        resetRow(r);
}

void RaceEngine::startRace(const QString &modeWord, const QString &sollrunden, const RaceSettings &settings,
                           const QVector<RaceEntry> *grid)
{
    resetRaceState(modeWord, sollrunden, settings);
    if (grid) {
        for (const RaceEntry &e : *grid)
            if (e.row >= 1 && e.row <= rowCount && !m_rows[size_t(e.row)].occupied && !e.driver.isEmpty())
                seatDriver(e.row, e.driver, e.carName, e.id,
                           e.flagPath.isEmpty() ? QString() : QFileInfo(e.flagPath).fileName());
    } else {
        const QStringList &drivers = tempform().fahrerlist;
        for (int r = 1; r <= rowCount; ++r)
            loadDriver(r, drivers.value(r - 1));
    }
    for (int r = 1; r <= rowCount; ++r)
        changed(r);
}

void RaceEngine::setLapCounter()
{
    m_state.aktlapValue = m_state.targetLaps > 0 ? m_state.targetLaps - m_state.leaderLaps : m_state.leaderLaps;
    m_state.aktlap = QString::number(m_state.aktlapValue);
}

void RaceEngine::resumeRace(const ResumePoint &point, const QString &sollrunden)
{
    resetRaceState(point.start.modeWord, sollrunden, point.start.settings);
    m_startMs = now() - point.raceMs;
    // When each row's car last crossed the line, in race time.
    std::array<qint64, rowCount + 1> lastCrossing{};
    lastCrossing.fill(-1);
    for (const RaceEntry &e : point.start.entries) {
        if (e.row < 1 || e.row > rowCount || m_rows[size_t(e.row)].occupied)
            continue;
        // The flag by its file name only: a stored path may point anywhere.
        seatDriver(e.row, e.driver, e.carName, e.id,
                   e.flagPath.isEmpty() ? QString() : QFileInfo(e.flagPath).fileName());
    }
    for (const ResumePoint::Started &s : point.started) {
        if (s.row < 1 || s.row > rowCount || !m_rows[size_t(s.row)].occupied)
            continue;
        m_rows[size_t(s.row)].started = true;
        lastCrossing[size_t(s.row)] = qMax(lastCrossing[size_t(s.row)], s.raceMs);
    }
    for (const LapCount &lap : point.laps) {
        if (lap.row < 1 || lap.row > rowCount || !m_rows[size_t(lap.row)].occupied)
            continue;
        BoardRow &row = m_rows[size_t(lap.row)];
        row.started = true;
        row.lastMs = lap.lapMs;
        row.lastAfterClockRestart = lap.afterClockRestart;
        row.lastAfterResume = lap.afterResume;
        row.totalMs += lap.lapMs;
        row.legende.append(msToSecondsText(lap.lapMs, 4)
                           + (lap.afterClockRestart || lap.afterResume ? QStringLiteral("*") : QString()));
        ++row.laps;
        m_state.leaderLaps = qMax(m_state.leaderLaps, row.laps);
        if (row.best == BoardRow::Best::None) {
            row.best = BoardRow::Best::Sentinel;
            row.bestMs = noLapSentinelMs;
        }
        // The engine's verdict when it counted the lap.
        if (lap.personalBest) {
            row.best = BoardRow::Best::Set;
            row.bestMs = lap.lapMs;
            row.flap = row.laps;
        }
        if (lap.fuel >= 0) {
            row.fuel = qBound(0, lap.fuel, 15);
            row.gaspercent = fuelPercentText(row.fuel);
        }
        lastCrossing[size_t(lap.row)] = qMax(lastCrossing[size_t(lap.row)], lap.raceMs);
        m_counted[size_t(lap.row)].append(lap);
        if (lap.personalBest)
            m_countedBestMs[size_t(lap.row)] = lap.lapMs;
    }
    for (const ResumePoint::Out &o : point.outs)
        if (o.row >= 1 && o.row <= rowCount && m_rows[size_t(o.row)].occupied) {
            m_rows[size_t(o.row)].out = true;
            if (o.why != RaceEvents::OutReason::Finished && !m_counted[size_t(o.row)].isEmpty()
                && m_counted[size_t(o.row)].last().out)
                m_eliminatedLap[size_t(o.row)] = m_counted[size_t(o.row)].last().lap;
        }
    if (m_state.leaderLaps > 0)
        setLapCounter();
    for (int r = 1; r <= rowCount; ++r) {
        BoardRow &row = m_rows[size_t(r)];
        if (!row.occupied)
            continue;
        if (row.laps > 0)
            m_posgrid.writeLap(row.drivername, row.carname, row.laps, row.totalMs, row.bestMs);
        // A lap clock goes on from the car's last crossing (or the start).
        row.lapStartRaceMs = qMax<qint64>(0, lastCrossing[size_t(r)]);
    }
    m_decisions = point.decisions;
    for (const Decision &d : std::as_const(m_decisions))
        if (d.row >= 1 && d.row <= rowCount && m_rows[size_t(d.row)].occupied)
            m_directed[size_t(d.row)] = true;
    for (int r = 1; r <= rowCount; ++r) {
        if (m_directed[size_t(r)])
            applyDecisions(r);
        const BoardRow &row = m_rows[size_t(r)];
        if (row.best == BoardRow::Best::Set && (m_fastestMs < 0 || row.bestMs < m_fastestMs))
            m_fastestMs = row.bestMs;
    }
    rankcars();
    const int leader = m_posgrid.rowCount() > 0 ? m_posgrid.row(0).boardRow : 0;
    m_leaderRow = leader >= 1 && m_rows[size_t(leader)].laps > 0 ? leader : 0;
    for (int r = 1; r <= rowCount; ++r)
        changed(r);
}

QVector<RaceEntry> RaceEngine::entries() const
{
    QVector<RaceEntry> out;
    for (int r = 1; r <= rowCount; ++r) {
        const BoardRow &row = m_rows[size_t(r)];
        if (row.hasDriver())
            out.append({r, row.car, row.drivername, row.carname, row.id, row.flagPath});
    }
    return out;
}

void RaceEngine::setClocksRunning(bool running)
{
    if (running == m_clocksRunning)
        return;
    m_clocksRunning = running;
    if (!running)
        m_stoppedAt = now();
    else
        m_stoppedTotal += now() - m_stoppedAt;
}

qint64 RaceEngine::lapClockMs(int r) const
{
    if (r < 1 || r > rowCount || !m_rows[size_t(r)].lapStampSet)
        return -1;
    // On race time: a lap clock stands during a pause or a hold and goes on
    // from where it stood, so a stop never counts against a knock-out car.
    return raceMs() - m_rows[size_t(r)].lapStartRaceMs;
}

QString RaceEngine::lapClockText(int r) const
{
    const qint64 ms = lapClockMs(r);
    return ms < 0 ? QString() : msToSecondsText(ms);
}

qint64 RaceEngine::raceMs() const
{
    return (m_clocksRunning ? now() : m_stoppedAt) - m_startMs - m_stoppedTotal;
}

qint64 RaceEngine::msUntilDeadline() const
{
    if (!m_settings.knockout || !m_clocksRunning)
        return -1;
    qint64 soonest = -1;
    for (int r = 1; r <= rowCount; ++r) {
        const BoardRow &row = m_rows[size_t(r)];
        if (!row.hasDriver() || row.out || !row.lapStampSet)
            continue;
        // Out once the clock is past the maximum: one millisecond after it.
        const qint64 left = qMax<qint64>(0, m_settings.knockoutMaxMs + 1 - lapClockMs(r));
        soonest = soonest < 0 ? left : qMin(soonest, left);
    }
    return soonest;
}

void RaceEngine::showfuel(int r, int level)
{
    BoardRow &row = m_rows[size_t(r)];
    level = qBound(0, level, 15);
    const QString percent = row.hasDriver() ? fuelPercentText(level) : QString();
    if (row.fuel == level && row.gaspercent == percent)
        return;
    row.fuel = level;
    row.gaspercent = percent;
    changed(r);
}

void RaceEngine::setOut(int r, RaceEvents::OutReason why)
{
    BoardRow &row = m_rows[size_t(r)];
    if (row.out)
        return;
    row.out = true;
    m_watch.setOut(r);
    if (m_events && row.hasDriver())
        emit m_events->carOut(r, why, raceMs());
}

void RaceEngine::firstCrossing(int r)
{
    BoardRow &row = m_rows[size_t(r)];
    // The first crossing only starts the car; its time is not a lap.
    row.started = true;
    row.laps = 0;
    row.lastMs = 0;
    row.best = BoardRow::Best::None;
    row.flap = 0;
    row.pos.clear();
    m_watch.crossed(r, raceMs());
    rankcars();
}

void RaceEngine::countedLap(int r, const CuLap &lap)
{
    BoardRow &row = m_rows[size_t(r)];
    const qint64 lapMs = lap.lapMs;
    // A lap across a resumed race's gap or a restart of the CU's clock is no
    // lap time the driver drove, and one across a pause or a hold began or
    // ended standing: none of them eliminates a car (the running lap clock,
    // which stood meanwhile, still puts out a car that does not come).
    const bool judged = m_settings.knockout && !lap.afterResume && !lap.afterClockRestart && !lap.afterPause
        && !lap.acrossHold;
    QVector<LapCount> &counted = m_counted[size_t(r)];
    LapCount c;
    c.row = r;
    c.car = lap.car;
    c.lap = int(counted.size()) + 1;
    c.lapMs = lapMs;
    c.cuTimerMs = lap.cuTimerMs;
    c.raceMs = raceMs();
    c.totalMs = (counted.isEmpty() ? 0 : counted.last().totalMs) + lapMs;
    c.afterPause = lap.afterPause;
    c.afterClockRestart = lap.afterClockRestart;
    c.afterResume = lap.afterResume;
    if (judged && lapMs < m_settings.knockoutMinMs)
        setOut(r, RaceEvents::OutReason::TooFast); // eliminated; the lap still counts
    else if (judged && lapMs > m_settings.knockoutMaxMs)
        setOut(r, RaceEvents::OutReason::TooSlow);
    if (row.out)
        m_eliminatedLap[size_t(r)] = c.lap;
    // The car's own best of its laps as counted, whatever the director
    // decides (the archive keeps these; the board shows the corrected one).
    qint64 &countedBest = m_countedBestMs[size_t(r)];
    if (!row.out && !lap.afterClockRestart && !lap.afterResume && (countedBest < 0 || lapMs < countedBest)) {
        countedBest = lapMs;
        c.personalBest = true;
    }
    counted.append(c);
    const bool timedWhole = !lap.afterResume && !lap.afterClockRestart && !lap.afterPause && !lap.acrossHold;
    m_newFlag = m_watch.lap(r, c.lap, lapMs, c.raceMs, timedWhole);
    row.lastMs = lapMs;
    row.lastAfterClockRestart = lap.afterClockRestart;
    row.lastAfterResume = lap.afterResume;
    row.totalMs += lapMs;
    // A car with decisions gets its corrected lap in the list (applyDecisions).
    if (!m_directed[size_t(r)])
        row.legende.append(msToSecondsText(lapMs, 4) + (lap.afterClockRestart || lap.afterResume ? QStringLiteral("*") : QString()));
    ++row.laps;
    if (row.laps > m_state.leaderLaps)
        m_state.leaderLaps = row.laps;
    setLapCounter();
    if (row.best == BoardRow::Best::None) {
        row.best = BoardRow::Best::Sentinel;
        row.bestMs = noLapSentinelMs;
    }
    // An eliminated car's laps never become best laps, nor does a lap that
    // spans a restart of the CU's clock: its time is shorter than the lap.
    if (row.bestMs > lapMs && !row.out && !lap.afterClockRestart && !lap.afterResume) {
        row.best = BoardRow::Best::Set;
        row.bestMs = lapMs;
        row.flap = row.laps;
    }
    m_posgrid.writeLap(row.drivername, row.carname, row.laps, row.totalMs, row.bestMs);
    if (m_directed[size_t(r)])
        applyDecisions(r, true);
    rankcars();
}

bool RaceEngine::anyStartedCarRunning() const
{
    for (int r = 1; r <= rowCount; ++r) {
        const BoardRow &row = m_rows[size_t(r)];
        if (!outOfRace(row) && row.started)
            return true;
    }
    return false;
}

bool RaceEngine::everyDriverOut() const
{
    bool anyDriver = false;
    for (int r = 1; r <= rowCount; ++r) {
        const BoardRow &row = m_rows[size_t(r)];
        if (!row.hasDriver())
            continue;
        if (!outOfRace(row))
            return false;
        anyDriver = true;
    }
    return anyDriver;
}

bool RaceEngine::timeIsUp() const
{
    if (m_state.restzeit <= 0)
        return true;
    // The time typed, to the millisecond: the race clock shows whole seconds.
    return m_state.raceTimeMs > 0 && raceMs() >= m_state.raceTimeMs;
}

bool RaceEngine::overAfterCrossing(int r)
{
    bool over = false;
    const bool limitReached = timeIsUp() || (m_state.targetLaps > 0 && m_state.aktlapValue <= 0);
    if (limitReached) {
        if (m_settings.endMode == 2) {
            // The winner ends it: everybody finishes now.
            for (int k = 1; k <= rowCount; ++k) {
                if (!m_rows[size_t(k)].out) {
                    setOut(k, RaceEvents::OutReason::Finished);
                    if (k != r)
                        changed(k);
                }
            }
            over = true;
        } else {
            // All cars finish: this one has; the race goes on while one runs.
            setOut(r, RaceEvents::OutReason::Finished);
            over = !anyStartedCarRunning();
        }
    }
    // A knock-out race is over when every driver in it is out.
    if (m_settings.knockout && !over)
        over = everyDriverOut();
    return over;
}

void RaceEngine::tellLap(int r, const CuLap &lap, const CuFeed &feed)
{
    const BoardRow &row = m_rows[size_t(r)];
    // The lap as counted; a car with decisions in force is told corrected
    // right after it.
    LapCount &e = m_counted[size_t(r)].last();
    e.fuel = feed.fuel(kCuPort, lap.car);
    e.place = row.pos.toInt();
    e.out = row.out;
    emit m_events->lapCounted(e);
    if (m_directed[size_t(r)])
        emit m_events->carCorrected(m_corrected[size_t(r)]);
    tellLeaderAndFastest();
}

bool RaceEngine::processlaps()
{
    static CuFeed noFeed; // none set: no laps, the lap clocks still run
    CuFeed &feed = m_feed ? *m_feed : noFeed;
    // Nothing new from the CU since the last pass: every lap is taken and
    // every gauge drawn, so only the lap clocks need looking at.
    const bool feedNew = feed.revision() != m_seenRevision;
    m_seenRevision = feed.revision();
    bool over = false;
    for (int r = 1; r <= rowCount; ++r) {
        BoardRow &row = m_rows[size_t(r)];
        const int c = row.car;
        if (c >= 1 && feedNew) {
            if (const auto lap = feed.takeLap(kCuPort, c)) {
                bool crossed = false;
                bool counted = false;
                if (row.out) {
                    // laps of a finished or eliminated car are dropped
                } else if (!row.started) {
                    firstCrossing(r);
                    crossed = true;
                    if (m_events)
                        emit m_events->carStarted(r, c, lap->cuTimerMs, raceMs());
                    checkJumpStart(r);
                } else {
                    countedLap(r, *lap);
                    crossed = counted = true;
                }
                if (crossed) {
                    row.lapStampSet = true;
                    row.lapStartRaceMs = raceMs();
                    over = overAfterCrossing(r);
                    changed(r);
                    // Told once the crossing is complete, finish included.
                    if (counted && m_events)
                        tellLap(r, *lap, feed);
                    if (counted && m_newFlag && !row.out)
                        flag(*m_newFlag);
                    m_newFlag.reset();
                }
            }
            const int level = feed.fuel(kCuPort, c);
            if (level >= 0)
                showfuel(r, level);
        }
        // A car that has not crossed the line within the knock-out maximum
        // is out without waiting for its next crossing.
        if (m_settings.knockout && !row.out && row.lapStampSet && lapClockMs(r) > m_settings.knockoutMaxMs) {
            setOut(r, RaceEvents::OutReason::NoCrossing);
            changed(r);
        }
    }
    if (m_clocksRunning)
        for (const LapSuspicion &s : m_watch.check(raceMs()))
            flag(s);
    return over || everyDriverOut();
}

void RaceEngine::flag(const LapSuspicion &s)
{
    if (s.row < 1 || s.row > rowCount || !m_rows[size_t(s.row)].hasDriver())
        return;
    if (s.kind == LapSuspicion::Kind::Phantom && m_settings.strikePhantoms) {
        decideFor(Decision::Kind::StrikeLap, s.row, s.lap, QStringLiteral("phantom lap"), Decision::By::Rule);
        return;
    }
    if (s.kind == LapSuspicion::Kind::Missed && m_settings.addMissed) {
        decideFor(Decision::Kind::AddLap, s.row, s.lap, QStringLiteral("missed lap"), Decision::By::Rule);
        return;
    }
    m_suspicions.append(s);
    markFlagged(s.row);
    if (m_events) {
        emit m_events->lapFlagged(s);
        emit m_events->flagsChanged();
    }
}

void RaceEngine::markFlagged(int r)
{
    BoardRow &row = m_rows[size_t(r)];
    const bool flagged = std::any_of(m_suspicions.cbegin(), m_suspicions.cend(),
                                     [r](const LapSuspicion &s) { return s.row == r; });
    if (row.flagged != flagged) {
        row.flagged = flagged;
        changed(r);
    }
}

bool RaceEngine::decideFor(Decision::Kind kind, int r, int lap, const QString &reason, Decision::By by, qint64 ms,
                           QString *error)
{
    Decision d;
    d.kind = kind;
    d.row = r;
    d.lap = lap;
    d.ms = ms;
    d.by = by;
    d.reason = reason;
    return decide(d, error).has_value();
}

void RaceEngine::checkJumpStart(int r)
{
    // A car that crosses the line too soon after the lights went out to
    // have reacted to them jumped the start.
    if (m_settings.startLight && raceMs() < m_settings.reactionMs)
        penaliseJumpStart(r);
}

void RaceEngine::crossedBeforeLightsOut(int car)
{
    for (int r = 1; r <= rowCount; ++r)
        if (m_rows[size_t(r)].hasDriver() && m_rows[size_t(r)].car == car)
            penaliseJumpStart(r);
}

void RaceEngine::penaliseJumpStart(int r)
{
    if (m_settings.jumpStartPenalty.isEmpty())
        return;
    // Once a car: a car that jumped and crossed again at once is one jump.
    for (const Decision &d : std::as_const(m_decisions))
        if (d.row == r && d.by == Decision::By::Rule && d.reason == QLatin1String("jump start"))
            return;
    const QString &p = m_settings.jumpStartPenalty;
    const Decision::Kind kind = p == QLatin1String("SG") ? Decision::Kind::StopAndGo
        : p == QLatin1String("L")                        ? Decision::Kind::LapPenalty
                                                         : Decision::Kind::TimePenalty;
    const qint64 ms = kind == Decision::Kind::LapPenalty ? 0 : p == QLatin1String("5") ? 5000 : 10000;
    decideFor(kind, r, 0, QStringLiteral("jump start"), Decision::By::Rule, ms);
}

bool RaceEngine::resolveSuspicion(int index, bool accept, QString *error)
{
    if (index < 0 || index >= m_suspicions.size()) {
        if (error)
            *error = QStringLiteral("there is no such flag");
        return false;
    }
    const LapSuspicion s = m_suspicions.takeAt(index);
    markFlagged(s.row);
    bool ok = true;
    if (accept && s.kind == LapSuspicion::Kind::Phantom)
        ok = decideFor(Decision::Kind::StrikeLap, s.row, s.lap, QStringLiteral("phantom lap"), Decision::By::Director, 0,
                       error);
    else if (accept && s.kind == LapSuspicion::Kind::Missed)
        ok = decideFor(Decision::Kind::AddLap, s.row, s.lap, QStringLiteral("missed lap"), Decision::By::Director, 0,
                       error);
    if (m_events)
        emit m_events->flagsChanged();
    return ok;
}

void RaceEngine::setDirectionRules(const RaceSettings &rules)
{
    m_settings.strikePhantoms = rules.strikePhantoms;
    m_settings.addMissed = rules.addMissed;
    m_settings.jumpStartPenalty = rules.jumpStartPenalty;
    m_settings.reactionMs = rules.reactionMs;
}

void RaceEngine::tellLeaderAndFastest()
{
    const int leader = m_posgrid.rowCount() > 0 ? m_posgrid.row(0).boardRow : 0;
    if (leader >= 1 && leader != m_leaderRow && m_rows[size_t(leader)].laps > 0) {
        m_leaderRow = leader;
        emit m_events->leaderChanged(leader);
    }
    for (int r = 1; r <= rowCount; ++r) {
        const BoardRow &row = m_rows[size_t(r)];
        if (row.best == BoardRow::Best::Set && (m_fastestMs < 0 || row.bestMs < m_fastestMs)) {
            m_fastestMs = row.bestMs;
            emit m_events->fastestLap(r, row.bestMs, row.flap);
        }
    }
}

void RaceEngine::applyDecisions(int r, bool newLap)
{
    BoardRow &row = m_rows[size_t(r)];
    const CarVerdict v = correctCar(m_counted[size_t(r)], decisionsOfRow(decisionsInForce(m_decisions), r),
                                    m_eliminatedLap[size_t(r)], m_decisionsClosed);
    const CorrectedCar &c = m_corrected[size_t(r)] = correctedCar(r, v);
    row.laps = c.laps;
    row.totalMs = c.totalMs;
    auto entry = [](const LapCount &l) {
        return msToSecondsText(l.lapMs, 4) + (l.afterClockRestart || l.afterResume || l.estimated ? QStringLiteral("*") : QString());
    };
    // A counted lap adds one corrected lap at the end (a lap after a struck
    // one takes its time in): a 24-hour car's list is not written anew.
    if (newLap && v.laps.size() == row.legende.size() + 1) {
        row.legende.append(entry(v.laps.last()));
    } else {
        row.legende.clear();
        ++row.legendeRevision;
        for (const LapCount &l : v.laps)
            row.legende.append(entry(l));
    }
    const LapCount last = v.laps.isEmpty() ? LapCount{} : v.laps.last();
    row.lastMs = last.lapMs;
    row.lastAfterClockRestart = last.afterClockRestart;
    row.lastAfterResume = last.afterResume || last.estimated;
    if (v.hasBest) {
        row.best = BoardRow::Best::Set;
        row.bestMs = v.bestMs;
        row.flap = v.bestLap;
    } else {
        row.best = v.lapsDriven > 0 ? BoardRow::Best::Sentinel : BoardRow::Best::None;
        row.bestMs = noLapSentinelMs;
        row.flap = 0;
    }
    row.penaltyMark = c.mark;
    row.disqualified = c.disqualified;
    m_posgrid.writeLap(row.drivername, row.carname, row.laps, row.totalMs, row.bestMs, row.disqualified);
    int leader = 0;
    for (int k = 1; k <= rowCount; ++k)
        if (m_rows[size_t(k)].hasDriver() && !m_rows[size_t(k)].disqualified)
            leader = qMax(leader, m_rows[size_t(k)].laps);
    m_state.leaderLaps = leader;
    if (leader > 0) {
        setLapCounter();
    } else {
        m_state.aktlap = m_state.sollrunden;
        m_state.aktlapValue = m_state.targetLaps;
    }
}

std::optional<Decision> RaceEngine::decide(Decision d, QString *error)
{
    auto refuse = [error](const QString &why) -> std::optional<Decision> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (d.kind == Decision::Kind::Undo) {
        const auto target = std::find_if(m_decisions.cbegin(), m_decisions.cend(),
                                         [&d](const Decision &o) { return o.id == d.undoes; });
        if (target == m_decisions.cend())
            return refuse(QStringLiteral("there is no decision %1 to undo").arg(d.undoes));
        d.row = target->row;
    }
    if (d.row < 1 || d.row > rowCount || !m_rows[size_t(d.row)].hasDriver())
        return refuse(QStringLiteral("there is no driver in row %1").arg(d.row));
    const std::optional<Decision> done = completeDecision(d, m_counted[size_t(d.row)], decisionsInForce(m_decisions), error);
    if (!done)
        return std::nullopt;
    d = *done;
    d.id = m_decisions.isEmpty() ? 1 : m_decisions.last().id + 1;
    d.car = m_rows[size_t(d.row)].car;
    d.raceMs = raceMs();
    m_decisions.append(d);
    m_directed[size_t(d.row)] = true;
    if (m_events)
        emit m_events->decided(d);
    applyDecisions(d.row);
    // The race's fastest lap as the laps now stand: a struck phantom lap
    // is no longer one, and the next real fastest lap is told again.
    m_fastestMs = -1;
    for (int r = 1; r <= rowCount; ++r)
        if (m_rows[size_t(r)].best == BoardRow::Best::Set && (m_fastestMs < 0 || m_rows[size_t(r)].bestMs < m_fastestMs))
            m_fastestMs = m_rows[size_t(r)].bestMs;
    rankcars();
    changed(d.row);
    if (m_events) {
        emit m_events->carCorrected(m_corrected[size_t(d.row)]);
        emit m_events->lapCounterChanged();
        tellLeaderAndFastest();
    }
    return d;
}

void RaceEngine::closeDecisions()
{
    if (m_decisionsClosed)
        return;
    m_decisionsClosed = true;
    for (int r = 1; r <= rowCount; ++r) {
        if (!m_directed[size_t(r)])
            continue;
        applyDecisions(r);
        changed(r);
        if (m_events)
            emit m_events->carCorrected(m_corrected[size_t(r)]);
    }
    rankcars();
}

void RaceEngine::rankcars()
{
    m_posgrid.sort(m_state.training());
    for (int r = 1; r <= rowCount; ++r) {
        BoardRow &row = m_rows[size_t(r)];
        if (!row.hasDriver())
            continue; // an empty row has no place, even beside a nameless driver
        const int place = m_posgrid.placeOf(row.drivername);
        if (place == 0)
            continue;
        const QString pos = QString::number(place);
        if (row.pos != pos) {
            row.pos = pos;
            changed(r);
        }
    }
}

QVector<StandingLine> RaceEngine::standings() const
{
    QVector<StandingLine> out;
    for (int j = 0; j < m_posgrid.rowCount(); ++j) {
        const int r = m_posgrid.row(j).boardRow;
        if (r < 1 || r > rowCount || !m_rows[size_t(r)].hasDriver())
            continue;
        const BoardRow &row = m_rows[size_t(r)];
        StandingLine l;
        l.place = int(out.size()) + 1;
        l.row = r;
        l.driver = row.drivername;
        l.carName = row.carname;
        l.laps = row.laps;
        l.totalMs = row.totalMs;
        l.bestMs = row.best == BoardRow::Best::Set ? row.bestMs : 0;
        l.bestLap = row.best == BoardRow::Best::Set ? row.flap : 0;
        l.out = row.out;
        l.mark = row.penaltyMark;
        l.disqualified = row.disqualified;
        out.append(l);
    }
    return out;
}
}
