/*
 * Runs OnlineService and Downloader against a real HTTP test server on 127.0.0.1. The tests cover
 * banner lists and picture downloads, the version files behind the update check, behaviour with no
 * or bad base address, refusing and silent servers, complete-only file replacement and the signed
 * update program. Each test gets a cleared server, fresh temporary app data with its data folders,
 * and a new service with a 3-second download timeout. configure writes the online settings file
 * and makes the service reload it, so it has to run before the service is used. Cleanup destroys
 * the service before the app data.
 */
#include "online/bannerrules.h"
#include "online/downloader.h"
#include "online/onlineservice.h"
#include "online/onlinesettings.h"
#include "onlinefixture.h"
#include "shell/datafolder.h"
#include "shell/holders.h"
#include "testsupport.h"

#include <QNetworkAccessManager>
#include <QtTest>

using namespace zvt;

namespace {
// Server-side prefixes: banner lists and pictures live under kWerbung, version files and the
// update under kDownloads.
const QString kWerbung = QStringLiteral("ringlauf/werbung/");
const QString kDownloads = QStringLiteral("ringlauf/downloads/");
}

// The online service against a real web server on 127.0.0.1.
class TestOnlineDownloads : public QObject {
    Q_OBJECT
    zvttest::HttpServer server;
    // Held by pointer so init can rebuild both per test and cleanup can destroy them in a fixed
    // order.
    std::unique_ptr<zvttest::TempAppData> app;
    std::unique_ptr<OnlineService> service;

    void configure(const QString &base, const QString &region = QString(), const QString &key = QString())
    {
        QVERIFY(saveOnlineSettings(onlineSettingsPath(), base, region, key));
        service->reloadSettings();
    }
    // Paths inside the app's TEMP and WERBUNG folders.
    QString temp(const QString &f) const { return app->zvt("TEMP/" + f); }
    QString banners(const QString &f = QString()) const { return app->zvt("WERBUNG/" + f); }

private slots:
    void initTestCase() { QVERIFY2(server.start(), qPrintable(server.error)); }
    void init()
    {
        server.clear();
        app = std::make_unique<zvttest::TempAppData>();
        createDataFolders();
        service = std::make_unique<OnlineService>();
        // Keeps failing requests short; the default is 10000 ms.
        service->downloader().setTimeoutMs(3000);
    }
    void cleanup()
    {
        service.reset();
        app.reset();
    }

    // r is what random01 returns; with three list entries, 0.0, 0.4 * 3 = 1.2 and 0.9 * 3 = 2.7
    // pick entries 0, 1 and 2.
    void bannerLists_generalAndRegional_pickedBannerSavedWithLinkFile_data()
    {
        QTest::addColumn<double>("r");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("link");
        QTest::newRow("first general") << 0.0 << "alle" << "a.JPG" << "http://a.example/";
        QTest::newRow("second general") << 0.4 << "alle" << "b.gif" << "http://b.example/x?y=1";
        QTest::newRow("regional") << 0.9 << "nord" << "n.JPG" << "https://n.example/";
    }
    // Both the general "alle" list and the list for the configured region are fetched. The line
    // without a tab is dropped, and templist gets one "folder<TAB>file<TAB>link" row per entry.
    // Only the picked picture is downloaded. It is saved in WERBUNG next to a link file that holds
    // the link and CRLF, and werbebanner points at both. The temporary liste.inf is removed, and
    // the request log shows exactly these three fetches in order.
    void bannerLists_generalAndRegional_pickedBannerSavedWithLinkFile()
    {
        QFETCH(double, r);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QFETCH(QString, link);
        server.put(kWerbung + "alle/liste.inf",
                   "a.JPG\thttp://a.example/\r\nno tab line\r\nb.gif\thttp://b.example/x?y=1\r\n");
        server.put(kWerbung + "nord/liste.inf", "n.JPG\thttps://n.example/\r\n");
        for (const QString &f : {QString("alle/a.JPG"), QString("alle/b.gif"), QString("nord/n.JPG")})
            server.put(kWerbung + f, "picture " + f.toUtf8());
        configure(server.base(), "nord");
        service->random01 = [r] { return r; };

        service->loadbanner();

        QCOMPARE(tempform().templist, QStringList({"alle\ta.JPG\thttp://a.example/",
                                                   "alle\tb.gif\thttp://b.example/x?y=1",
                                                   "nord\tn.JPG\thttps://n.example/"}));
        QCOMPARE(zvttest::readAll(banners(file)), "picture " + (folder + "/" + file).toUtf8());
        QCOMPARE(zvttest::readAll(banners(linkFileName(file))), (link + "\r\n").toUtf8());
        QCOMPARE(configform().werbebanner.picture, QDir::toNativeSeparators(banners(file)));
        QCOMPARE(configform().werbebanner.tag, link);
        QVERIFY(!QFile::exists(temp("liste.inf")));
        QCOMPARE(server.requests(), QStringList({"/ringlauf/werbung/alle/liste.inf", "/ringlauf/werbung/nord/liste.inf",
                                                 "/ringlauf/werbung/" + folder + "/" + file}));
    }

