// The live timing server on real sockets: the page and the JSON with their
// types and safety headers; nothing outside its own routes; a garbled, an
// oversized or a body-carrying request, headers sent too slowly, a flood of
// connections, one host taking more than its share, a client that never
// reads, too many requests, a port in use; the event stream in order; the
// snapshot again while nothing happens.
#include "live/liveserver.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

#include <memory>

using namespace zvt;

namespace {
struct Answer {
    QByteArray bytes;
    bool closed = false;
    int status() const
    {
        const QList<QByteArray> first = bytes.left(bytes.indexOf('\r')).split(' ');
        return first.size() >= 2 ? first.at(1).toInt() : 0;
    }
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : bytes.left(bytes.indexOf("\r\n\r\n")).split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return QByteArray();
    }
    QByteArray body() const { return bytes.mid(bytes.indexOf("\r\n\r\n") + 4); }
};

// Sends the bytes, then reads until the server closes or waitMs passed. The
// server runs on this thread: the test's waits let its events run. From:
// another host as the loopback's other addresses (127.0.0.2, ...) stand in.
Answer ask(quint16 port, const QByteArray &request, int waitMs = 3000, const char *from = nullptr)
{
    QTcpSocket s;
    if (from)
        s.bind(QHostAddress(QString::fromLatin1(from)));
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(3000))
        return {};
    s.write(request);
    Answer a;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < waitMs) {
        if (s.state() != QAbstractSocket::ConnectedState) {
            a.closed = true;
            break;
        }
        QTest::qWait(10);
        a.bytes += s.readAll();
        const int end = a.bytes.indexOf("\r\n\r\n");
        const int length = a.header("content-length").toInt();
        if (end >= 0 && a.bytes.size() >= end + 4 + length && !a.header("content-length").isEmpty())
            break;
    }
    a.bytes += s.readAll();
    return a;
}

QByteArray get(const QByteArray &path)
{
    return "GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
}

const QByteArray kUpgrade = "GET /api/events HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

// A connection from the address, opened (not yet connected).
std::unique_ptr<QTcpSocket> connectFrom(const QString &address, quint16 port)
{
    auto s = std::make_unique<QTcpSocket>();
    s->bind(QHostAddress(address));
    s->connectToHost(QHostAddress::LocalHost, port);
    return s;
}

// An event stream client that upgrades and then never reads a byte.
std::unique_ptr<QTcpSocket> stalledStream(const QString &from, quint16 port)
{
    auto s = connectFrom(from, port);
    s->setReadBufferSize(1);
    s->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    QObject::connect(s.get(), &QTcpSocket::connected, s.get(), [raw = s.get()] { raw->write(kUpgrade); });
    return s;
}

RaceStart grid()
{
    RaceStart s;
    s.modeEntry = 3;
    s.modeWord = QStringLiteral("SINGLE RACE");
    s.targetLaps = 5;
    s.entries = {{1, 1, QStringLiteral("Anna"), QStringLiteral("Red"), QStringLiteral("1"), QString()},
                 {2, 2, QStringLiteral("Ben"), QStringLiteral("Blue"), QStringLiteral("2"), QString()}};
    return s;
}
}

class TestLiveServer : public QObject {
    Q_OBJECT
    std::unique_ptr<LiveServer> server;
    quint16 port = 0;

    void startServer(const LiveServer::Options &options = {})
    {
        server = std::make_unique<LiveServer>(QStringLiteral("/nonexistent/races.db"), options);
        QString error;
        port = server->listen(QHostAddress::LocalHost, 0, &error);
        QVERIFY2(port != 0, qPrintable(error));
    }

private slots:
    void cleanup() { server.reset(); }

