#pragma once
#include "live/livestate.h"
#include "live/ratelimit.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHttpServer>
#include <QObject>
#include <QTimer>
#include <QVector>
#include <QWebSocketServer>

#include <array>
#include <optional>

class QWebSocket;
class QHttpServerRequest;
class QHttpServerResponse;

namespace zvt {
class LiveGate;

// The live timing server (it lives on a thread of its own): the page and
// its script and style from the program's resources, the race as JSON
// (GET /api/snapshot), past races from the archive (GET /api/races,
// /api/races/ID), the flags of the cars on the grid (GET /flag/ROW, from
// memory), and the event stream (WebSocket /api/events: the snapshot on
// connecting, then each event and a new snapshot after every change, and
// the snapshot again when nothing went out for a while). It answers only
// GET; nothing a request says reaches the file system. A client whose
// unsent messages pass `maxQueuedBytes`, or that has not answered a ping for
// `pongTimeoutMs`, is dropped. Requests are limited per address ("429" with
// Retry-After beyond), the past races more tightly; their list is kept and
// read anew when a race starts or ends, or after `racesCacheMs`.
class LiveServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        int maxConnections = 200;
        int maxPerAddress = 12;
        int reservedForPages = 40; // of maxConnections, never taken by event streams
        int headerTimeoutMs = 10000;
        int maxHeaderBytes = 8192;
        qint64 maxQueuedBytes = 1 << 20;
        int snapshotDelayMs = 20; // changes within it go out as one snapshot
        // A client hears at least this often (the snapshot again when nothing
        // else went out): the page tells a silent connection from a quiet
        // race. 0: never.
        int keepAliveMs = 1500;
        // Every client is pinged this often (0: never); one that has not
        // answered for pongTimeoutMs (it does not read) is dropped.
        int pingIntervalMs = 2000;
        int pongTimeoutMs = 6000;
        // Requests a second per address, and at once.
        double pagesPerSecond = 20;
        int pagesBurst = 60;
        double racesPerSecond = 2;
        int racesBurst = 10;
        int racesCacheMs = 5000;
    };
    LiveServer(QString archivePath, const Options &options, QObject *parent = nullptr);
    ~LiveServer() override;

    // Listens on the address and port; the port taken (0: none, *error says why).
    quint16 listen(const QHostAddress &address, quint16 port, QString *error);
    void close();
    int clients() const { return int(m_clients.size()); }
    int dropped() const { return m_dropped; }
    int limited() const { return m_limited; } // requests answered "429"
    int refused() const;
    int openConnections() const; // through the door, clients included
    LiveState &state() { return m_state; }

    // The race's events (called on this object's thread).
    void raceStarted(const RaceStart &start, const QString &modeText);
    // A cut-off race going on at raceMs, each car where it was at the cut.
    void raceResumed(const RaceStart &start, const QString &modeText, qint64 raceMs,
                     const QVector<LiveState::Line> &atCut);
    // countedAtMs: the PC's clock (ms since 1970) when the race counted it.
    void lapCounted(const LapCount &lap, qint64 countedAtMs = 0);
    void carOut(int row, RaceEvents::OutReason why, qint64 raceMs);
    void phaseChanged(LiveState::Phase phase, qint64 raceMs, const QString &why);
    void raceEnded(const QVector<StandingLine> &standings, qint64 raceMs);
    void recordLap(int row, qint64 lapMs, RaceEvents::Record kind);
    void carCorrected(const CorrectedCar &car);
    void decided(const Decision &d, const QString &line);
    void raceLeft(qint64 raceMs);
    void setWaitingText(const QString &text) { m_state.setWaitingText(text); }
    void setWords(const LiveWords &words) { m_state.setWords(words); }
    // A part of the page beside the race (LiveState::setPart), in the
    // snapshots from now on (one goes out soon).
    void setPart(const QString &key, const QJsonObject &part);

    // The snapshot as sent, with the race time run on to now.
    QJsonObject currentSnapshot() const;

private:
    void setUpRoutes();
    void webSocketArrived();
    void pingClients();
    void tidyAfterFlood();
    void forgetClient(QWebSocket *c);
    int clientsFrom(const QString &address) const;
    // The answer when the request's address may not ask now ("429"), none when it may.
    std::optional<QHttpServerResponse> refused(const QHttpServerRequest &request, RateLimit &limit);
    void racesChanged();
    void publish(const QJsonObject &event);
    void sendToAll(const QByteArray &text);
    void loadFlags(const RaceStart &start);
    QByteArray racesJson(qint64 raceId, bool *found) const;
    QByteArray cachedRacesJson(qint64 raceId, bool *found);

    QString m_archivePath;
    Options m_options;
    QHttpServer m_http;
    LiveGate *m_gate = nullptr;
    QWebSocketServer m_webSockets;
    QVector<QWebSocket *> m_clients;
    LiveState m_state;
    QElapsedTimer m_sinceEvent;
    QTimer m_snapshotSoon;
    QTimer m_keepAlive;
    QHash<QWebSocket *, qint64> m_heardAt; // m_clock's ms of each client's last pong
    QTimer m_ping;
    QTimer m_tidy;
    qint64 m_requests = 0; // answered, and the connections of closed doors
    qint64 m_workAtTick = 0; // connections and requests at the last tidy tick
    qint64 m_workAtGiveBack = 0; // ... when freed memory was last given back
    QElapsedTimer m_clock;
    RateLimit m_pageLimit;
    RateLimit m_racesLimit;
    struct Cached {
        QByteArray body;
        bool found = false;
        qint64 atMs = 0;
    };
    QHash<qint64, Cached> m_racesCache; // 0: the list
    std::array<QByteArray, 7> m_flags; // by board row
    int m_dropped = 0;
    int m_limited = 0;
};
}
