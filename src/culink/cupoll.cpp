#include "culink/cupoll.h"
#include "culink/cuframer.h"
#include "culink/cumessage.h"
#include "culink/cutables.h"
#include "culink/laptime.h"
#include "culink/portservice.h"
#include "shell/clock.h"
#include "shell/holders.h"

#include <memory>

namespace zvt {
namespace {
constexpr int kFailLimit = 10;         // out at the cycle in which failcount exceeds it
constexpr qint64 kLapCapMs = 9999999;  // longest lap the table can show
constexpr int kFlushBurst = 10;
// A port whose answers never settle (a CU chattering without pause) must not
// hang the race start; after this many bursts the flush moves on.
constexpr int kFlushMaxBursts = 20;
constexpr int kPausePorts = 4;         // ports with a pause sum

const QString kCuOut = QStringLiteral("CUAUS");
const QString kChaos = QStringLiteral("CHAOS");
const QString kAmpel = QStringLiteral("AMPEL");

// Never destroyed at program exit: objects in other files (the race control)
// clear their hooks on it from their own static destructors, which may run
// after this file's.
CuPoller *g_poller = nullptr;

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
}

CuPoller::CuPoller() = default;

CuPoller &cupoller()
{
    if (!g_poller)
        g_poller = new CuPoller;
    return *g_poller;
}

void resetCuPoller()
{
    delete g_poller;
    g_poller = new CuPoller;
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

void CuPoller::resumeCar(int port, int car, qint64 cuTimerMs, bool overAGap)
{
    if (port < 1 || port > 8 || car < 1 || car > 8)
        return;
    m_ports[size_t(port)].lasttimer[size_t(car)] = qMax<qint64>(0, cuTimerMs);
    m_ports[size_t(port)].afterResume[size_t(car)] = overAGap;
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
    ensureCuTables();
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
        // before the race start is not a lap of this race.
        QByteArray answer;
        for (int burst = 0; burst < kFlushMaxBursts; ++burst) {
            QByteArray previous;
            for (int i = 0; i < kFlushBurst; ++i) {
                previous = answer;
                port->write(cu::pollCommand());
                answer = port->readAll();
                if (cu::isNoAnswer(answer))
                    answer.clear();
            }
            if (answer == previous)
                break;
        }
        m_ports[size_t(r)].framer.discard(answer);
    }
}

void CuPoller::portFailed(int r)
{
    Port &p = m_ports[size_t(r)];
    // Once per outage: the hold screen stays until the CU answers again.
    p.failureHeld = true;
    p.failcount = 0;
    configform().Dzeitgeberinfo.tag = kCuOut;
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

    ConfigForm &cf = configform();
    // The CU fell silent.
    if (p.failcount > kFailLimit) {
        cf.Dzeitgeberinfo.tag = kCuOut;
        p.failcount = 0;
        beginHold(Hold::CuOut);
        return false;
    }

    p.framer.setLapsOnly(isLapCounter(r));
    const cu::Framer::Cycle cycle = p.framer.next(raw);
    // A new answer after the CU was away: it is back.
    if (answered && cycle.fresh && cf.Dzeitgeberinfo.tag == kCuOut) {
        cf.Dzeitgeberinfo.tag.clear();
        p.failcount = 0;
    }

    // The CU stopped the race: start light state 1 in a full status.
    const bool chaos = answered && raw.size() == 17 && raw.at(10) == '1';
    if (chaos) {
        cf.Dzeitgeberinfo.tag = kChaos;
        beginHold(Hold::Chaos);
    }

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
        lap.lapMs -= pause;
        lap.afterPause = true;
        pause = 0;
    }
    last = lap.cuTimerMs;
    lap.afterResume = std::exchange(m_ports[size_t(r)].afterResume[size_t(lap.car)], false);
    m_feed.putLap(lap);
    setCuCell(configform().Dtime, r, lap.car, lapTimeText(lap.lapMs));
}

void CuPoller::processFuel(int r, const QString &m)
{
    if (m.size() <= 13)
        return;
    const auto status = cu::decodeStatus(m);
    if (!status || !status->fuel)
        return;
    ConfigForm &cf = configform();
    for (int c = 1; c <= 6; ++c) {
        const int v = (*status->fuel)[size_t(c - 1)];
        m_feed.putFuel(r, c, v);
        const QString old = cf.Dtank.text(r, c);
        setCuCell(cf.Dtankalt, r, c, old);
        bool ok = false;
        const int oldValue = old.toInt(&ok);
        if (!ok || oldValue != v)
            setCuCell(cf.Dtank, r, c, QString::number(v));
    }
}

void CuPoller::beginHold(Hold why)
{
    m_hold = why;
    menu(QStringLiteral("!01!03!05,AUS"));
    menu(QStringLiteral("!10,AN"));
    activities(false);
    if (why == Hold::Chaos)
        m_pausestart = clock().nowMs();
    configform().temp7.tag = kAmpel;
    if (m_hooks.openStartLight)
        m_hooks.openStartLight();
}

bool CuPoller::releaseIfDone()
{
    if (m_hold == Hold::None || !configform().temp7.tag.isEmpty())
        return false;
    const Hold why = m_hold;
    m_hold = Hold::None;
    if (why == Hold::Chaos) {
        const qint64 d = clock().nowMs() - m_pausestart;
        for (int p = 1; p <= kPausePorts; ++p)
            for (int c = 1; c <= 8; ++c)
                m_pausesum[size_t(p)][size_t(c)] += d;
    }
    menu(QStringLiteral("!05,AN"));
    menu(QStringLiteral("!10,AUS"));
    activities(true);
    return true;
}

void CuPoller::keepRead(int port, const QByteArray &raw)
{
    if (port >= 1 && port <= 8)
        m_ports[size_t(port)].framer.keep(raw);
}

void CuPoller::abandonHold()
{
    if (m_hold == Hold::None)
        return;
    m_hold = Hold::None;
    ConfigForm &cf = configform();
    cf.temp7.tag.clear();
    if (cf.Dzeitgeberinfo.tag == kChaos || cf.Dzeitgeberinfo.tag == kCuOut)
        cf.Dzeitgeberinfo.tag.clear();
}
}
