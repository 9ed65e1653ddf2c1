// Live timing as the program runs it: the server on its own thread fed from
// the race event stream; a lap reaches a browser's WebSocket quickly; the
// page's addresses; a port in use told; stopped and started again.
#include "live/livetiming.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpServer>
#include <QWebSocket>
#include <QtTest>

using namespace zvt;

class TestLiveTiming : public QObject {
    Q_OBJECT
private slots:
    void lapEvent_reachesAClientFromTheServersThread()
    {
        RaceEvents events;
        LiveTiming live(events, QString());
        live.modeText = [](const RaceStart &) { return QStringLiteral("EINZELRENNEN"); };
        const LiveTiming::Started started = live.start(QHostAddress(QHostAddress::LocalHost), 0, QStringLiteral("WARTEN"));
        QVERIFY2(started.port != 0, qPrintable(started.error));
        QVERIFY(live.running());
        QCOMPARE(live.pageAddresses(), QStringList{QStringLiteral("http://127.0.0.1:%1/").arg(started.port)});

        QWebSocket client;
        QList<QJsonObject> got;
        connect(&client, &QWebSocket::textMessageReceived, this,
                [&got](const QString &m) { got << QJsonDocument::fromJson(m.toUtf8()).object(); });
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/events").arg(started.port)));
        QTRY_VERIFY(!got.isEmpty()); // the snapshot on connecting (a keep-alive may follow)
        QCOMPARE(got.first().value("waitingText").toString(), QStringLiteral("WARTEN"));

        RaceStart start;
        start.modeEntry = 3;
        start.entries = {{1, 1, QStringLiteral("Anna"), QStringLiteral("Red"), QStringLiteral("1"), QString()}};
        emit events.raceStarted(start);
        LapCount lap;
        lap.row = 1;
        lap.car = 1;
        lap.lap = 1;
        lap.lapMs = 3456;
        lap.totalMs = 3456;
        QElapsedTimer t;
        t.start();
        emit events.lapCounted(lap);
        QTRY_VERIFY(std::any_of(got.begin(), got.end(), [](const QJsonObject &o) { return o.value("type") == "lap"; }));
        const qint64 lapToClientMs = t.elapsed();
        QVERIFY2(lapToClientMs < 250, qPrintable(QString::number(lapToClientMs)));
        QTRY_VERIFY(got.last().value("type") == "snapshot" && got.last().value("mode") == "EINZELRENNEN");

        live.stop();
        QVERIFY(!live.running());
        QTRY_VERIFY(client.state() != QAbstractSocket::ConnectedState);
        QVERIFY(live.pageAddresses().isEmpty());
        const LiveTiming::Started again = live.start(QHostAddress(QHostAddress::LocalHost), 0, QString());
        QVERIFY(again.port != 0);
    }

    void portInUse_toldAndNotRunning()
    {
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        RaceEvents events;
        LiveTiming live(events, QString());
        const LiveTiming::Started s = live.start(QHostAddress(QHostAddress::LocalHost), taken.serverPort(), QString());
        QCOMPARE(s.port, quint16(0));
        QVERIFY(!s.error.isEmpty());
        QVERIFY(!live.running());
        emit events.raceStarted(RaceStart{}); // nobody listening: nothing breaks
    }
};

QTEST_GUILESS_MAIN(TestLiveTiming)
#include "test_livetiming.moc"
