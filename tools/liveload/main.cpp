// zvt-liveload: many clients of the live timing event stream at once, for
// the load figures.
//
//   zvt-liveload PORT CLIENTS SECONDS
//
// Opens CLIENTS WebSocket connections to ws://127.0.0.1:PORT/api/events,
// keeps them SECONDS, and prints per run: clients connected and still
// there, lap events each client got, whether every client got every event
// in order (no gap in the sequence numbers), and the time from the race
// counting a lap to a client having it (p50, p99, max; the PC's clock).
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
struct Client {
    std::unique_ptr<QWebSocket> socket;
    qint64 lastSeq = -1;
    int laps = 0;
    bool inOrder = true;
    bool everConnected = false;
};
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    bool ok1 = false, ok2 = false, ok3 = false;
    const int port = args.value(1).toInt(&ok1);
    const int count = args.value(2).toInt(&ok2);
    const int seconds = args.value(3).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || count < 1 || seconds < 1) {
        QTextStream(stderr) << "usage: zvt-liveload PORT CLIENTS SECONDS\n";
        return 2;
    }
    std::vector<Client> clients(static_cast<size_t>(count));
    std::vector<qint64> latencies;
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/api/events").arg(port));
    for (Client &c : clients) {
        c.socket = std::make_unique<QWebSocket>();
        Client *cp = &c;
        QObject::connect(c.socket.get(), &QWebSocket::connected, [cp] { cp->everConnected = true; });
        QObject::connect(c.socket.get(), &QWebSocket::textMessageReceived, [cp, &latencies](const QString &text) {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
            const qint64 seq = m.value(QStringLiteral("seq")).toInteger();
            if (m.value(QStringLiteral("type")).toString() == QLatin1String("snapshot")) {
                if (cp->lastSeq < 0)
                    cp->lastSeq = seq; // where this client came in
                return;
            }
            if (cp->lastSeq >= 0 && seq != cp->lastSeq + 1)
                cp->inOrder = false;
            cp->lastSeq = seq;
            if (m.value(QStringLiteral("type")).toString() == QLatin1String("lap")) {
                ++cp->laps;
                const qint64 at = m.value(QStringLiteral("countedAt")).toInteger();
                if (at > 0)
                    latencies.push_back(now - at);
            }
        });
        c.socket->open(url);
    }
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();

    int connected = 0, still = 0, inOrder = 0, minLaps = -1, maxLaps = 0;
    for (const Client &c : clients) {
        connected += c.everConnected ? 1 : 0;
        still += c.socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        inOrder += c.inOrder ? 1 : 0;
        minLaps = minLaps < 0 ? c.laps : std::min(minLaps, c.laps);
        maxLaps = std::max(maxLaps, c.laps);
    }
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&latencies](double p) {
        return latencies.empty() ? qint64(-1) : latencies[std::min(latencies.size() - 1, size_t(p * latencies.size()))];
    };
    out << "clients " << count << " connected " << connected << " still " << still << " in order " << inOrder
        << " laps each " << minLaps << ".." << maxLaps << " latency ms p50 " << pct(0.50) << " p99 " << pct(0.99)
        << " max " << (latencies.empty() ? -1 : latencies.back()) << " samples " << latencies.size() << '\n';
    return 0;
}
