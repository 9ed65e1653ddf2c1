/*
 * Carries the race events over to a LiveServer that runs on a thread of its own. The constructor
 * connects each RaceEvents signal to a lambda that works out on this side whatever the server
 * cannot (mode text, the drivers' names, the wall-clock time, a resumed car's lines) and post()s a
 * call that runs queued on the server's thread, in posting order. post() and inspect() do nothing
 * until start() has created the server; start() creates it once, moves it to the thread, then sets
 * it up and listens under a blocking call, replaying the words and parts kept here.
 */
#include "live/livetiming.h"
#include "race/carcorrection.h"
#include "race/resumepoint.h"

#include <QMap>

#include <QDateTime>
#include <QNetworkInterface>

namespace zvt {
// One line per grid row, kept in a map so the result comes out in ascending row order; records for
// rows not on the grid are skipped. Laps are counted one per LapCount record rather than taken
// from lap.lap.
QVector<LiveState::Line> liveLinesAtCut(const RaceStart &start, const ResumePoint &point)
{
    QMap<int, LiveState::Line> byRow;
    for (const RaceEntry &e : start.entries) {
        LiveState::Line l;
        l.row = e.row;
        byRow.insert(e.row, l);
    }
    for (const LapCount &lap : point.laps) { // each row's laps in lap order
        const auto it = byRow.find(lap.row);
        if (it == byRow.end())
            continue;
        ++it->laps;
        it->lastMs = lap.lapMs;
        it->totalMs = lap.totalMs;
        if (lap.fuel >= 0)
            it->fuel = lap.fuel;
        if (lap.personalBest) { // the car's best so far when it was counted
            it->bestMs = lap.lapMs;
            // The best lap's number is the running count at the lap that set it.
            it->bestLap = it->laps;
        }
    }
    for (const ResumePoint::Out &o : point.outs) {
        const auto it = byRow.find(o.row);
        if (it == byRow.end())
            continue;
        it->finished = o.why == RaceEvents::OutReason::Finished;
        it->out = !it->finished;
    }
    // The race director's decisions as they stood at the cut.
    const QVector<Decision> inForce = decisionsInForce(point.decisions);
    // Each row with decisions in force gets the corrected values instead of the counted ones, and
    // is marked directed so its later laps come corrected. The elimination lap passed on is the
    // last lap's number only when the car is out and that last record is marked out; otherwise 0.
    for (auto it = byRow.begin(); it != byRow.end(); ++it) {
        const QVector<Decision> mine = decisionsOfRow(inForce, it.key());
        if (mine.isEmpty())
            continue;
        QVector<LapCount> laps;
        for (const LapCount &lap : point.laps)
            if (lap.row == it.key())
                laps.append(lap);
        const int eliminated = it->out && !laps.isEmpty() && laps.last().out ? laps.last().lap : 0;
        const CorrectedCar c = correctedCar(it.key(), correctCar(laps, mine, eliminated, false));
        it->laps = c.laps;
        it->totalMs = c.totalMs;
        it->lastMs = c.lastMs;
        it->bestMs = c.bestMs;
        it->bestLap = c.bestLap;
        it->mark = c.mark;
        it->disqualified = c.disqualified;
        it->directed = true;
    }
    return byRow.values().toVector();
}

LiveTiming::LiveTiming(RaceEvents &events, QString archivePath, const LiveServer::Options &options, QObject *parent)
    : QObject(parent), m_archivePath(std::move(archivePath)), m_options(options)
{
    m_thread.setObjectName(QStringLiteral("live timing"));
    connect(&events, &RaceEvents::raceStarted, this, [this](const RaceStart &start) {
        // Names are kept before posting so decisions can be worded with them; modeText is optional
        // and falls back to the start's mode word.
        keepDrivers(start);
        const QString mode = modeText ? modeText(start) : start.modeWord;
        post([start, mode](LiveServer &s) { s.raceStarted(start, mode); });
    });
    connect(&events, &RaceEvents::raceResumed, this,
            [this](const RaceStart &start, qint64 raceMs, const ResumePoint &point) {
                keepDrivers(start);
                // Returns early without a server, so the cut lines are not built for nothing.
                if (!m_server)
                    return;
                const QString mode = modeText ? modeText(start) : start.modeWord;
                const QVector<LiveState::Line> atCut = liveLinesAtCut(start, point);
                post([start, mode, raceMs, atCut](LiveServer &s) { s.raceResumed(start, mode, raceMs, atCut); });
            });
    connect(&events, &RaceEvents::lapCounted, this, [this](const LapCount &lap) {
        // The PC's clock is read when the signal arrives, not when the server's thread gets to the
        // call.
        const qint64 at = QDateTime::currentMSecsSinceEpoch();
        post([lap, at](LiveServer &s) { s.lapCounted(lap, at); });
    });
    connect(&events, &RaceEvents::carOut, this, [this](int row, RaceEvents::OutReason why, qint64 raceMs) {
        post([=](LiveServer &s) { s.carOut(row, why, raceMs); });
    });
    connect(&events, &RaceEvents::paused, this, [this](qint64 raceMs) {
        post([=](LiveServer &s) { s.phaseChanged(LiveState::Phase::Paused, raceMs, QString()); });
    });
    connect(&events, &RaceEvents::resumed, this, [this](qint64 raceMs) {
        post([=](LiveServer &s) { s.phaseChanged(LiveState::Phase::Running, raceMs, QString()); });
    });
    connect(&events, &RaceEvents::holdBegan, this, [this](RaceEvents::Hold why, qint64 raceMs) {
        // Any hold reason other than the two named ones is sent as "cuStopped".
        const QString text = why == RaceEvents::Hold::CuOut      ? QStringLiteral("cuOut")
                             : why == RaceEvents::Hold::LinkLost ? QStringLiteral("linkLost")
                                                                 : QStringLiteral("cuStopped");
        post([=](LiveServer &s) { s.phaseChanged(LiveState::Phase::Held, raceMs, text); });
    });
    connect(&events, &RaceEvents::holdEnded, this, [this](qint64 raceMs) {
        post([=](LiveServer &s) { s.phaseChanged(LiveState::Phase::Running, raceMs, QString()); });
    });
    connect(&events, &RaceEvents::raceEnded, this, [this](const QVector<StandingLine> &standings, qint64 raceMs) {
        post([=](LiveServer &s) { s.raceEnded(standings, raceMs); });
    });
    connect(&events, &RaceEvents::raceAbandoned, this,
            [this](qint64 raceMs) { post([=](LiveServer &s) { s.raceLeft(raceMs); }); });
    connect(&events, &RaceEvents::raceCutOff, this,
            [this](qint64 raceMs) { post([=](LiveServer &s) { s.raceLeft(raceMs); }); });
    connect(&events, &RaceEvents::carCorrected, this, [this](const CorrectedCar &car) {
        post([car](LiveServer &s) { s.carCorrected(car); });
    });
    connect(&events, &RaceEvents::decided, this, [this](const Decision &d) {
        // Worded here, in the program's language, as the board shows it.
        const QString line = decisionLine(d, m_drivers.value(d.row));
        post([d, line](LiveServer &s) { s.decided(d, line); });
    });
    // The fourth argument is not passed on.
    connect(&events, &RaceEvents::recordLap, this, [this](int row, qint64 lapMs, RaceEvents::Record kind, qint64) {
        post([=](LiveServer &s) { s.recordLap(row, lapMs, kind); });
    });
}

void LiveTiming::keepDrivers(const RaceStart &start)
{
    m_drivers.clear();
    for (const RaceEntry &e : start.entries)
        m_drivers.insert(e.row, e.driver);
}

LiveTiming::~LiveTiming()
{
    // Closes the listener while the server still exists, queues its deletion on its own thread,
    // then stops the thread and waits for it.
    stop();
    if (m_server) {
        QMetaObject::invokeMethod(m_server, &QObject::deleteLater, Qt::QueuedConnection);
        m_server = nullptr;
    }
    m_thread.quit();
    m_thread.wait();
}

void LiveTiming::post(std::function<void(LiveServer &)> fn)
{
    if (!m_server)
        return;
    LiveServer *server = m_server;
    // The server pointer is captured by value; without a server the call is dropped, not kept.
    QMetaObject::invokeMethod(server, [server, fn = std::move(fn)] { fn(*server); }, Qt::QueuedConnection);
}

void LiveTiming::inspect(const std::function<void(LiveServer &)> &fn)
{
    if (!m_server)
        return;
    LiveServer *server = m_server;
    // The caller waits until fn has run on the server's thread, which is what lets fn be captured
    // by reference.
    QMetaObject::invokeMethod(server, [server, &fn] { fn(*server); }, Qt::BlockingQueuedConnection);
}

LiveTiming::Started LiveTiming::start(const QHostAddress &address, quint16 port, const QString &waitingText)
{
    // The server and its thread are made once; a later start() reuses them. On failure result.port
    // is 0 with the reason in result.error.
    if (!m_server) {
        m_server = new LiveServer(m_archivePath, m_options);
        m_server->moveToThread(&m_thread);
        connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
        m_thread.start();
    }
    Started result;
    inspect([&](LiveServer &s) {
        s.setWaitingText(waitingText);
        if (m_words)
            s.setWords(*m_words);
        for (auto it = m_parts.constBegin(); it != m_parts.constEnd(); ++it)
            s.setPart(it.key(), it.value().toObject());
        result.port = s.listen(address, port, &result.error);
    });
    m_address = address;
    // A failed listen stores port 0, so stop() skips close() and pageAddresses() returns nothing.
    m_port = result.port;
    return result;
}

void LiveTiming::setWords(const LiveWords &words)
{
    // Kept so a later start() replays them; posting is dropped while there is no server.
    m_words = words;
    post([words](LiveServer &s) { s.setWords(words); });
}

void LiveTiming::setPart(const QString &key, const QJsonObject &part)
{
    // Mirrors LiveState::setPart: an empty part is forgotten here too, so it is not replayed.
    if (part.isEmpty())
        m_parts.remove(key);
    else
        m_parts.insert(key, part);
    post([key, part](LiveServer &s) { s.setPart(key, part); });
}

void LiveTiming::stop()
{
    // close() only runs while listening; the port is cleared either way.
    if (m_server && m_port != 0)
        inspect([](LiveServer &s) { s.close(); });
    m_port = 0;
}

QStringList LiveTiming::pageAddresses() const
{
    QStringList out;
    if (m_port == 0)
        return out;
    auto page = [this](const QHostAddress &a) { return QStringLiteral("http://%1:%2/").arg(a.toString()).arg(m_port); };
    // A specific address gives one URL; any IPv4 address lists every IPv4 address of interfaces
    // that are up and not loopback, falling back to localhost when none is found.
    if (m_address != QHostAddress::Any && m_address != QHostAddress::AnyIPv4) {
        out << page(m_address);
        return out;
    }
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        if (!(i.flags() & QNetworkInterface::IsUp) || (i.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &e : i.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                out << page(e.ip());
    }
    if (out.isEmpty())
        out << page(QHostAddress(QHostAddress::LocalHost));
    return out;
}
}
