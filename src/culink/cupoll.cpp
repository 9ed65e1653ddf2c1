#include "culink/cupoll.h"
#include "culink/cuframer.h"
#include "culink/cumessage.h"
#include "culink/portservice.h"
#include "shell/clock.h"
#include "shell/holders.h"

#include <memory>

#include <new>
namespace zvt {
namespace {
constexpr int kFailLimit = 10;         // out at the cycle in which failcount exceeds it
constexpr qint64 kLapCapMs = 9999999;  // longest lap the board can show
// The flush before a race drains the crossings the CU kept while nobody
// polled: poll, wait for the answer, until answers without a lap come twice
// in a row. A CU answers in a few milliseconds; a port that chatters or
// never settles must not hang the race start, so the drain is bounded.
constexpr int kFlushAnswerWaitMs = 40;
constexpr int kFlushQuietAnswers = 2;
constexpr qint64 kFlushLimitMs = 1000;
constexpr int kFlushMaxPolls = 64;
constexpr int kPausePorts = 4;         // ports with a pause sum

// Never destroyed at program exit: objects in other files (the race control)
// clear their hooks on it from their own static destructors, which may run
// after this file's.
CuPoller *g_poller = nullptr;    // the stand-alone one
CuPoller *g_installed = nullptr; // the race session's

PortService *racePort(int r)
{
    return (r >= 1 && r <= 8) ? configform().MSComm[size_t(r)] : nullptr;
}

// Opens a closed race port on the COM number the last search found for it.
bool ensureOpen(PortService *port, int r)
{
    if (port->isOpen())
        return true;
    port->setComNumber(configform().portlist.value(r).toInt());
    return port->open();
}

bool isLapCounter(int r)
{
    return configform().cuslots[size_t(r)].kind == CuSlot::Kind::LapCounter;
}

// Whether a read holds a lap message (whole, short or glued to others).
bool holdsLap(const QByteArray &read)
{
    if (cu::isNoAnswer(read))
        return false;
    const QString text = cu::trimAcknowledgement(cu::fromBytes(read));
    for (const QString &piece : text.split(QLatin1Char('$'), Qt::SkipEmptyParts))
        if (cu::isLapShaped(piece) || cu::isLapShaped(piece + QLatin1Char('$')))
            return true;
    return false;
}
}

CuPoller::CuPoller() = default;

CuPoller &cupoller()
{
    if (g_installed)
        return *g_installed;
    if (!g_poller)
        g_poller = new CuPoller;
    return *g_poller;
}

void installCuPoller(CuPoller *poller)
{
    g_installed = poller;
}

void resetCuPoller()
{
    // Made afresh where it was: a race control holds it by reference.
    if (!g_poller) {
        g_poller = new CuPoller;
        return;
    }
    g_poller->~CuPoller();
    new (g_poller) CuPoller;
}

void cupoll()
{
    cupoller().poll();
}

void flushcu()
{
    cupoller().flush();
}

int cuPortCount()
{
    bool ok = false;
    const int n = configform().cuports.trimmed().toInt(&ok);
    return ok ? qBound(0, n, 8) : 0;
}

qint64 CuPoller::pausesum(int port, int car) const
{
    if (port < 1 || port > kPausePorts || car < 1 || car > 8)
        return 0;
    return m_pausesum[size_t(port)][size_t(car)];
}

void CuPoller::resumeCar(int port, int car, qint64 cuTimerMs, bool overAGap, qint64 pauseMs)
{
    if (port < 1 || port > 8 || car < 1 || car > 8)
        return;
    m_ports[size_t(port)].lasttimer[size_t(car)] = qMax<qint64>(0, cuTimerMs);
    m_ports[size_t(port)].afterResume[size_t(car)] = overAGap;
    if (port <= kPausePorts)
        m_pausesum[size_t(port)][size_t(car)] = qMax<qint64>(0, pauseMs);
}

qint64 CuPoller::lasttimer(int port, int car) const
{
    if (port < 1 || port > 8 || car < 1 || car > 8)
        return 0;
    return m_ports[size_t(port)].lasttimer[size_t(car)];
}

int CuPoller::failcount(int port) const
{
    return (port >= 1 && port <= 8) ? m_ports[size_t(port)].failcount : 0;
}

int CuPoller::backlogSize(int port) const
{
    return (port >= 1 && port <= 8) ? m_ports[size_t(port)].framer.backlogSize() : 0;
}

void CuPoller::menu(const QString &command)
{
    if (m_hooks.showmenuitems)
        m_hooks.showmenuitems(command);
}

void CuPoller::activities(bool on)
{
    if (m_hooks.setRaceActivities)
        m_hooks.setRaceActivities(on);
}

void CuPoller::poll()
{
    // Never re-entered: a modal error report inside a cycle lets events run.
    if (holding() || m_busy)
        return;
    struct Busy {
        bool &flag;
        explicit Busy(bool &f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(m_busy);
    const int n = cuPortCount();
    for (int r = 1; r <= n; ++r) {
        // A hold stops the cycle; the other ports are read after it.
        if (!pollPort(r))
            return;
    }
}

void CuPoller::flush()
{
    const int n = cuPortCount();
    for (int r = 1; r <= n; ++r) {
        PortService *port = racePort(r);
        // A port that cannot be opened is left to the next poll cycle,
        // which reports it.
        if (!port || !ensureOpen(port, r))
            continue;
        // The answers of a flush are thrown away: whatever the CU kept from
        // before the race start is not a lap of this race. Each answer is
        // waited for, so none arrives after the flush to be taken as a lap.
        QByteArray last;
        int quiet = 0;
        const qint64 giveUpAt = clock().nowMs() + kFlushLimitMs;
        for (int polls = 0; quiet < kFlushQuietAnswers && polls < kFlushMaxPolls && clock().nowMs() < giveUpAt;
             ++polls) {
            if (!port->write(cu::pollCommand()))
                break;
            const QByteArray read = port->awaitAnswer(kFlushAnswerWaitMs);
            if (!cu::isNoAnswer(read))
                last = read;
            quiet = holdsLap(read) ? 0 : quiet + 1;
        }
        m_ports[size_t(r)].framer.discard(last);
    }
}

void CuPoller::portFailed(int r)
{
    Port &p = m_ports[size_t(r)];
    // Once per outage: the hold screen stays until the CU answers again.
    p.failureHeld = true;
    p.failcount = 0;
    beginHold(Hold::LinkLost);
}

bool CuPoller::pollPort(int r)
{
    Port &p = m_ports[size_t(r)];
    PortService *port = racePort(r);

    // Poll; its answer is read in the next cycle. A port that cannot be
    // opened or written (the cable is out) holds the race at once: the race
    // clock must not run on while no lap can arrive.
    bool worked = port != nullptr;
    if (port && !ensureOpen(port, r))
        worked = false;
    if (port && !port->write(cu::pollCommand()))
        worked = false;
    if (!worked) {
        // A new outage holds the race; one already held (a second CU port
        // still away after the hold ended) lets the other ports go on.
        if (p.failureHeld)
            return true;
        portFailed(r);
        return false;
    }
    p.failureHeld = false;

    // The answer to the previous cycle's poll.
    const QByteArray raw = port ? port->readAll() : QByteArray();
    const bool answered = !cu::isNoAnswer(raw);
    if (!answered)
        ++p.failcount;

    // The CU fell silent.
    if (p.failcount > kFailLimit) {
        p.failcount = 0;
        beginHold(Hold::CuOut);
        return false;
    }

    p.framer.setLapsOnly(isLapCounter(r));
    const cu::Framer::Cycle cycle = p.framer.next(raw);

    // The CU stopped the race: start light state 1 in a full status.
    const bool chaos = answered && raw.size() == 17 && raw.at(10) == '1';
    if (chaos)
        beginHold(Hold::Chaos);

    if (cycle.fresh)
        p.failcount = 0;
    if (cycle.lap)
        processLap(r, cycle.message);
    processFuel(r, cycle.message);
    return !chaos;
}

void CuPoller::processLap(int r, const QString &m)
{
    const auto decoded = cu::decodeLap(m);
    if (!decoded)
        return;
    CuLap lap;
    lap.port = r;
    lap.car = decoded->car;
    lap.cuTimerMs = decoded->timerMs;
    qint64 &last = m_ports[size_t(r)].lasttimer[size_t(lap.car)];
    if (lap.cuTimerMs < last) {
        // The CU's clock went back (a restart): all the lap can carry is the
        // clock's new reading.
        lap.afterClockRestart = true;
        lap.lapMs = lap.cuTimerMs;
    } else {
        lap.lapMs = lap.cuTimerMs - last;
    }
    // Capped: the board shows at most 9999,999.
    lap.lapMs = qMin(lap.lapMs, kLapCapMs);
    qint64 &pause = m_pausesum[size_t(r)][size_t(lap.car)];
    if (r <= kPausePorts && pause > 0) {
        // Never below 0: a lap across a restart of the CU's clock carries
        // only the clock's new reading.
        lap.lapMs = qMax<qint64>(0, lap.lapMs - pause);
        lap.afterPause = true;
        pause = 0;
    }
    last = lap.cuTimerMs;
    lap.acrossHold = std::exchange(m_ports[size_t(r)].acrossHold[size_t(lap.car)], false);
    lap.afterResume = std::exchange(m_ports[size_t(r)].afterResume[size_t(lap.car)], false);
    m_feed.putLap(lap);
}

void CuPoller::processFuel(int r, const QString &m)
{
    if (m.size() <= 13)
        return;
    const auto status = cu::decodeStatus(m);
    if (!status || !status->fuel)
        return;
    for (int c = 1; c <= 6; ++c)
        m_feed.putFuel(r, c, (*status->fuel)[size_t(c - 1)]);
}

void CuPoller::beginHold(Hold why)
{
    m_hold = why;
    menu(QStringLiteral("!01!03!05,AUS"));
    menu(QStringLiteral("!10,AN"));
    activities(false);
    if (why == Hold::Chaos)
        m_pausestart = clock().nowMs();
    if (m_hooks.openStartLight)
        m_hooks.openStartLight();
}

bool CuPoller::releaseHold()
{
    if (m_hold == Hold::None)
        return false;
    const Hold why = m_hold;
    m_hold = Hold::None;
    if (why == Hold::Chaos) {
        addPause(clock().nowMs() - m_pausestart);
    } else {
        // The cars may have driven on while the CU was away: its next laps
        // are the time driven, with nothing to take off, but they span the
        // hold.
        for (Port &p : m_ports)
            p.acrossHold.fill(true);
    }
    menu(QStringLiteral("!05,AN"));
    menu(QStringLiteral("!10,AUS"));
    activities(true);
    return true;
}

void CuPoller::addPause(qint64 ms)
{
    for (int p = 1; p <= kPausePorts; ++p)
        for (int c = 1; c <= 8; ++c)
            m_pausesum[size_t(p)][size_t(c)] += qMax<qint64>(0, ms);
}

void CuPoller::pauseRace()
{
    if (m_paused)
        return;
    m_paused = true;
    m_pausestart = clock().nowMs();
}

void CuPoller::continueRace()
{
    if (!m_paused)
        return;
    m_paused = false;
    addPause(clock().nowMs() - m_pausestart);
}

void CuPoller::keepRead(int port, const QByteArray &raw)
{
    if (port >= 1 && port <= 8)
        m_ports[size_t(port)].framer.keep(raw);
}

void CuPoller::abandonHold()
{
    m_paused = false; // a paused race left never continues
    m_hold = Hold::None;
}
}