    void failedBannerDownload_stillWritesLinkFile_data()
    {
        QTest::addColumn<bool>("olderCopy");
        QTest::newRow("no older copy") << false;
        QTest::newRow("older copy kept") << true;
    }
    // The picture is missing on the server, yet the link file and tag are still written. The
    // picture path is set only when an earlier copy exists, and that copy is left unchanged.
    void failedBannerDownload_stillWritesLinkFile()
    {
        QFETCH(bool, olderCopy);
        server.put(kWerbung + "alle/liste.inf", "gone.JPG\thttp://gone.example/\r\n");
        if (olderCopy)
            zvttest::writeAll(banners("gone.JPG"), "older picture");
        configure(server.base());
        service->loadbanner();
        QCOMPARE(zvttest::readAll(banners("gone.web")), QByteArray("http://gone.example/\r\n"));
        QCOMPARE(configform().werbebanner.tag, QString("http://gone.example/"));
        QCOMPARE(configform().werbebanner.picture.isEmpty(), !olderCopy);
        if (olderCopy)
            QCOMPARE(zvttest::readAll(banners("gone.JPG")), QByteArray("older picture"));
        else
            QVERIFY(!QFile::exists(banners("gone.JPG")));
    }

    // Every listed name and the region "../.." would reach outside the banner folder. Pictures are
    // planted where such paths would resolve, so any download would show up. The test expects only
    // the general list to be requested, no list rows, no file written in WERBUNG, the app folder
    // or its root, and no banner set.
    void unsafeBannerNames_writeNothingAnywhere()
    {
        server.put(kWerbung + "alle/liste.inf",
                   "../x.JPG\thttp://evil/\r\n/tmp/x.JPG\thttp://evil/\r\nC:x.JPG\thttp://evil/\r\n"
                   "..\\x.JPG\thttp://evil/\r\n");
        server.put(kWerbung + "x.JPG", "planted");
        server.put("tmp/x.JPG", "planted");
        configure(server.base(), "../..");
        service->random01 = [] { return 0.0; };
        service->loadbanner();
        QVERIFY(tempform().templist.isEmpty());
        QCOMPARE(server.requests(), QStringList({"/ringlauf/werbung/alle/liste.inf"}));
        QVERIFY(QDir(banners()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(!QFile::exists(app->zvt("x.JPG")));
        QVERIFY(!QFile::exists(app->root() + "/x.JPG"));
        QVERIFY(configform().werbebanner.picture.isEmpty());
        QVERIFY(configform().werbebanner.tag.isEmpty());
    }

    // The result is "<out flag><TAB><newer flag>", or empty when both are 0. Unparsable or
    // oversized files count as missing, and 1.10.0 beats 1.3.0 by number, not by text.
    void versionFiles_giveTheUpdateResult_data()
    {
        QTest::addColumn<QByteArray>("ver");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QString>("result");
        QTest::newRow("current, out older") << QByteArray("1.3.0\r\n") << QByteArray("1.2.9\r\n") << "";
        QTest::newRow("newer on server") << QByteArray("1.3.1\r\n") << QByteArray() << "0\t1";
        QTest::newRow("no longer supported") << QByteArray("1.3.0") << QByteArray("1.3.0") << "1\t0";
        QTest::newRow("by numbers") << QByteArray("1.10.0") << QByteArray("1.2.0") << "0\t1";
        QTest::newRow("garbage is missing") << QByteArray("<html>not found</html>") << QByteArray("1.x.0") << "";
        QTest::newRow("too large is missing") << QByteArray(10000, '9') << QByteArray() << "";
    }
    void versionFiles_giveTheUpdateResult()
    {
        QFETCH(QByteArray, ver);
        QFETCH(QByteArray, out);
        QFETCH(QString, result);
        if (!ver.isEmpty())
            server.put(kDownloads + "zvt.ver", ver);
        if (!out.isEmpty())
            server.put(kDownloads + "zvt.out", out);
        configure(server.base());
        service->checkupdate();
        QCOMPARE(tempform().tempupdate.caption, result);
        // Both files are requested every time, even when one is absent.
        QCOMPARE(server.requests(), QStringList({"/ringlauf/downloads/zvt.ver", "/ringlauf/downloads/zvt.out"}));
    }

    // With a refused port and no earlier copy the result is empty. A zvt.out left in TEMP from an
    // earlier run is still read, giving "1<TAB>0". Once the server is reachable, its 1.0.0
    // replaces that copy and the result clears.
    void unreachableServer_readsCopiesOfAnEarlierRun()
    {
        configure(QStringLiteral("http://127.0.0.1:%1").arg(zvttest::refusedPort()));
        service->checkupdate();
        QCOMPARE(tempform().tempupdate.caption, QString());
        zvttest::writeAll(temp("zvt.out"), "1.3.0\r\n");
        service->checkupdate();
        QCOMPARE(tempform().tempupdate.caption, QString("1\t0"));
        // A fresh copy replaces the old one; a failed download keeps it.
        configure(server.base());
        server.put(kDownloads + "zvt.out", "1.0.0");
        service->checkupdate();
        QCOMPARE(tempform().tempupdate.caption, QString());
    }

    void noBaseAddress_noNetworkRequestAtAll()
    {
        // Copies of an earlier run must not lock an offline installation.
        zvttest::writeAll(temp("zvt.out"), "9.9.9");
        zvttest::writeAll(temp("zvt.ver"), "9.9.9");
        // An empty base, an ftp scheme and a non-URL must all count as offline. The update result
        // stays empty, the update download reports FEHLER and no banner list is kept. The
        // downloader never records a request or creates a QNetworkAccessManager child.
        for (const QString &base : {QString(), QString("ftp://127.0.0.1/"), QString("not an address")}) {
            configure(base, "nord", "00");
            service->checkupdate();
            service->loadbanner();
            service->downloadupdate();
            QCOMPARE(tempform().tempupdate.caption, QString());
            QCOMPARE(tempform().temp2.caption, QString("FEHLER"));
            QVERIFY(tempform().templist.isEmpty());
        }
        QVERIFY(service->downloader().requested().isEmpty());
        QVERIFY(!service->downloader().findChild<QNetworkAccessManager *>());
        QVERIFY(server.requests().isEmpty());
    }

    // The refused port fails four requests fast: two version files plus the general and regional
    // lists. The silent server makes each of the four wait its full 700 ms, so the total lies
    // between 2700 and 4800 ms.
    void refusingAndSilentServers_endWithinTheTimeOut()
    {
        QCOMPARE(Downloader::defaultTimeoutMs, 10000);
        QCOMPARE(Downloader().timeoutMs(), 10000);
        QElapsedTimer t;
        configure(QStringLiteral("http://127.0.0.1:%1").arg(zvttest::refusedPort()), "nord");
        t.start();
        service->checkupdate();
        service->loadbanner();
        QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(service->downloader().requested().size(), 4);

        // Accepts connections and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        configure(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()), "nord");
        service->downloader().setTimeoutMs(700);
        t.restart();
        service->checkupdate();
        service->loadbanner();
        const qint64 took = t.elapsed();
        QVERIFY2(took >= 4 * 700 - 100 && took < 4 * 700 + 2000, qPrintable(QString::number(took)));
        QCOMPARE(tempform().tempupdate.caption, QString());
        QVERIFY(tempform().templist.isEmpty());
    }

    void download_replacesTheFileOnlyWhenComplete()
    {
        Downloader d;
        const QString target = temp("file.bin");
        zvttest::writeAll(target, "old");
        server.put("big.bin", QByteArray(5000, 'x'));
        server.put("small.bin", "new");
        QVERIFY(!d.download(QUrl(server.base() + "/missing.bin"), target, 100));
        QVERIFY(!d.download(QUrl(server.base() + "/big.bin"), target, 4096));
        QVERIFY(!d.download(QUrl("file://" + target), target, 100));
        QCOMPARE(zvttest::readAll(target), QByteArray("old"));
        int busy = 0;
        d.onBusy = [&](bool on) { busy += on ? 1 : -10; };
        QVERIFY(d.download(QUrl(server.base() + "/small.bin"), target, 100));
        QCOMPARE(zvttest::readAll(target), QByteArray("new"));
        QCOMPARE(busy, -9); // on once, off once
        server.put("folder/index.html", "listing");
        QVERIFY(d.download(QUrl(server.base() + "/folder"), target, 100)); // follows the server's redirect
        QCOMPARE(zvttest::readAll(target), QByteArray("listing"));
        QVERIFY(QDir(app->zvt("TEMP")).entryList(QDir::Files).size() == 1); // no leftovers
    }

    void updateDownload_startsOnlyWhatTheKeySigned_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ok");
        QTest::newRow("signed") << "signed" << true;
        QTest::newRow("signed, hex signature file") << "hex" << true;
        QTest::newRow("tampered") << "tampered" << false;
        QTest::newRow("unsigned") << "unsigned" << false;
        QTest::newRow("other key") << "otherkey" << false;
        QTest::newRow("no key installed") << "nokey" << false;
        QTest::newRow("program missing") << "missing" << false;
    }
    // update.dat is installed only when update.dat.sig verifies against the configured public key.
    // It then sits at updateProgramPath, is executable and temp2 reads "OK". Otherwise no program
    // file remains, not even the stale update.exe from an earlier run, and temp2 reads "FEHLER".
    void updateDownload_startsOnlyWhatTheKeySigned()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ok);
        zvttest::SigningKey key, other;
        const QByteArray program = "#!/bin/sh\nexit 0\n";
        QByteArray sig = key.sign(program);
        if (kind == "hex")
            sig = sig.toHex() + "\n";
        if (kind != "missing")
            server.put(kDownloads + "update.dat", kind == "tampered" ? program + "rm -rf ~\n" : program);
        if (kind != "unsigned")
            server.put(kDownloads + "update.dat.sig", sig);
        // nokey leaves the key empty; otherkey installs a key that did not sign the program.
        const QString keyText = kind == "nokey" ? QString() : (kind == "otherkey" ? other : key).publicHex();
        configure(server.base(), QString(), keyText);
        zvttest::writeAll(temp("update.exe"), "stale program of an earlier run");

        service->downloadupdate();

        QCOMPARE(tempform().temp2.caption, QString(ok ? "OK" : "FEHLER"));
        QCOMPARE(QFile::exists(OnlineService::updateProgramPath()), ok);
        QCOMPARE(service->updateStillVerified(), ok);
        if (ok) {
            QCOMPARE(zvttest::readAll(OnlineService::updateProgramPath()), program);
            QVERIFY(QFileInfo(OnlineService::updateProgramPath()).isExecutable());
        }
        if (kind == "nokey")
            QVERIFY(server.requests().isEmpty()); // nothing fetched that could not be checked
    }
};

QTEST_GUILESS_MAIN(TestOnlineDownloads)
#include "test_online_downloads.moc"
