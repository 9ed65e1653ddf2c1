/*
 * Serves the live timing web page, its JSON API and a WebSocket event stream, all behind a
 * LiveGate that screens each connection first. The race program calls the race methods
 * (raceStarted, lapCounted, raceEnded and the others), which pass through m_state to produce an
 * event that publish sends to every client at once, followed shortly by a full snapshot. Page and
 * API requests are rate limited per address; race lists and results are read from the archive file
 * and cached briefly. Timers keep idle clients fed, ping them to drop those that never answer, and
 * return freed heap memory after a flood of work.
 */
#include "live/liveserver.h"
#include "live/freedmemory.h"
#include "live/livegate.h"
#include "archive/archiveconnection.h"
#include "results/raceresults.h"
#include "results/resultexport.h"

#include <QFile>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>


namespace zvt {
namespace {
// Reads a file of the page from the ":/live/" resources; an empty body if it cannot be opened.
QByteArray resource(const QString &name)
{
    QFile f(QStringLiteral(":/live/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every answer says what it is and that it is not to be guessed at or kept.
QHttpServerResponse reply(const QByteArray &mime, const QByteArray &body,
                          QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok,
                          const QList<QPair<QByteArray, QByteArray>> &more = {})
{
    // Extra headers go after the three fixed ones, so a caller can add to them (Retry-After) but
    // cannot replace them.
    QHttpServerResponse r(mime, body, status);
    QList<QPair<QByteArray, QByteArray>> headers{
        {QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff")},
        {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")},
        {QByteArrayLiteral("Content-Security-Policy"),
         QByteArrayLiteral("default-src 'self'; connect-src 'self' ws: wss:; img-src 'self'")}};
    headers += more;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QHttpHeaders all = r.headers();
    for (const auto &h : headers)
        all.append(h.first, h.second);
    r.setHeaders(std::move(all));
#else
    for (const auto &h : headers)
        r.addHeader(h.first, h.second);
#endif
    return r;
}

QHttpServerResponse notFound()
{
    return reply("text/plain; charset=utf-8", "not found\n", QHttpServerResponse::StatusCode::NotFound);
}

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Picks the content type from the file's leading bytes, not from its name; an empty result makes
// the flag route answer 404.
QByteArray imageType(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG"))
        return "image/png";
    if (bytes.startsWith("GIF8"))
        return "image/gif";
    if (bytes.startsWith("\xFF\xD8"))
        return "image/jpeg";
    if (bytes.startsWith("BM"))
        return "image/bmp";
    return QByteArray();
}
}

LiveServer::LiveServer(QString archivePath, const Options &options, QObject *parent)
    : QObject(parent), m_archivePath(std::move(archivePath)), m_options(options), m_http(this),
      m_webSockets(QStringLiteral("zvt"), QWebSocketServer::NonSecureMode, this), m_snapshotSoon(this),
      m_keepAlive(this), m_ping(this), m_tidy(this), m_pageLimit(options.pagesPerSecond, options.pagesBurst),
      m_racesLimit(options.racesPerSecond, options.racesBurst)
{
    // Both rate limits and the races cache read this clock, so all their times count from the
    // server's creation.
    m_clock.start();
    // The members are children, so the whole server moves to its thread.
    m_snapshotSoon.setSingleShot(true);
    m_snapshotSoon.setInterval(options.snapshotDelayMs);
    // Fires once per burst: setPart and publish start it only when it is idle, so many changes
    // produce a single snapshot snapshotDelayMs after the first.
    connect(&m_snapshotSoon, &QTimer::timeout, this, [this] { sendToAll(json(currentSnapshot())); });
    // Started by each message to all, and by a client arriving when it is not running.
    m_keepAlive.setSingleShot(true);
    m_keepAlive.setInterval(options.keepAliveMs);
    connect(&m_keepAlive, &QTimer::timeout, this, [this] {
        if (!m_clients.isEmpty())
            sendToAll(json(currentSnapshot()));
    });
    // Every 4 s tidyAfterFlood compares the work counter with its previous tick.
    m_tidy.setInterval(4000);
    connect(&m_tidy, &QTimer::timeout, this, &LiveServer::tidyAfterFlood);
    m_tidy.start();
    // qMax keeps the interval at least 1 ms; a pingIntervalMs of 0 or less means the timer is
    // never started.
    m_ping.setInterval(qMax(1, options.pingIntervalMs));
    connect(&m_ping, &QTimer::timeout, this, &LiveServer::pingClients);
    connect(&m_webSockets, &QWebSocketServer::newConnection, this, &LiveServer::webSocketArrived);
    // Measures the time since the last published event, which currentSnapshot adds to the race
    // time.
    m_sinceEvent.start();
    setUpRoutes();
}

LiveServer::~LiveServer()
{
    close();
}

int LiveServer::refused() const
{
    return m_gate ? m_gate->refused() : 0;
}

int LiveServer::openConnections() const
{
    return m_gate ? m_gate->openConnections() : 0;
}

quint16 LiveServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    // Any earlier gate and its clients go first, so calling listen again moves the server to the
    // new address and port.
    close();
    LiveGate::Limits limits;
    limits.maxConnections = m_options.maxConnections;
    limits.maxPerAddress = m_options.maxPerAddress;
    limits.reservedForPages = m_options.reservedForPages;
    limits.headerTimeoutMs = m_options.headerTimeoutMs;
    limits.maxHeaderBytes = m_options.maxHeaderBytes;
    m_gate = new LiveGate(limits, this);
    if (!m_gate->listen(address, port)) {
        if (error)
            *error = m_gate->errorString();
        delete m_gate;
        m_gate = nullptr;
        // 0 signals failure; a successful listen returns the port actually bound, which differs
        // from the one asked for when that is 0.
        return 0;
    }
    // Only upgrades that became clients count: a failed handshake leaves no trace.
    m_gate->otherConnections = [this] { return int(m_clients.size()); };
    m_gate->otherConnectionsFrom = [this](const QString &address) { return clientsFrom(address); };
    connect(m_gate, &LiveGate::webSocketRequest, this,
            [this](QTcpSocket *socket) { m_webSockets.handleConnection(socket); });
    m_http.bind(m_gate);
    return m_gate->serverPort();
}

void LiveServer::close()
{
    m_keepAlive.stop();
    m_ping.stop();
    m_heardAt.clear();
    // std::exchange empties m_clients before the aborts, and disconnect(this) removes the
    // disconnected handler, so forgetClient never touches the list being walked and
    // openConnections reports no clients.
    for (QWebSocket *c : std::exchange(m_clients, {})) {
        c->disconnect(this);
        c->abort();
        c->deleteLater();
    }
    if (m_gate) {
        // Keeps the work counter used by tidyAfterFlood from falling back when the gate and its
        // count are discarded.
        m_requests += m_gate->seen(); // its connections stay counted in the work done
        m_gate->close();
        m_gate->deleteLater();
        m_gate = nullptr;
    }
}

void LiveServer::setUpRoutes()
{
    using Method = QHttpServerRequest::Method;
    // A resource of the page, within the address's share of requests.
    auto page = [this](const QByteArray &mime, const QString &name) {
        // Each route made by page is its own handler capturing the type and resource name; refused
        // counts the request and may answer 429 instead.
        return [this, mime, name](const QHttpServerRequest &request) {
            if (auto no = refused(request, m_pageLimit))
                return std::move(*no);
            return reply(mime, resource(name));
        };
    };
    m_http.route(QStringLiteral("/"), Method::Get, page("text/html; charset=utf-8", QStringLiteral("index.html")));
    m_http.route(QStringLiteral("/app.js"), Method::Get,
                 page("text/javascript; charset=utf-8", QStringLiteral("app.js")));
    m_http.route(QStringLiteral("/style.css"), Method::Get, page("text/css; charset=utf-8", QStringLiteral("style.css")));
    m_http.route(QStringLiteral("/sw.js"), Method::Get, page("text/javascript; charset=utf-8", QStringLiteral("sw.js")));
    m_http.route(QStringLiteral("/api/snapshot"), Method::Get, [this](const QHttpServerRequest &request) {
        if (auto no = refused(request, m_pageLimit))
            return std::move(*no);
        return reply("application/json", json(currentSnapshot()));
    });
    m_http.route(QStringLiteral("/api/races"), Method::Get, [this](const QHttpServerRequest &request) {
        if (auto no = refused(request, m_racesLimit))
            return std::move(*no);
        bool found = false;
        // Race id 0 is the cache key for the list of all races; the list always counts as found.
        return reply("application/json", cachedRacesJson(0, &found));
    });
    m_http.route(QStringLiteral("/api/races/<arg>"), Method::Get, [this](qint64 id, const QHttpServerRequest &request) {
        if (auto no = refused(request, m_racesLimit))
            return std::move(*no);
        bool found = false;
        const QByteArray body = cachedRacesJson(id, &found);
        return found ? reply("application/json", body) : notFound();
    });
    m_http.route(QStringLiteral("/flag/<arg>"), Method::Get, [this](int row, const QHttpServerRequest &request) {
        if (auto no = refused(request, m_pageLimit))
            return std::move(*no);
        // Only rows 1 to 6 are looked up; any other row, or a row whose file was not loaded, gives
        // 404.
        const QByteArray bytes = row >= 1 && row <= 6 ? m_flags.at(size_t(row)) : QByteArray();
        return imageType(bytes).isEmpty() ? notFound() : reply(imageType(bytes), bytes);
    });
}

std::optional<QHttpServerResponse> LiveServer::refused(const QHttpServerRequest &request, RateLimit &limit)
{
    ++m_requests;
    const QString address = LiveGate::addressKey(request.remoteAddress());
    const qint64 now = m_clock.elapsed();
    // A request the address's share allows gets no response here, and the route goes on to answer
    // it.
    if (limit.take(address, now))
        return std::nullopt;
    ++m_limited;
    // Retry-After tells the client how many seconds until RateLimit would let this address through
    // again.
    return reply("text/plain; charset=utf-8", "too many requests\n", QHttpServerResponse::StatusCode::TooManyRequests,
                 {{QByteArrayLiteral("Retry-After"), QByteArray::number(limit.retryAfterSeconds(address, now))}});
}

QByteArray LiveServer::cachedRacesJson(qint64 raceId, bool *found)
{
    const qint64 now = m_clock.elapsed();
    const auto it = m_racesCache.constFind(raceId);
    // An entry younger than racesCacheMs is answered with its stored body and found flag, so a 404
    // is cached too.
    if (it != m_racesCache.cend() && now - it->atMs < m_options.racesCacheMs) {
        *found = it->found;
        return it->body;
    }
    const QByteArray body = racesJson(raceId, found);
    // The whole cache is dropped once it holds 16 entries: a 17th race id clears all 16, then is
    // stored alone.
    if (m_racesCache.size() >= 16)
        m_racesCache.clear(); // a handful of races looked at now and then; no more is worth keeping
    m_racesCache.insert(raceId, Cached{body, *found, now});
    return body;
}

void LiveServer::racesChanged()
{
    m_racesCache.clear();
}

QByteArray LiveServer::racesJson(qint64 raceId, bool *found) const
{
    // The archive is opened for each uncached request and closed when this object goes out of
    // scope.
    ArchiveConnection archive(m_archivePath, false, 1000);
    *found = false;
    if (!archive.isOpen()) {
        *found = raceId == 0; // no archive yet: no race
        return raceId == 0 ? QByteArrayLiteral("{\"races\":[]}") : QByteArray();
    }
    if (raceId == 0) {
        QJsonArray races;
        for (const RaceSummary &r : raceresults::list(archive.db()))
            races.append(QJsonObject{{QStringLiteral("id"), r.id},
                                     {QStringLiteral("startedAt"), r.startedAt},
                                     {QStringLiteral("mode"), r.modeWord},
                                     {QStringLiteral("laps"), r.laps},
                                     {QStringLiteral("drivers"), r.drivers},
                                     {QStringLiteral("winner"), r.winner},
                                     {QStringLiteral("status"), r.status}});
        *found = true;
        return json(QJsonObject{{QStringLiteral("races"), races}});
    }
    const auto race = raceresults::load(archive.db(), raceId);
    *found = race.has_value();
    // A race id with no stored race gives an empty body and found false, which the route turns
    // into 404.
    return race ? json(resultexport::raceJson(*race)) : QByteArray();
}

QJsonObject LiveServer::currentSnapshot() const
{
    QJsonObject s = m_state.snapshot();
    // A running clock advances the stored race time by the time since the last event: raceMs 60000
    // and 1500 ms since give 61500.
    if (s.value(QStringLiteral("clockRunning")).toBool())
        s.insert(QStringLiteral("raceMs"), s.value(QStringLiteral("raceMs")).toInteger() + m_sinceEvent.elapsed());
    return s;
}

void LiveServer::webSocketArrived()
{
    while (m_webSockets.hasPendingConnections()) {
        QWebSocket *c = m_webSockets.nextPendingConnection();
        // The server takes ownership of the socket from the WebSocket server, so close and the
        // disconnected handler decide when it is deleted.
        c->setParent(this);
        m_clients.append(c);
        // A new client counts as just heard from, so the next ping round cannot drop it before it
        // has had a chance to answer.
        m_heardAt.insert(c, m_clock.elapsed());
        connect(c, &QWebSocket::disconnected, this, [this, c] {
            forgetClient(c);
            c->deleteLater();
        });
        // Only a pong refreshes the time; pingClients drops a client whose last pong is older than
        // pongTimeoutMs.
        connect(c, &QWebSocket::pong, this, [this, c] { m_heardAt.insert(c, m_clock.elapsed()); });
        // The page and tools send nothing that matters: a client talking is ignored.
        c->sendTextMessage(QString::fromUtf8(json(currentSnapshot())));
    }
    // Both timers start with the first client; the ping timer stops again when the last one
    // leaves.
    if (m_options.keepAliveMs > 0 && !m_keepAlive.isActive())
        m_keepAlive.start();
    if (m_options.pingIntervalMs > 0 && !m_ping.isActive())
        m_ping.start();
}

void LiveServer::tidyAfterFlood()
{
    // Thousands of connections or requests leave the C library holding the
    // memory they used; once they have passed, it goes back to the system.
    const qint64 work = m_requests + (m_gate ? m_gate->seen() : 0);
    // Work is requests answered plus connections the gate saw; a tick with fewer than 200 new
    // since the previous one counts as quiet.
    const bool quietNow = work - m_workAtTick < 200;
    m_workAtTick = work;
    // Memory goes back only after more than 2000 units of work since the last time: at 5000 work,
    // last give-back 2500 and last tick 4900, it runs.
    if (quietNow && work - m_workAtGiveBack > 2000) {
        m_workAtGiveBack = work;
        giveBackFreedMemory();
    }
}

void LiveServer::forgetClient(QWebSocket *c)
{
    m_clients.removeAll(c);
    m_heardAt.remove(c);
    // The keep-alive timer is left to run: its handler checks for clients itself and sends nothing
    // when there are none.
    if (m_clients.isEmpty())
        m_ping.stop();
}

int LiveServer::clientsFrom(const QString &address) const
{
    int n = 0;
    // Counts open stream clients from one address, in the same form as the gate's address key, for
    // the per-address limit.
    for (const QWebSocket *c : m_clients)
        n += LiveGate::addressKey(c->peerAddress()) == address ? 1 : 0;
    return n;
}

void LiveServer::pingClients()
{
    // A browser answers a ping by itself; a client that does not read never
    // does, and holds a connection someone else could use.
    const qint64 now = m_clock.elapsed();
    // The copy is walked because abort can emit disconnected at once, and its handler removes the
    // client from m_clients.
    const QVector<QWebSocket *> clients = m_clients;
    for (QWebSocket *c : clients) {
        // A client missing from m_heardAt takes now as its time and is pinged, not dropped.
        if (now - m_heardAt.value(c, now) > m_options.pongTimeoutMs) {
            ++m_dropped;
            c->abort();
            continue;
        }
        c->ping();
    }
}

void LiveServer::sendToAll(const QByteArray &text)
{
    const QString message = QString::fromUtf8(text);
    // Walked as a copy for the same reason as in pingClients: abort may remove the client while
    // the loop runs.
    const QVector<QWebSocket *> clients = m_clients;
    for (QWebSocket *c : clients) {
        // A client that does not read is dropped, never waited for.
        if (c->bytesToWrite() > m_options.maxQueuedBytes) {
            ++m_dropped;
            c->abort();
            continue;
        }
        c->sendTextMessage(message);
    }
    // Restarting keep-alive after each message means it fires only after keepAliveMs without any
    // message to all.
    if (m_options.keepAliveMs > 0 && !m_clients.isEmpty())
        m_keepAlive.start();
}

void LiveServer::setPart(const QString &key, const QJsonObject &part)
{
    m_state.setPart(key, part);
    if (!m_snapshotSoon.isActive())
        m_snapshotSoon.start();
}

void LiveServer::publish(const QJsonObject &event)
{
    // State methods may return an empty object when nothing is to be told, and then no message and
    // no snapshot follow.
    if (event.isEmpty())
        return;
    // Restarted before sending, so snapshots taken after this event add only the time that passed
    // since it.
    m_sinceEvent.restart();
    sendToAll(json(event));
    if (!m_snapshotSoon.isActive())
        m_snapshotSoon.start();
}

void LiveServer::loadFlags(const RaceStart &start)
{
    // Flags from the previous race are cleared first, so rows without a flag in this race give
    // 404.
    m_flags.fill(QByteArray());
    for (const RaceEntry &e : start.entries) {
        if (e.row < 1 || e.row > 6 || e.flagPath.isEmpty())
            continue;
        // The race's own flag files (never a path from a request), kept small.
        QFile f(e.flagPath);
        // A file larger than 256 KiB, or one that cannot be opened, leaves its row empty.
        if (f.open(QIODevice::ReadOnly) && f.size() <= 256 * 1024)
            m_flags[size_t(e.row)] = f.readAll();
    }
}

void LiveServer::raceStarted(const RaceStart &start, const QString &modeText)
{
    // Starting, resuming, ending, deciding or leaving a race changes what the archive holds, so
    // the cached race lists and results are dropped.
    racesChanged();
    loadFlags(start);
    publish(m_state.started(start, modeText));
}

void LiveServer::raceResumed(const RaceStart &start, const QString &modeText, qint64 raceMs,
                             const QVector<LiveState::Line> &atCut)
{
    racesChanged();
    loadFlags(start);
    publish(m_state.resumed(start, modeText, raceMs, atCut));
}

void LiveServer::lapCounted(const LapCount &lap, qint64 countedAtMs)
{
    QJsonObject event = m_state.lap(lap);
    // countedAt is added only to a real lap event and only when the counting time is above 0.
    if (!event.isEmpty() && countedAtMs > 0)
        event.insert(QStringLiteral("countedAt"), countedAtMs);
    publish(event);
}

void LiveServer::carOut(int row, RaceEvents::OutReason why, qint64 raceMs)
{
    publish(m_state.out(row, why, raceMs));
}

void LiveServer::phaseChanged(LiveState::Phase phase, qint64 raceMs, const QString &why)
{
    publish(m_state.phase(phase, raceMs, why));
}

void LiveServer::raceEnded(const QVector<StandingLine> &standings, qint64 raceMs)
{
    racesChanged();
    publish(m_state.ended(standings, raceMs));
}

void LiveServer::recordLap(int row, qint64 lapMs, RaceEvents::Record kind)
{
    publish(m_state.record(row, lapMs, kind));
}

void LiveServer::carCorrected(const CorrectedCar &car)
{
    publish(m_state.corrected(car));
}

void LiveServer::decided(const Decision &d, const QString &line)
{
    racesChanged();
    publish(m_state.decided(d, line));
}

void LiveServer::raceLeft(qint64 raceMs)
{
    racesChanged();
    publish(m_state.leftRace(raceMs));
}
}
