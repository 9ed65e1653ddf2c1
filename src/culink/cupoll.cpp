#include "culink/cupoll.h"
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

QString readText(PortService *port)
{
    const QByteArray raw = port ? port->readAll() : QByteArray();
    return cu::isNoAnswer(raw) ? QString() : cu::fromBytes(raw);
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
    return (port >= 1 && port <= 8) ? int(m_ports[size_t(port)].curest.size()) : 0;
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
        Port &p = m_ports[size_t(r)];
        for (int burst = 0; burst < kFlushMaxBursts; ++burst) {
            for (int i = 0; i < kFlushBurst; ++i) {
                p.lastRead = p.cuanswer;
                port->write(cu::pollCommand());
                p.cuanswer = readText(port);
            }
            if (p.cuanswer == p.lastRead)
                break;
        }
        p.lastRead = p.cuanswer;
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

    // 2./3. Read the answer to the previous poll.
    const QByteArray raw = port ? port->readAll() : QByteArray();
    if (cu::isNoAnswer(raw)) {
        ++p.failcount;
        p.cuanswer.clear();
    } else {
        p.cuanswer = cu::fromBytes(raw);
    }

    ConfigForm &cf = configform();
    // 4. CU out.
    if (p.failcount > kFailLimit) {
        cf.Dzeitgeberinfo.tag = kCuOut;
        p.failcount = 0;
        beginHold(Hold::CuOut);
        return false;
    }

    // 5. CU back.
    if (!p.cuanswer.isEmpty() && p.cuanswer != p.lastRead && cf.Dzeitgeberinfo.tag == kCuOut) {
        cf.Dzeitgeberinfo.tag.clear();
        p.failcount = 0;
    }

    // 6. The CU stopped the race: start light state 1 in a full status.
    const bool chaos = p.cuanswer.size() == 17 && p.cuanswer.at(10) == QLatin1Char('1');
    if (chaos) {
        cf.Dzeitgeberinfo.tag = kChaos;
        beginHold(Hold::Chaos);
    }

    // 7. A read equal to the previous one as it arrived is the same answer
    // read again; it is processed once. Messages still waiting from earlier
    // reads go on being taken, one per cycle, also in such a cycle: after a
    // flush burst the CU repeats its status for seconds, and laps held back
    // that long would come out late and behind newer ones.
    const bool fresh = p.cuanswer != p.lastRead;
    if (fresh || hasWaitingMessage(p)) {
        QString m;
        if (fresh) {
            p.lastRead = p.cuanswer;
            m = p.cuanswer;
            // 8. Trim.
            if (m.endsWith(QLatin1String("J$")))
                m.chop(2);
            if (m.endsWith(QLatin1Char('J')))
                m.chop(1);
            p.failcount = 0;
        }
        // 9.-11.
        if (reassemble(r, m))
            processLap(r, m);
        processFuel(r, m);
    }
    return !chaos;
}

bool CuPoller::hasWaitingMessage(const Port &p)
{
    return p.curest.contains(QLatin1Char('$'));
}

bool CuPoller::isRzPort(int r) const
{
    return configform().cuslots[size_t(r)].cust.caption.endsWith(QLatin1String("RZ"));
}

bool CuPoller::reassemble(int r, QString &m)
{
    Port &p = m_ports[size_t(r)];
    if (isRzPort(r)) {
        m = m.left(12);
        if (cu::isLapShaped(m))
            return true;
        m.clear(); // neither lap nor fuel
        return false;
    }
    // A lap read whole is taken at once, unless complete messages from
    // earlier reads still wait: it queues behind them, or a car's newer lap
    // would be taken before its older one (the older one then looks like a
    // restart of the CU's clock, and both laps come out wrong).
    if (hasWaitingMessage(p)) {
        if (cu::isLapShaped(m) && !m.endsWith(QLatin1Char('$')))
            m += QLatin1Char('$'); // the short form: keep it apart from what follows
        m = p.curest + m;
        p.curest.clear();
    }
    for (;;) {
        for (;;) {
            if (cu::isLapShaped(m))
                return true;
            if (p.curest.isEmpty())
                break;
            m = p.curest + m;
            p.curest.clear();
        }
        const int pos = m.indexOf(QLatin1Char('$')) + 1; // 0 when there is none
        if (m.size() <= pos)
            return false;
        p.curest = m.mid(pos);
        m.truncate(pos);
        if (p.curest.size() > maxBacklog) {
            // Keep the newest text from a message boundary on; without any "$"
            // in it, it is noise and goes too.
            p.curest = p.curest.right(maxBacklog);
            const qsizetype boundary = p.curest.indexOf(QLatin1Char('$'));
            p.curest = boundary < 0 ? QString() : p.curest.mid(boundary + 1);
        }
        if (cu::isLapShaped(m))
            return true;
        if (p.curest == m) {
            p.curest.clear();
            return false;
        }
        if (m.startsWith(QLatin1String("?:")) || !hasWaitingMessage(p))
            return false;
        // Neither a lap nor a status message: noise costs no cycle, the next
        // waiting message is taken now.
        m.clear();
    }
}

void CuPoller::processLap(int r, const QString &m)
{
    const auto lap = cu::decodeLap(m);
    if (!lap)
        return;
    const int c = lap->car;
    ConfigForm &cf = configform();
    qint64 &last = m_ports[size_t(r)].lasttimer[size_t(c)];
    const qint64 t = lap->timerMs;
    qint64 lapMs = t - last;
    if (lapMs > kLapCapMs) {
        lapMs = kLapCapMs;
    } else if (t < last) {
        // The CU's clock went back (a restart): the lap is its new reading.
        bool ok = false;
        const qint64 carry = cf.unterwegszeit.text(r, c).trimmed().toLongLong(&ok);
        // Capped like any other lap: the table shows at most 9999,999.
        lapMs = qMin((ok ? carry : 0) + t, kLapCapMs);
    }
    if (r <= kPausePorts && m_pausesum[size_t(r)][size_t(c)] > 0) {
        lapMs -= m_pausesum[size_t(r)][size_t(c)];
        m_pausesum[size_t(r)][size_t(c)] = 0;
    }
    last = t;
    setCuCell(cf.Dtime, r, c, lapTimeText(lapMs));
    setCuCell(cf.unterwegszeit, r, c, QStringLiteral("0"));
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
    if (port < 1 || port > 8 || cu::isNoAnswer(raw))
        return;
    Port &p = m_ports[size_t(port)];
    // Trimmed as the cycle trims a read; a whole lap in the short form gets
    // its "$", so it stays apart from what follows and counts as waiting.
    QString text = cu::fromBytes(raw);
    // The same text read again by the next cycle is that answer, not a new one.
    p.lastRead = text;
    if (text.endsWith(QLatin1String("J$")))
        text.chop(2);
    if (text.endsWith(QLatin1Char('J')))
        text.chop(1);
    if (cu::isLapShaped(text) && !text.endsWith(QLatin1Char('$')))
        text += QLatin1Char('$');
    // Whole messages without a lap (the status) carry nothing the next
    // answer will not bring again: only laps and unfinished text wait.
    bool lap = !text.endsWith(QLatin1Char('$'));
    for (const QString &piece : text.split(QLatin1Char('$'), Qt::SkipEmptyParts))
        lap = lap || cu::isLapShaped(piece) || cu::isLapShaped(piece + QLatin1Char('$'));
    if (!lap)
        return;
    p.curest += text;
    if (p.curest.size() > maxBacklog)
        p.curest = p.curest.right(maxBacklog);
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
