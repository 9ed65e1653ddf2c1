#include "race/raceengine.h"
#include "culink/cutables.h"
#include "culink/laptime.h"
#include "drivers/driverlist.h"
#include "shell/clock.h"
#include "shell/holders.h"
#include "shell/sound.h"


namespace zvt {
namespace {
constexpr int kCuRow = 1; // the engine reads the first CU's row only

// Car number of a controller label: its leading whole number ("A" gives 0,
// a column the poller never fills).
int carOfLabel(const QString &label)
{
    int v = 0;
    int i = 0;
    for (; i < label.size() && i < 3 && label.at(i).isDigit() && label.at(i).unicode() < 128; ++i)
        v = v * 10 + (label.at(i).unicode() - '0');
    return (v >= 1 && v <= 8) ? v : 0;
}

int leadingInt(const QString &text, bool *ok)
{
    bool found = false;
    const QString t = text.trimmed();
    int i = 0;
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        ++i;
    qint64 v = 0;
    for (; i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 128 && v < 100000000; ++i) {
        v = v * 10 + (t.at(i).unicode() - '0');
        found = true;
    }
    *ok = found;
    return int(negative ? -v : v);
}
}

RaceEngine::RaceEngine()
{
    m_posgrid.reset();
}

void RaceEngine::changed(int r)
{
    if (m_listener)
        m_listener->rowChanged(r);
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
    // An empty line and a record of four empty fields are both free slots.
    bool allEmpty = true;
    for (const QString &f : fields)
        allEmpty = allEmpty && f.isEmpty();
    if (allEmpty)
        return;
    BoardRow &row = m_rows[size_t(r)];
    row.occupied = true;
    row.drivername = fields.at(0);
    row.carname = fields.at(1);
    row.id = fields.at(2);
    row.car = carOfLabel(row.id);
    // Only a plain file name in the flags folder: a hand-edited list must
    // not make the board open files elsewhere.
    row.flagPath = existingFlagPath(fields.at(3));
    m_posgrid.addDriver(r, row.drivername, row.carname);
    row.lapStampSet = true;
    row.lapStartMs = clock().nowMs();
    row.totalSet = true;
    row.lapClockVisible = m_settings.knockout;
}

void RaceEngine::startRace(const QString &modeWord, const QString &sollrunden, const RaceSettings &settings)
{
    ensureCuTables();
    cuTablesChanged(); // the first pass reads every cell
    m_settings = settings;
    m_state.modeWord = modeWord;
    m_state.sollrunden = sollrunden;
    bool ok = false;
    const int target = leadingInt(sollrunden, &ok);
    // Not a number: no lap limit, for the counter and the limit check alike.
    m_state.targetLaps = ok ? target : 0;
    m_state.aktlap = sollrunden;
    m_state.aktlapValue = m_state.targetLaps;
    m_state.leaderLaps = 0;

    m_posgrid.reset();
    const QStringList &drivers = tempform().fahrerlist;
    for (int r = 1; r <= rowCount; ++r) {
        resetRow(r);
        loadDriver(r, drivers.value(r - 1));
        changed(r);
    }
    if (m_listener)
        m_listener->standingsChanged();
}

void RaceEngine::updatelapclocks()
{
    const qint64 now = clock().nowMs();
    for (int r = 1; r <= rowCount; ++r) {
        BoardRow &row = m_rows[size_t(r)];
        if (!row.lapStampSet)
            continue;
        row.lapClockSet = true;
        row.lapClockMs = now - row.lapStartMs;
    }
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
    if (m_listener)
        m_listener->fuelShown(r, level);
    changed(r);
}

void RaceEngine::firstCrossing(int r)
{
    BoardRow &row = m_rows[size_t(r)];
    // The first crossing only starts the car; the time in the cell is not used.
    row.started = true;
    row.laps = 0;
    row.lastMs = 0;
    row.best = BoardRow::Best::None;
    row.flap = 0;
    row.pos.clear();
    playsound(QStringLiteral("passing.wav"), 200 + row.car);
    rankcars();
}

void RaceEngine::countedLap(int r, qint64 lapMs)
{
    BoardRow &row = m_rows[size_t(r)];
    if (m_settings.knockout && (lapMs < m_settings.knockoutMinMs || lapMs > m_settings.knockoutMaxMs))
        row.out = true; // eliminated; the lap still counts
    row.lastMs = lapMs;
    row.totalMs += lapMs;
    playsound(QStringLiteral("passing.wav"), 200 + row.car);
    row.legende.append(msToSecondsText(lapMs, 4));
    ++row.laps;
    if (row.laps > m_state.leaderLaps)
        m_state.leaderLaps = row.laps;
    m_state.aktlapValue = m_state.targetLaps > 0 ? m_state.targetLaps - m_state.leaderLaps : m_state.leaderLaps;
    m_state.aktlap = QString::number(m_state.aktlapValue);
    if (row.best == BoardRow::Best::None) {
        row.best = BoardRow::Best::Sentinel;
        row.bestMs = noLapSentinelMs;
    }
    // An eliminated car's laps never become best laps.
    if (row.bestMs > lapMs && !row.out) {
        row.best = BoardRow::Best::Set;
        row.bestMs = lapMs;
        row.flap = row.laps;
    }
    m_posgrid.writeLap(row.drivername, row.carname, row.laps, row.totalMs, row.bestMs);
    rankcars();
}

bool RaceEngine::anyStartedCarRunning() const
{
    for (int r = 1; r <= rowCount; ++r) {
        const BoardRow &row = m_rows[size_t(r)];
        if (!row.out && row.started)
            return true;
    }
    return false;
}

int RaceEngine::endStateAfterCrossing(int r)
{
    int endState = 0;
    if (m_state.restzeit <= 0)
        endState = 1;
    if (m_state.targetLaps > 0 && m_state.aktlapValue <= 0)
        endState = 1;
    if (endState == 1) {
        if (m_settings.endMode == 1) {
            m_rows[size_t(r)].out = true; // finished
            endState = anyStartedCarRunning() ? 0 : 3;
        } else if (m_settings.endMode == 2) {
            for (int k = 1; k <= rowCount; ++k) {
                if (!m_rows[size_t(k)].out) {
                    m_rows[size_t(k)].out = true;
                    if (k != r)
                        changed(k);
                }
            }
            endState = 3;
        }
    }
    // A knock-out race is over when every car that has started is out.
    if (m_settings.knockout && endState != 3)
        endState = anyStartedCarRunning() ? 0 : 3;
    return endState;
}

bool RaceEngine::processlaps()
{
    ConfigForm &cf = configform();
    // Nothing written to the tables since the last pass: its cells are all
    // taken and its gauges drawn, so only the clocks need looking at.
    const bool tablesNew = cuTablesRevision() != m_seenRevision;
    int endState = 0;
    for (int r = 1; r <= rowCount; ++r) {
        BoardRow &row = m_rows[size_t(r)];
        const int c = row.car;
        if (c >= 1 && tablesNew) {
            const QString cell = cf.Dtime.text(kCuRow, c);
            if (!cell.isEmpty()) {
                setCuCell(cf.Dtime, kCuRow, c, QString());
                bool crossed = false;
                bool counted = false;
                if (row.out) {
                    // laps of a finished or eliminated car are dropped
                } else if (!row.started) {
                    firstCrossing(r);
                    crossed = true;
                } else if (const auto lapMs = secondsTextToMs(cell)) {
                    countedLap(r, *lapMs);
                    crossed = counted = true;
                } // a cell that is not a time is dropped
                if (crossed) {
                    row.lapStampSet = true;
                    row.lapStartMs = clock().nowMs();
                    endState = endStateAfterCrossing(r);
                    changed(r);
                    // Told once the crossing is complete, finish included.
                    if (counted && m_listener)
                        m_listener->lapCounted(r, c);
                }
            }
            // Fuel gauge.
            const QString tank = cf.Dtank.text(kCuRow, c);
            if (tank != cf.Dtankalt.text(kCuRow, c))
                showfuel(r, tank.toInt());
        }
        // A car that has not crossed the line within the knock-out maximum
        // is out without waiting for its next crossing.
        if (m_settings.knockout && row.lapClockSet && !row.out && row.lapClockMs > m_settings.knockoutMaxMs) {
            row.out = true;
            changed(r);
        }
    }
    m_seenRevision = cuTablesRevision();
    bool allOut = true;
    for (int r = 1; r <= rowCount && allOut; ++r)
        allOut = m_rows[size_t(r)].out;
    if (allOut)
        endState = 3;
    return endState == 3;
}

void RaceEngine::rankcars()
{
    m_posgrid.sort(m_state.modeWord == QLatin1String("TRAINING"));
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
    if (m_listener)
        m_listener->standingsChanged();
}
}
