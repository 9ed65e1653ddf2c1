#pragma once
#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <functional>

class QTcpSocket;
class QTimer;

namespace zvt {

// The door of the live timing server: it takes every connection first and
// lets through only what the server should see. At most `maxConnections`
// at once, and at most `maxPerAddress` of them from one address, so that one
// host cannot take them all (more get "503" and are closed); event streams
// never take the last `reservedForPages`, which stay for page loads; a
// request's header block must
// arrive whole within `headerTimeoutMs` and be at most `maxHeaderBytes`
// ("431" and closed otherwise); a request with a body is refused ("413":
// the server only answers GET); a connection quiet for `idleTimeoutMs` is
// closed. A WebSocket upgrade for the event path goes to webSocketRequest;
// any other request is queued for the HTTP server (bind() it to this). It
// only finds where a header block ends and looks at three header names;
// the HTTP server parses the requests.
class LiveGate : public QTcpServer {
    Q_OBJECT
public:
    struct Limits {
        int maxConnections = 200;
        int maxPerAddress = 12; // a phone: a few page loads at once and its stream
        int reservedForPages = 40;
        int headerTimeoutMs = 10000;
        int maxHeaderBytes = 8192;
        int idleTimeoutMs = 60000;
    };
    explicit LiveGate(QObject *parent = nullptr);
    explicit LiveGate(const Limits &limits, QObject *parent = nullptr);

    int openConnections() const { return int(m_open.size()) + (otherConnections ? otherConnections() : 0); }
    int refused() const { return m_refused; }
    qint64 seen() const { return m_seen; } // connections taken or refused
    // Connections the gate handed on that count against the limits too (the
    // event stream's WebSocket clients), as their owner counts them: all of
    // them, and those from one address.
    std::function<int()> otherConnections;
    std::function<int(const QString &address)> otherConnectionsFrom;

    // An address as the limits count it (an IPv4 address mapped into IPv6 is
    // the IPv4 one).
    static QString addressKey(const QHostAddress &address);

    // What the gate makes of a header block: the verdict for the request.
    enum class Verdict { Incomplete, Http, WebSocket, TooLarge, HasBody };
    static Verdict judge(const QByteArray &buffered, int maxHeaderBytes, const QByteArray &webSocketPath);

signals:
    // A WebSocket upgrade for the event path: the socket, still unread, is
    // the receiver's from here.
    void webSocketRequest(QTcpSocket *socket);

protected:
    void incomingConnection(qintptr handle) override;

private:
    struct Watch {
        QTimer *header = nullptr;
        QTimer *idle = nullptr;
        bool handedOver = false;
        QString address;
    };
    void readable(QTcpSocket *socket);
    void refuse(QTcpSocket *socket, const QByteArray &status);
    void forget(QTcpSocket *socket);

    int connectionsFrom(const QString &address) const;

    Limits m_limits;
    QHash<QTcpSocket *, Watch> m_open;
    QHash<QString, int> m_openFrom; // m_open by address
    int m_refused = 0;
    qint64 m_seen = 0;
};
}
