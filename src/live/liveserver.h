#pragma once
#include "live/livestate.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHttpServer>
#include <QObject>
#include <QTimer>
#include <QVector>
#include <QWebSocketServer>

#include <array>

class QWebSocket;

namespace zvt {
class LiveGate;

// The live timing server (it lives on a thread of its own): the page and
// its script and style from the program's resources, the race as JSON
// (GET /api/snapshot), past races from the archive (GET /api/races,
// /api/races/ID), the flags of the cars on the grid (GET /flag/ROW, from
// memory), and the event stream (WebSocket /api/events: the snapshot on
// connecting, then each event and a new snapshot after every change, and
// the snapshot again when nothing went out for a while). It answers only GET; nothing a request says reaches the file system. A
// client whose unsent messages pass `maxQueuedBytes` is dropped.
class LiveServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        int maxConnections = 200;
        int headerTimeoutMs = 10000;
        int maxHeaderBytes = 8192;
        qint64 maxQueuedBytes = 1 << 20;
        int snapshotDelayMs = 20; // changes within it go out as one snapshot
        // A client hears at least this often (the snapshot again when nothing
        // else went out): the page tells a silent connection from a quiet
        // race. 0: never.
        int keepAliveMs = 1500;
    };
    LiveServer(QString archivePath, const Options &options, QObject *parent = nullptr);
    ~LiveServer() override;

    // Listens on the address and port; the port taken (0: none, *error says why).
    quint16 listen(const QHostAddress &address, quint16 port, QString *error);
    void close();
    int clients() const { return int(m_clients.size()); }
    int dropped() const { return m_dropped; }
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

    // The snapshot as sent, with the race time run on to now.
    QJsonObject currentSnapshot() const;

private:
    void setUpRoutes();
    void webSocketArrived();
    void publish(const QJsonObject &event);
    void sendToAll(const QByteArray &text);
    void loadFlags(const RaceStart &start);
    QByteArray racesJson(qint64 raceId, bool *found) const;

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
    std::array<QByteArray, 7> m_flags; // by board row
    int m_dropped = 0;
};
}
