#include "live/livegate.h"
#include "live/rawrefusal.h"

#include <QTcpSocket>
#include <QTimer>

namespace zvt {
namespace {
const QByteArray kEventPath = QByteArrayLiteral("/api/events");

// The value of a header in a header block (names compared without case);
// empty when it is not there.
QByteArray headerValue(const QByteArray &block, const QByteArray &name)
{
    const QList<QByteArray> lines = block.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0 && lines.at(i).left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return lines.at(i).mid(colon + 1).trimmed();
    }
    return QByteArray();
}
}

LiveGate::LiveGate(QObject *parent) : LiveGate(Limits{}, parent) {}

LiveGate::LiveGate(const Limits &limits, QObject *parent) : QTcpServer(parent), m_limits(limits)
{
    // A burst (a club's phones after the QR code went up) waits in the
    // system's queue to be taken or refused, not dropped unseen.
    setListenBacklogSize(qMax(512, 2 * limits.maxConnections));
}

LiveGate::Verdict LiveGate::judge(const QByteArray &buffered, int maxHeaderBytes, const QByteArray &webSocketPath)
{
    const int end = buffered.indexOf("\r\n\r\n");
    if (end < 0)
        return buffered.size() > maxHeaderBytes ? Verdict::TooLarge : Verdict::Incomplete;
    if (end + 4 > maxHeaderBytes)
        return Verdict::TooLarge;
    const QByteArray block = buffered.left(end);
    const QByteArray length = headerValue(block, "content-length");
    if ((!length.isEmpty() && length != "0") || !headerValue(block, "transfer-encoding").isEmpty())
        return Verdict::HasBody;
    if (headerValue(block, "upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        // "GET /api/events HTTP/1.1": only the event path upgrades.
        const QList<QByteArray> requestLine = block.left(block.indexOf('\r')).split(' ');
        const QByteArray target = requestLine.value(1);
        const QByteArray path = target.left(target.indexOf('?') >= 0 ? target.indexOf('?') : target.size());
        return path == webSocketPath ? Verdict::WebSocket : Verdict::Http;
    }
    return Verdict::Http;
}

void LiveGate::incomingConnection(qintptr handle)
{
    ++m_seen;
    const QString address = addressKey(peerAddressOf(handle));
    if (openConnections() >= m_limits.maxConnections || connectionsFrom(address) >= m_limits.maxPerAddress) {
        // Refused before a socket is made of it: a flood costs little.
        ++m_refused;
        refuseAndClose(handle, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    Watch w;
    w.address = address;
    w.header = new QTimer(socket);
    w.header->setSingleShot(true);
    w.header->setInterval(m_limits.headerTimeoutMs);
    connect(w.header, &QTimer::timeout, socket, [socket] { socket->abort(); });
    w.idle = new QTimer(socket);
    w.idle->setSingleShot(true);
    w.idle->setInterval(m_limits.idleTimeoutMs);
    connect(w.idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    m_open.insert(socket, w);
    ++m_openFrom[address];
    // Connected before the HTTP server's own handler: the gate sees each
    // piece first and may close the socket before it is read.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readable(socket); });
    connect(socket, &QTcpSocket::bytesWritten, w.idle, qOverload<>(&QTimer::start));
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        forget(socket);
        socket->deleteLater();
    });
    w.header->start();
    w.idle->start();
    if (socket->bytesAvailable() > 0)
        readable(socket);
}

void LiveGate::readable(QTcpSocket *socket)
{
    auto it = m_open.find(socket);
    if (it == m_open.end())
        return;
    it->idle->start();
    const QByteArray buffered = socket->peek(m_limits.maxHeaderBytes + 1);
    switch (judge(buffered, m_limits.maxHeaderBytes, kEventPath)) {
    case Verdict::Incomplete:
        if (!it->header->isActive())
            it->header->start(); // a new request began: its headers get the same time
        return;
    case Verdict::TooLarge:
        refuse(socket, "431 Request Header Fields Too Large");
        return;
    case Verdict::HasBody:
        refuse(socket, "413 Content Too Large");
        return;
    case Verdict::WebSocket: {
        // A small door keeps at most a fifth for pages, so streams still get in.
        const int reserved = qMin(m_limits.reservedForPages, m_limits.maxConnections / 5);
        const int streams = otherConnections ? otherConnections() : 0;
        if (streams >= m_limits.maxConnections - reserved) {
            ++m_refused;
            refuse(socket, "503 Service Unavailable");
            return;
        }
        // The WebSocket side takes the socket over; the gate lets go of it.
        const Watch w = it.value();
        forget(socket);
        disconnect(socket, nullptr, this, nullptr);
        delete w.header;
        delete w.idle;
        socket->setParent(nullptr);
        emit webSocketRequest(socket);
        return;
    }
    case Verdict::Http:
        it->header->stop();
        if (!it->handedOver) {
            it->handedOver = true;
            addPendingConnection(socket);
            emit newConnection();
            // The server reads on readyRead, and this piece's has passed: it
            // is told again, once it listens.
            QTimer::singleShot(0, socket, [socket] { emit socket->readyRead(); });
        }
        return;
    }
}

void LiveGate::refuse(QTcpSocket *socket, const QByteArray &status)
{
    forget(socket);
    disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr); // the HTTP server reads nothing more
    socket->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
    else
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A client that never reads the answer is not waited for long.
    QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
}

void LiveGate::forget(QTcpSocket *socket)
{
    const auto it = m_open.constFind(socket);
    if (it == m_open.cend())
        return;
    const auto from = m_openFrom.find(it->address);
    if (from != m_openFrom.end() && --from.value() <= 0)
        m_openFrom.erase(from);
    m_open.erase(it);
}

int LiveGate::connectionsFrom(const QString &address) const
{
    return m_openFrom.value(address) + (otherConnectionsFrom ? otherConnectionsFrom(address) : 0);
}

QString LiveGate::addressKey(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}
}
