// The broker's address as zvt-replay and the setup take it: what each part
// gives, and what is refused with its reason.
#include "clubnet/clubaddress.h"

#include <QtTest>

using namespace zvt;

class TestClubAddress : public QObject {
    Q_OBJECT
private slots:
    // Each row gives an address and what reading it must yield. For a refused row only "where" is
    // checked, as a piece that the error text must contain, and the other columns stay empty.
    void address_read_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("where"); // host:port, or a word of the reason
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("events");
        // The address splits into user anna, host club.local, port 1884, club SRC and track
        // track1, and the events topic is built from them as zvt/SRC/track1/events.
        QTest::newRow("all parts") << "mqtt://anna@club.local:1884/SRC/track1" << true << "club.local:1884" << "anna"
                                   << false << "zvt/SRC/track1/events";
        QTest::newRow("no port: 1883") << "mqtt://10.0.0.2/SRC/2" << true << "10.0.0.2:1883" << "" << false
                                       << "zvt/SRC/2/events";
        QTest::newRow("TLS: 8883") << "mqtts://broker/SRC/2/" << true << "broker:8883" << "" << true
                                   << "zvt/SRC/2/events";
        QTest::newRow("no track") << "mqtt://broker:1883/SRC" << false << "mqtt://" << "" << false << "";
        QTest::newRow("another scheme") << "http://broker/SRC/1" << false << "mqtt://" << "" << false << "";
        // Port 0 and a port above 65535 are both refused, with a message that names the port.
        QTest::newRow("port 0") << "mqtt://broker:0/SRC/1" << false << "port" << "" << false << "";
        QTest::newRow("port too big") << "mqtt://broker:70000/SRC/1" << false << "port" << "" << false << "";
        // The MQTT wildcards + and # are refused in the club and in the track, and the message
        // quotes the character.
        QTest::newRow("wildcard in the club") << "mqtt://broker/S+C/1" << false << "'+'" << "" << false << "";
        QTest::newRow("wildcard in the track") << "mqtt://broker/SRC/#" << false << "'#'" << "" << false << "";
        QTest::newRow("a level too many") << "mqtt://broker/SRC/1/x" << false << "mqtt://" << "" << false << "";
    }
    void address_read()
    {
        QFETCH(QString, address);
        QFETCH(bool, ok);
        QFETCH(QString, where);
        QFETCH(QString, user);
        QFETCH(bool, tls);
        QFETCH(QString, events);
        // The password is set before reading so the test can check that parsing leaves it alone.
        ClubLinkSettings s;
        s.password = QStringLiteral("kept");
        QString error;
        QCOMPARE(parseClubAddress(address, &s, &error), ok);
        if (!ok) {
            QVERIFY2(error.contains(where), qPrintable(error));
            QVERIFY(s.host.isEmpty()); // nothing half read
            return;
        }
        QCOMPARE(s.where(), where);
        QCOMPARE(s.user, user);
        QCOMPARE(s.tls, tls);
        QCOMPARE(s.topic("events"), events);
        QCOMPARE(s.password, QStringLiteral("kept")); // never from the address
        // The client id defaults to zvt-<club>-<track>, so the first row gives zvt-SRC-track1.
        QCOMPARE(s.idOrDefault(), QStringLiteral("zvt-%1-%2").arg(s.club, s.track));
    }
};

// Runs without a GUI, since only parsing is exercised.
QTEST_GUILESS_MAIN(TestClubAddress)
#include "test_clubaddress.moc"
