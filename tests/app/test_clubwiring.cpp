// The program's club link as setup.dat and the password kept apart set it,
// against a real mosquitto started here: up, told what is wrong, off.
#include "clubwiring.h"
#include "clubnet/clubpublisher.h"
#include "programsession.h"
#include "session/racesession.h"
#include "shell/clubnetworkhooks.h"
#include "shell/datafolder.h"
#include "shell/holders.h"
#include "shell/secretstore.h"
#include "shell/settings.h"
#include "testsupport.h"

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

using namespace zvt;

namespace {
quint16 freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// mosquitto on a free port of the loopback, anonymous logins allowed.
class Broker {
public:
    Broker() : port(freePort())
    {
        QFile conf(dir.filePath(QStringLiteral("mosquitto.conf")));
        conf.open(QIODevice::WriteOnly);
        // As root it would turn into a user that may not read this folder.
        conf.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\nuser %2\n")
                       .arg(port)
                       .arg(QString::fromLocal8Bit(getpwuid(getuid())->pw_name))
                       .toUtf8());
        conf.close();
        process.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), conf.fileName()});
    }
    ~Broker()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
    bool listening()
    {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(200);
    }
    QTemporaryDir dir;
    quint16 port;
    QProcess process;
};

void set(int k, const QString &v)
{
    configform().setupdata[k] = v;
}
}

class TestClubWiring : public QObject {
    Q_OBJECT
    std::unique_ptr<zvttest::TempAppData> app;

private slots:
    void init()
    {
        app = std::make_unique<zvttest::TempAppData>();
        createDataFolders();
        configform().setupdata.resetToDefaults();
        startRaceSession(false);
        wireClubNetwork(*raceSession());
    }
    void cleanup()
    {
        endRaceSession();
        clubNetworkHooks() = {};
        app.reset();
    }

    // Off by default; on, to a broker that is there, the link comes up;
    // changed to an address without one, it says so; off again, it goes.
    void link_upToldAndOff()
    {
        QVERIFY(!raceSession()->club());
        QVERIFY(!clubNetworkHooks().status().on);
        Broker broker;
        QTRY_VERIFY_WITH_TIMEOUT(broker.listening(), 10000);
        set(setting::ClubOff, QStringLiteral("0"));
        set(setting::ClubBroker, QStringLiteral("127.0.0.1:%1").arg(broker.port));
        set(setting::ClubName, QStringLiteral("SRC"));
        set(setting::ClubTrack, QStringLiteral("T1"));
        clubNetworkHooks().applySettings();
        QVERIFY(raceSession()->club());
        QCOMPARE(raceSession()->club()->settings().topic("events"), QStringLiteral("zvt/SRC/T1/events"));
        QTRY_VERIFY_WITH_TIMEOUT(clubNetworkHooks().status().up, 10000);
        QCOMPARE(clubNetworkHooks().status().where, QStringLiteral("127.0.0.1:%1").arg(broker.port));
        ClubPublisher *same = raceSession()->club();
        clubNetworkHooks().applySettings(); // nothing changed: the same link
        QCOMPARE(raceSession()->club(), same);

        const quint16 nobody = freePort();
        set(setting::ClubBroker, QStringLiteral("127.0.0.1:%1").arg(nobody));
        clubNetworkHooks().applySettings();
        QTRY_VERIFY_WITH_TIMEOUT(clubNetworkHooks().status().problem.contains(QStringLiteral("no broker at")), 10000);
        QVERIFY(!clubNetworkHooks().status().up);

        set(setting::ClubOff, QStringLiteral("1"));
        clubNetworkHooks().applySettings();
        QVERIFY(!raceSession()->club());
        QVERIFY(!clubNetworkHooks().status().on);
    }

    // What setup.dat says that cannot be used is told, and nothing runs.
    void settings_badOnesTold_data()
    {
        QTest::addColumn<QString>("broker");
        QTest::addColumn<QString>("club");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no broker") << "" << "SRC" << "no broker is set";
        QTest::newRow("a port that is none") << "hall:99999" << "SRC" << "port";
        QTest::newRow("a wildcard in the club") << "hall" << "S#C" << "'#'";
        QTest::newRow("no club") << "hall" << "" << "mqtt://";
    }
    void settings_badOnesTold()
    {
        QFETCH(QString, broker);
        QFETCH(QString, club);
        QFETCH(QString, problem);
        set(setting::ClubOff, QStringLiteral("0"));
        set(setting::ClubBroker, broker);
        set(setting::ClubName, club);
        const ClubNetworkStatus s = clubNetworkHooks().applySettings();
        QVERIFY2(s.problem.contains(problem), qPrintable(s.problem));
        QVERIFY(!raceSession()->club());
    }

    // A login takes the password kept apart; without a user none is sent.
    void settings_passwordFromTheSecretStore()
    {
        QString why;
        QVERIFY2(saveSecret(clubPasswordName(), QStringLiteral("pw 1"), &why), qPrintable(why));
        set(setting::ClubOff, QStringLiteral("0"));
        set(setting::ClubBroker, QStringLiteral("hall:1883"));
        set(setting::ClubUser, QStringLiteral("track1"));
        std::optional<ClubLinkSettings> s = clubSettingsFromSetup(&why);
        QVERIFY2(s, qPrintable(why));
        QCOMPARE(s->user, QStringLiteral("track1"));
        QCOMPARE(s->password, QStringLiteral("pw 1"));
        QCOMPARE(s->tls, false);
        set(setting::ClubUser, QString());
        set(setting::ClubTlsOff, QStringLiteral("0"));
        s = clubSettingsFromSetup(&why);
        QVERIFY(s && s->password.isEmpty() && s->tls && s->port == 1883);
    }
};

QTEST_GUILESS_MAIN(TestClubWiring)
#include "test_clubwiring.moc"