    void routes_typesAndSafetyHeaders_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("holds");
        QTest::newRow("page") << QByteArray("/") << QByteArray("text/html; charset=utf-8") << QByteArray("/app.js");
        QTest::newRow("script") << QByteArray("/app.js") << QByteArray("text/javascript; charset=utf-8")
                                << QByteArray("WebSocket");
        QTest::newRow("style") << QByteArray("/style.css") << QByteArray("text/css; charset=utf-8") << QByteArray("@media");
        QTest::newRow("service worker") << QByteArray("/sw.js") << QByteArray("text/javascript; charset=utf-8")
                                        << QByteArray("caches");
        QTest::newRow("snapshot") << QByteArray("/api/snapshot") << QByteArray("application/json")
                                  << QByteArray("\"phase\":\"waiting\"");
        QTest::newRow("races, no archive") << QByteArray("/api/races") << QByteArray("application/json")
                                           << QByteArray("{\"races\":[]}");
    }
    void routes_typesAndSafetyHeaders()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, holds);
        startServer();
        const Answer a = ask(port, get(path));
        QCOMPARE(a.status(), 200);
        QCOMPARE(a.header("content-type"), type);
        QCOMPARE(a.header("x-content-type-options"), QByteArray("nosniff"));
        QVERIFY2(a.body().contains(holds), a.body().left(300).constData());
    }

    // Nothing but its own routes: no file from disk, whatever the path says.
    void otherPaths_notFound_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("dot dot") << get("/../../etc/passwd");
        QTest::newRow("encoded dot dot") << get("/%2e%2e/%2e%2e/etc/passwd");
        QTest::newRow("a source file") << get("/livestate.cpp");
        QTest::newRow("a resource path") << get("/:/live/index.html");
        QTest::newRow("flag of no row") << get("/flag/9");
        QTest::newRow("flag not a number") << get("/flag/..%2f..%2fetc%2fpasswd");
        QTest::newRow("no such race") << get("/api/races/12");
        QTest::newRow("DELETE") << QByteArray("DELETE /api/races/1 HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    void otherPaths_notFound()
    {
        QFETCH(QByteArray, request);
        startServer();
        const Answer a = ask(port, request);
        QCOMPARE(a.status(), 404);
        QVERIFY(!a.body().contains("root:"));
    }

    // Bad requests are answered or closed, never crash, and leave the server serving.
    void badRequests_refusedAndServerGoesOn_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status"); // 0: any, or just closed
        static const char garbled[] = "\x16\x03\x01 hello \x00\xff\r\n\r\n";
        QTest::newRow("garbled") << QByteArray(garbled, sizeof garbled - 1) << 0;
        QTest::newRow("no method") << QByteArray("/ HTTP/1.1\r\n\r\n") << 0;
        QTest::newRow("headers too large") << (get("/").chopped(2) + "X-Pad: " + QByteArray(20000, 'a') + "\r\n\r\n")
                                           << 431;
        QTest::newRow("endless header line") << QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(50000, 'b') << 431;
        QTest::newRow("a body") << QByteArray("POST /api/snapshot HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\nabc")
                                << 413;
        QTest::newRow("chunked body") << QByteArray("POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello")
                                      << 413;
    }
    void badRequests_refusedAndServerGoesOn()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        startServer();
        const Answer a = ask(port, request);
        if (status != 0)
            QCOMPARE(a.status(), status);
        else
            QVERIFY2(a.closed || (a.status() >= 400 && a.status() < 500), a.bytes.left(200).constData());
        QCOMPARE(ask(port, get("/api/snapshot")).status(), 200);
    }

    void slowHeaders_droppedAfterTenSeconds()
    {
        startServer();
        QTcpSocket slow;
        slow.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(slow.waitForConnected(3000));
        QElapsedTimer t;
        t.start();
        // A byte every second: never a whole header block.
        while (slow.state() == QAbstractSocket::ConnectedState && t.elapsed() < 15000) {
            slow.write("X");
            QTest::qWait(1000);
        }
        QVERIFY(slow.state() != QAbstractSocket::ConnectedState);
        QVERIFY2(t.elapsed() >= 9500 && t.elapsed() < 12000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(ask(port, get("/")).status(), 200);
    }

    // 500 connections at once from 50 hosts: 200 are kept, the rest refused
    // cleanly; once they go, the server takes new ones.
    void flood_twoHundredKept_restRefused()
    {
        startServer();
        std::vector<std::unique_ptr<QTcpSocket>> flood;
        for (int i = 0; i < 500; ++i)
            flood.push_back(connectFrom(QStringLiteral("127.0.1.%1").arg(1 + i % 50), port));
        QTRY_COMPARE_WITH_TIMEOUT(server->refused(), 300, 10000);
        int refusedSeen = 0;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     refusedSeen = 0;
                                     for (auto &s : flood) {
                                         if (s->peek(32).startsWith("HTTP/1.1 503"))
                                             ++refusedSeen;
                                     }
                                     return refusedSeen == 300;
                                 }()),
                                 10000);
        flood.clear();
        QTRY_COMPARE_WITH_TIMEOUT(ask(port, get("/api/snapshot")).status(), 200, 10000);
    }

    // One host opens a hundred connections, page loads and event streams
    // alike: it keeps twelve, and a phone elsewhere is served.
    void oneHost_keepsItsShareOnly_data()
    {
        QTest::addColumn<bool>("streams");
        QTest::newRow("connections") << false;
        QTest::newRow("event streams") << true;
    }
    void oneHost_keepsItsShareOnly()
    {
        QFETCH(bool, streams);
        LiveServer::Options options;
        options.pingIntervalMs = 0; // kept, however badly they read
        startServer(options);
        std::vector<std::unique_ptr<QTcpSocket>> greedy;
        for (int i = 0; i < 100; ++i)
            greedy.push_back(streams ? stalledStream(QStringLiteral("127.0.0.2"), port)
                                     : connectFrom(QStringLiteral("127.0.0.2"), port));
        QTRY_COMPARE_WITH_TIMEOUT(server->refused(), 88, 10000);
        if (streams)
            QTRY_COMPARE(server->clients(), 12);
        QCOMPARE(ask(port, get("/api/snapshot"), 3000, "127.0.0.3").status(), 200);
        QWebSocket phone;
        phone.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/events").arg(port)));
        QTRY_COMPARE(phone.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(server->refused(), 88);
    }

    // Event streams from many hosts never take the last connections: a page
    // still loads when the streams are full.
    void streamsFull_pagesStillLoad()
    {
        LiveServer::Options options;
        options.maxConnections = 20; // a fifth (4) stays for pages
        options.pingIntervalMs = 0;
        startServer(options);
        std::vector<std::unique_ptr<QTcpSocket>> streams;
        for (int i = 0; i < 16; ++i)
            streams.push_back(stalledStream(QStringLiteral("127.0.2.%1").arg(1 + i), port));
        QTRY_COMPARE_WITH_TIMEOUT(server->clients(), 16, 10000);
        auto late = connectFrom(QStringLiteral("127.0.2.100"), port);
        QTRY_COMPARE(late->state(), QAbstractSocket::ConnectedState);
        late->write(kUpgrade);
        QTRY_COMPARE(server->refused(), 1);
        QTRY_VERIFY(late->peek(32).startsWith("HTTP/1.1 503"));
        QCOMPARE(server->clients(), 16);
        QCOMPARE(ask(port, get("/"), 3000, "127.0.2.101").status(), 200);
    }

    // A stream that does not answer the pings (it does not read) is dropped;
    // a client that reads answers them by itself and stays.
    void streamNotAnsweringPings_dropped()
    {
        LiveServer::Options options;
        options.pingIntervalMs = 100;
        options.pongTimeoutMs = 1500;
        startServer(options);
        QWebSocket reader;
        int heard = 0;
        connect(&reader, &QWebSocket::textMessageReceived, this, [&heard](const QString &) { ++heard; });
        reader.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/events").arg(port)));
        QTRY_COMPARE(heard, 1);
        auto stalled = stalledStream(QStringLiteral("127.0.0.2"), port);
        QTRY_COMPARE(server->clients(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(server->clients(), 1, 10000);
        QCOMPARE(server->dropped(), 1);
        QTest::qWait(2000); // beyond the timeout: the reader is still there
        QCOMPARE(reader.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(server->clients(), 1);
    }

    // Beyond its share of requests an address gets "429" with when to come
    // back; another address is served meanwhile.
    void tooManyRequests_refusedForThatAddressOnly_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("past races") << QByteArray("/api/races");
        QTest::newRow("one race") << QByteArray("/api/races/7");
        QTest::newRow("snapshot") << QByteArray("/api/snapshot");
        QTest::newRow("page") << QByteArray("/");
    }
    void tooManyRequests_refusedForThatAddressOnly()
    {
        QFETCH(QByteArray, path);
        LiveServer::Options options;
        options.racesBurst = 3;
        options.racesPerSecond = 0.01;
        options.pagesBurst = 3;
        options.pagesPerSecond = 0.01;
        startServer(options);
        QList<int> statuses;
        for (int i = 0; i < 5; ++i)
            statuses << ask(port, get(path), 3000, "127.0.0.2").status();
        const int ok = path == "/api/races/7" ? 404 : 200; // no such race: not found, but asked
        QCOMPARE(statuses, (QList<int>{ok, ok, ok, 429, 429}));
        const Answer refused = ask(port, get(path), 3000, "127.0.0.2");
        QCOMPARE(refused.status(), 429);
        QVERIFY(refused.header("retry-after").toInt() >= 1);
        QCOMPARE(ask(port, get(path), 3000, "127.0.0.3").status(), ok);
    }

    // The event stream: the snapshot first, then each event in order, and a
    // snapshot after them; a client that never reads is dropped, the others
    // go on.
    void eventStream_inOrder_stalledClientDropped()
    {
        LiveServer::Options options;
        options.maxQueuedBytes = 64 * 1024;
        options.keepAliveMs = 0; // the messages counted are the race's alone
        startServer(options);
        QWebSocket reader;
        QStringList got;
        connect(&reader, &QWebSocket::textMessageReceived, this, [&got](const QString &m) { got << m; });
        reader.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/events").arg(port)));
        QTRY_COMPARE(got.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(got.first().toUtf8()).object().value("type").toString(),
                 QStringLiteral("snapshot"));

        // A raw client that upgrades and then never reads a byte.
        QTcpSocket stalled;
        stalled.setReadBufferSize(1);
        stalled.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        stalled.connectToHost(QHostAddress::LocalHost, port);
        QTRY_COMPARE(stalled.state(), QAbstractSocket::ConnectedState);
        stalled.write("GET /api/events HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        QTRY_COMPARE(server->clients(), 2);

        // Long names make every message a few kB: the stalled client's
        // buffers fill within the race.
        RaceStart start = grid();
        for (RaceEntry &e : start.entries)
            e.driver += QString(2000, QLatin1Char('x'));
        server->raceStarted(start, QStringLiteral("SINGLE RACE"));
        const int lapCount = 2000;
        for (int n = 1; n <= lapCount; ++n) {
            LapCount l;
            l.row = 1 + n % 2;
            l.car = l.row;
            l.lap = (n + 1) / 2;
            l.lapMs = 4000;
            l.totalMs = 4000 * l.lap;
            l.raceMs = l.totalMs;
            server->lapCounted(l);
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE_WITH_TIMEOUT(server->dropped(), 1, 10000);
        QTRY_COMPARE(server->clients(), 1);
        // Every event reached the reader, in order.
        auto lapsGot = [&got] {
            return std::count_if(got.begin(), got.end(), [](const QString &m) { return m.contains("\"type\":\"lap\""); });
        };
        QTRY_COMPARE_WITH_TIMEOUT(int(lapsGot()), lapCount, 20000);
        qint64 lastSeq = 0;
        int laps = 0;
        for (const QString &m : got) {
            const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
            if (o.value("type").toString() == QLatin1String("snapshot"))
                continue;
            QCOMPARE(o.value("seq").toInteger(), lastSeq + 1);
            lastSeq = o.value("seq").toInteger();
            laps += o.value("type").toString() == QLatin1String("lap") ? 1 : 0;
        }
        QCOMPARE(laps, lapCount);
        QTRY_VERIFY(QJsonDocument::fromJson(got.last().toUtf8()).object().value("type").toString()
                    == QLatin1String("snapshot"));
    }

    // Nothing to tell for a while: the snapshot again, so a page tells a
    // silent connection (the program gone without a word) from a quiet race.
    void quietRace_snapshotAgainAsKeepAlive()
    {
        LiveServer::Options options;
        options.keepAliveMs = 300;
        startServer(options);
        QWebSocket reader;
        QList<QJsonObject> got;
        connect(&reader, &QWebSocket::textMessageReceived, this,
                [&got](const QString &m) { got << QJsonDocument::fromJson(m.toUtf8()).object(); });
        reader.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/events").arg(port)));
        QTRY_COMPARE(got.size(), 1);
        server->raceStarted(grid(), QStringLiteral("SINGLE RACE"));
        QTRY_VERIFY(got.size() >= 3); // the event and its snapshot
        const int afterStart = int(got.size());
        QElapsedTimer quiet;
        quiet.start();
        QTRY_VERIFY_WITH_TIMEOUT(got.size() >= afterStart + 3, 5000);
        QVERIFY2(quiet.elapsed() >= 3 * 300 - 100, qPrintable(QString::number(quiet.elapsed())));
        for (int i = afterStart; i < got.size(); ++i) {
            QCOMPARE(got.at(i).value("type").toString(), QStringLiteral("snapshot"));
            QCOMPARE(got.at(i).value("seq").toInteger(), got.at(afterStart - 1).value("seq").toInteger());
        }
        // Off: nothing but the race.
        server.reset();
        LiveServer::Options off;
        off.keepAliveMs = 0;
        startServer(off);
        QWebSocket other;
        int count = 0;
        connect(&other, &QWebSocket::textMessageReceived, this, [&count](const QString &) { ++count; });
        other.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/events").arg(port)));
        QTRY_COMPARE(count, 1);
        QTest::qWait(700);
        QCOMPARE(count, 1);
    }

    // Upgrades that fail their handshake leave no trace: they never use up
    // the connections the door lets in.
    void failedUpgrades_doNotUseUpConnections()
    {
        LiveServer::Options options;
        options.maxConnections = 5;
        options.pagesBurst = 100;
        startServer(options);
        for (int i = 0; i < 12; ++i) {
            const Answer a = ask(port, "GET /api/events HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
                                       "Connection: Upgrade\r\n\r\n"); // no key, no version
            QVERIFY(a.status() != 101);
        }
        QTRY_COMPARE(server->openConnections(), 0);
        QCOMPARE(ask(port, get("/api/snapshot")).status(), 200);
        QCOMPARE(server->refused(), 0);
    }

    void webSocketOnAnotherPath_notUpgraded()
    {
        startServer();
        const Answer a = ask(port, "GET /elsewhere HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        QVERIFY(a.status() != 101);
        QCOMPARE(server->clients(), 0);
    }

    void portInUse_toldNotListening()
    {
        startServer();
        LiveServer second(QString(), {});
        QString error;
        QCOMPARE(second.listen(QHostAddress::LocalHost, port, &error), quint16(0));
        QVERIFY2(!error.isEmpty(), "no reason given");
    }
};

QTEST_GUILESS_MAIN(TestLiveServer)
#include "test_liveserver.moc"
