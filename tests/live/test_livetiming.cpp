// Live timing as the program runs it: the server on its own thread fed from
// the race event stream; a lap reaches a browser's WebSocket quickly; the
// page's addresses; a port in use told; stopped and started again; the
// page's words in the program's language.
#include "live/livetiming.h"
#include "live/livewords.h"
#include "shell/holders.h"
#include "shell/settings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QTcpServer>
#include <QWebSocket>
#include <QtTest>

using namespace zvt;

namespace {
// The language of setting 11 with its built-in texts, as an installation
// whose language file predates the live page's words has them.
LiveWords wordsIn(const QString &setting)
{
    configform().setupdata[setting::Language] = setting;
    configform().langlist.clear();
    return liveWordsNow();
}

// Every word key the page itself uses: index.html's data-word attributes and
// the keys of the script's English.
QStringList pageWordKeys()
{
    // Keys from both files go into one list, so a key named in the page and in the script is
    // listed twice and checked twice.
    QStringList keys;
    for (const QString &file : {QStringLiteral(":/live/index.html"), QStringLiteral(":/live/app.js")}) {
        QFile f(file);
        // If either resource cannot be opened, the result is an empty list; the caller's check for
        // driver and racePaused then fails, rather than the word loop passing with nothing to
        // check.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromUtf8(f.readAll());
        // Only the text between "const ENGLISH = {" and the first closing brace after it is kept;
        // for "ENGLISH = { driver: 'DRIVER', running: 'RUNNING' }" that is " driver: 'DRIVER',
        // running: 'RUNNING' ".
        const QString english = text.section(QStringLiteral("const ENGLISH = {"), 1).section(QLatin1Char('}'), 0, 0);
        // In the page a key is the value of a data-word attribute; in the script it is a word
        // followed by ": '", so only single-quoted English values are counted.
        const QRegularExpression key(file.endsWith(QLatin1String(".html")) ? QStringLiteral("data-word=\"(\\w+)\"")
                                                                             : QStringLiteral("(\\w+): '"));
        // The page is searched whole, but the script only within its English object, so other
        // object literals in the script add no keys.
        for (auto it = key.globalMatch(file.endsWith(QLatin1String(".html")) ? text : english); it.hasNext();)
            keys << it.next().captured(1);
    }
    return keys;
}
}

class TestLiveTiming : public QObject {
    Q_OBJECT
private slots:
    void lapEvent_reachesAClientFromTheServersThread()
    {
        RaceEvents events;
        // No Options argument here, so this server runs with the default options, unlike the words
        // test.
        LiveTiming live(events, QString());
        // The mode text is replaced by a fixed one so that the snapshot after the race start can
        // be checked for it at the end of this test.
        live.modeText = [](const RaceStart &) { return QStringLiteral("EINZELRENNEN"); };
        // Port 0 lets the system choose a free port; the chosen one comes back in started.port,
        // and 0 with an error text means the listen failed.
        const LiveTiming::Started started = live.start(QHostAddress(QHostAddress::LocalHost), 0, QStringLiteral("WARTEN"));
        QVERIFY2(started.port != 0, qPrintable(started.error));
        QVERIFY(live.running());
        // Bound to the loopback address only, the page has exactly one address, carrying the
        // chosen port.
        QCOMPARE(live.pageAddresses(), QStringList{QStringLiteral("http://127.0.0.1:%1/").arg(started.port)});

        QWebSocket client;
        QList<QJsonObject> got;
        connect(&client, &QWebSocket::textMessageReceived, this,
                [&got](const QString &m) { got << QJsonDocument::fromJson(m.toUtf8()).object(); });
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/events").arg(started.port)));
        // QTRY_VERIFY keeps running the event loop until the condition holds or the test's timeout
        // passes, so the server's thread has time to answer.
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
        // The timer starts just before the emit, so the measured time covers the hand-over to the
        // server's thread and the send to the WebSocket.
        t.start();
        emit events.lapCounted(lap);
        QTRY_VERIFY(std::any_of(got.begin(), got.end(), [](const QJsonObject &o) { return o.value("type") == "lap"; }));
        const qint64 lapToClientMs = t.elapsed();
        // More than 250 ms from emit to arrival fails the test, and the message shows the measured
        // milliseconds.
        QVERIFY2(lapToClientMs < 250, qPrintable(QString::number(lapToClientMs)));
        QTRY_VERIFY(got.last().value("type") == "snapshot" && got.last().value("mode") == "EINZELRENNEN");

        // Stopping closes open connections and clears the addresses; starting again afterwards on
        // a fresh port shows the same object can listen a second time.
        live.stop();
        QVERIFY(!live.running());
        QTRY_VERIFY(client.state() != QAbstractSocket::ConnectedState);
        QVERIFY(live.pageAddresses().isEmpty());
        const LiveTiming::Started again = live.start(QHostAddress(QHostAddress::LocalHost), 0, QString());
        QVERIFY(again.port != 0);
    }

    // Each row gives setting 11's value, the language code the page should get, and the five texts
    // expected; "9" has no language of its own and falls back to English.
    void words_reachThePageInTheProgramsLanguage_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("expected"); // driver, running, racePaused, connectionLost, waitingText
        QTest::newRow("german") << "1" << "de"
                                << QStringList{"FAHRER", "LÄUFT", "RENNEN PAUSIERT", "VERBINDUNG VERLOREN",
                                               "WARTEN AUF DAS NÄCHSTE RENNEN"};
        QTest::newRow("english") << "2" << "en"
                                 << QStringList{"DRIVER", "RUNNING", "RACE PAUSED", "CONNECTION LOST",
                                                "WAITING FOR THE NEXT RACE"};
        QTest::newRow("spanish") << "3" << "es"
                                 << QStringList{"PILOTO", "EN CURSO", "CARRERA EN PAUSA", "CONEXIÓN PERDIDA",
                                                "ESPERANDO LA PRÓXIMA CARRERA"};
        QTest::newRow("a setting out of range: english") << "9" << "en"
                                                          << QStringList{"DRIVER", "RUNNING", "RACE PAUSED",
                                                                         "CONNECTION LOST", "WAITING FOR THE NEXT RACE"};
    }
    void words_reachThePageInTheProgramsLanguage()
    {
        QFETCH(QString, setting);
        QFETCH(QString, lang);
        QFETCH(QStringList, expected);
        // Every word the page writes has a text in the language.
        const LiveWords words = wordsIn(setting);
        const QStringList keys = pageWordKeys();
        // Guards against an empty or misread key list, which would make the loop below check
        // nothing.
        QVERIFY2(keys.contains("driver") && keys.contains("racePaused"), qPrintable(keys.join(' ')));
        // A key missing from the words gives an empty value, so any page word without a non-blank
        // text fails and names the key.
        for (const QString &k : keys)
            QVERIFY2(!words.words.value(k).toString().trimmed().isEmpty(), qPrintable(k));

        // Handed to live timing before it listens: the first snapshot a page gets has them.
        RaceEvents events;
        LiveServer::Options options;
        // Keep-alive messages every 100 ms for this server.
        options.keepAliveMs = 100;
        LiveTiming live(events, QString(), options);
        // Words set before start, so the very first snapshot sent on connecting already carries
        // them.
        live.setWords(words);
        const LiveTiming::Started started = live.start(QHostAddress(QHostAddress::LocalHost), 0, QStringLiteral("WAITING"));
        QVERIFY2(started.port != 0, qPrintable(started.error));
        QWebSocket client;
        QList<QJsonObject> got;
        connect(&client, &QWebSocket::textMessageReceived, this,
                [&got](const QString &m) { got << QJsonDocument::fromJson(m.toUtf8()).object(); });
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/events").arg(started.port)));
        QTRY_VERIFY(!got.isEmpty());
        const QJsonObject first = got.first();
        const QJsonObject w = first.value("words").toObject();
        QCOMPARE(first.value("lang").toString(), lang);
        QCOMPARE((QStringList{w.value("driver").toString(), w.value("running").toString(), w.value("racePaused").toString(),
                              w.value("connectionLost").toString(), first.value("waitingText").toString()}),
                 expected);

        // The language changed in the program: an open page has the new words
        // with its next snapshot, and they stay through a race.
        live.setWords(wordsIn(setting == "3" ? "1" : "3"));
        // The new language is German for the Spanish row and Spanish for all other rows, so it
        // always differs from the row's own language.
        const QString other = setting == "3" ? "de" : "es";
        QTRY_COMPARE(got.last().value("lang").toString(), other);
        RaceStart start;
        start.modeEntry = 3;
        start.entries = {{1, 1, QStringLiteral("Anna"), QStringLiteral("Red"), QStringLiteral("1"), QString()}};
        emit events.raceStarted(start);
        // After the race starts the latest snapshot must still carry the changed language and its
        // words, not the ones the server started with.
        QTRY_COMPARE(got.last().value("phase").toString(), QStringLiteral("running"));
        QCOMPARE(got.last().value("lang").toString(), other);
        QCOMPARE(got.last().value("words").toObject().value("driver").toString(),
                 QString(setting == "3" ? "FAHRER" : "PILOTO"));
    }

    void portInUse_toldAndNotRunning()
    {
        // This server keeps a system-chosen port busy, so live timing's listen on that same port
        // must fail.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        RaceEvents events;
        LiveTiming live(events, QString());
        const LiveTiming::Started s = live.start(QHostAddress(QHostAddress::LocalHost), taken.serverPort(), QString());
        // The failure shows as port 0 with a non-empty error, and live timing stays stopped.
        QCOMPARE(s.port, quint16(0));
        QVERIFY(!s.error.isEmpty());
        QVERIFY(!live.running());
        emit events.raceStarted(RaceStart{}); // nobody listening: nothing breaks
    }
};

// Runs the tests under a QCoreApplication without a GUI; its event loop drives the sockets and the
// cross-thread signals.
QTEST_GUILESS_MAIN(TestLiveTiming)
#include "test_livetiming.moc"
