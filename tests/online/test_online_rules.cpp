/*
 * Table-driven tests of the pure rules behind the online service. They cover which banner names
 * and links are accepted, banner list parsing, the random index pick, local banner listing,
 * version line and file parsing, the update comparison, online settings, base addresses and update
 * signatures. No network or GUI is involved; files go only to temporary directories. Each data
 * function lists inputs with the expected outcome, and its test compares one call per row.
 */
#include "online/bannerrules.h"
#include "online/onlinesettings.h"
#include "online/updatesignature.h"
#include "online/versioncheck.h"
#include "onlinefixture.h"
#include "testsupport.h"

#include <QtTest>

using namespace zvt;

// Registers the type with Qt's meta-type system so QVariant and QTest data can hold it.
Q_DECLARE_METATYPE(std::optional<zvt::Version>)

class TestOnlineRules : public QObject {
    Q_OBJECT
private slots:
    // Accepted: a single file name with a .jpg or .gif extension in any case, blanks allowed.
    // Rejected: separators, parent links, drive prefixes, any colon, a leading dot, other or
    // double extensions, control characters, wildcards, the empty name and Windows device names.
    // Windows also reserves COM and LPT followed by superscript 1, 2 or 3, while superscript four
    // and COM10 are ordinary names.
    void bannerName_onlyPlainPictureNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::newRow("upper JPG") << "shop.JPG" << true;
        QTest::newRow("lower jpg") << "shop.jpg" << true;
        QTest::newRow("mixed gif") << "a1.GiF" << true;
        QTest::newRow("blank inside") << "my shop.gif" << true;
        QTest::newRow("parent") << "../x.JPG" << false;
        QTest::newRow("absolute") << "/tmp/x.JPG" << false;
        QTest::newRow("drive prefix") << "C:x.JPG" << false;
        QTest::newRow("backslash") << "a\\x.JPG" << false;
        QTest::newRow("stream") << "x.JPG:evil" << false;
        QTest::newRow("extension only") << ".JPG" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("hidden") << ".x.JPG" << false;
        QTest::newRow("other extension") << "x.PNG" << false;
        QTest::newRow("double extension") << "x.JPG.exe" << false;
        QTest::newRow("device name") << "CON.JPG" << false;
        QTest::newRow("device name lower") << "com1.gif" << false;
        QTest::newRow("port superscript one") << QString::fromUtf8("COM\u00b9.GIF") << false;
        QTest::newRow("port superscript two") << QString::fromUtf8("com\u00b2.jpg") << false;
        QTest::newRow("printer superscript three") << QString::fromUtf8("LPT\u00b3.JPG") << false;
        QTest::newRow("port other superscript") << QString::fromUtf8("COM\u2074.JPG") << true;
        QTest::newRow("longer port-like name") << "COM10.JPG" << true;
        QTest::newRow("control char") << QString("a\nb.JPG") << false;
        QTest::newRow("wildcard") << "*.JPG" << false;
        QTest::newRow("empty") << "" << false;
    }
    void bannerName_onlyPlainPictureNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        QCOMPARE(isPlainBannerName(name), taken);
    }

    // Only http and https are accepted, with the scheme in any case, surrounding blanks trimmed
    // and a host required. Paths and other schemes fail.
    void link_onlyHttpAndHttps_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("http") << "http://www.example.org/shop" << true;
        QTest::newRow("https upper scheme") << "HTTPS://example.org" << true;
        QTest::newRow("surrounding blanks") << "  https://example.org/a?b=1  " << true;
        QTest::newRow("file") << "file:///C:/secret.txt" << false;
        QTest::newRow("smb") << "smb://host/share" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("program path") << "C:\\Windows\\system32\\calc.exe" << false;
        QTest::newRow("unix path") << "/usr/bin/xterm" << false;
        QTest::newRow("no host") << "http://" << false;
        QTest::newRow("mailto") << "mailto:a@b.c" << false;
    }
    void link_onlyHttpAndHttps()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        QCOMPARE(isWebLink(link), opens);
    }

    // Each line is split at tabs into name and link, and anything after a second tab is ignored.
    // Lines without a tab or with unsafe names are dropped, while an empty link is kept. Eight
    // lines give three entries, each tagged with the folder passed in.
    void bannerList_skipsLinesWithoutTabAndUnsafeNames()
    {
        const QStringList lines = {
            "a.JPG\thttp://a.example/", "no tab here", "../x.JPG\thttp://evil/", "b.gif\t",
            "c.GIF\thttps://c.example/\textra", "", "/tmp/x.JPG\thttp://evil/", "C:x.JPG\thttp://evil/",
        };
        const QList<BannerEntry> entries = parseBannerList(lines, "nord");
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].file, QString("a.JPG"));
        QCOMPARE(entries[0].folder, QString("nord"));
        QCOMPARE(entries[0].link, QString("http://a.example/"));
        QCOMPARE(entries[1].file, QString("b.gif"));
        QVERIFY(entries[1].link.isEmpty());
        QCOMPARE(entries[2].link, QString("https://c.example/")); // up to the next TAB
        // A link file shares the picture's base name with the extension .web.
        QCOMPARE(linkFileName("shop.JPG"), QString("shop.web"));
    }

    // The random value scales to an index, e.g. 0.34 * 3 = 1.02 gives 1. Values of 1.0 or more
    // clamp to the last index, negatives and NaN give 0, and an empty list also gives 0.
    void pickIndex_staysInsideTheList()
    {
        QCOMPARE(pickIndex(3, 0.0), 0);
        QCOMPARE(pickIndex(3, 0.34), 1);
        QCOMPARE(pickIndex(3, 0.999999), 2);
        QCOMPARE(pickIndex(3, 1.0), 2);
        QCOMPARE(pickIndex(3, -0.5), 0);
        QCOMPARE(pickIndex(3, std::nan("")), 0);
        QCOMPARE(pickIndex(0, 0.5), 0);
    }

    void localBanners_anyCaseGifOrJpgOnly()
    {
        QTemporaryDir dir;
        for (const char *f : {"a.JPG", "b.jpg", "c.Gif", "d.png", "e.web", "fjpg"})
            zvttest::writeAll(dir.filePath(f), "x");
        QDir(dir.path()).mkdir("folder.JPG");
        // Only regular files ending in .jpg or .gif in any case are listed. This excludes the
        // directory named folder.JPG and "fjpg", which has no dot. A missing directory gives an
        // empty list.
        QCOMPARE(localBannerFiles(dir.path()), QStringList({"a.JPG", "b.jpg", "c.Gif"}));
        QVERIFY(localBannerFiles(dir.filePath("missing")).isEmpty());
    }

    // Valid means three non-negative decimal fields separated by dots, with blanks around them
    // allowed. A fourth field is ignored, and empty fields, letters, suffixes and numbers too
    // large for an int make the line invalid.
    void versionLine_threeNumbersOrNothing_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::newRow("plain") << "1.4.0" << true << 1 << 4 << 0;
        QTest::newRow("two digits") << "1.10.0" << true << 1 << 10 << 0;
        QTest::newRow("blanks") << " 2 . 0 . 7 " << true << 2 << 0 << 7;
        QTest::newRow("fourth part ignored") << "1.4.0.9" << true << 1 << 4 << 0;
        QTest::newRow("two parts") << "1.4" << false << 0 << 0 << 0;
        QTest::newRow("letters") << "1.x.0" << false << 0 << 0 << 0;
        QTest::newRow("suffix") << "1.4.0beta" << false << 0 << 0 << 0;
        QTest::newRow("negative") << "1.-4.0" << false << 0 << 0 << 0;
        QTest::newRow("too large") << "99999999999.0.0" << false << 0 << 0 << 0;
        QTest::newRow("empty part") << "1..0" << false << 0 << 0 << 0;
        QTest::newRow("html") << "<html><body>404</body></html>" << false << 0 << 0 << 0;
        QTest::newRow("empty") << "" << false << 0 << 0 << 0;
    }
    void versionLine_threeNumbersOrNothing()
    {
        QFETCH(QString, line);
        QFETCH(bool, valid);
        const auto v = parseVersionLine(line);
        QCOMPARE(v.has_value(), valid);
        if (valid) {
            QFETCH(int, major);
            QFETCH(int, minor);
            QFETCH(int, revision);
            QCOMPARE(v->major, major);
            QCOMPARE(v->minor, minor);
            QCOMPARE(v->revision, revision);
        }
    }

    // A UTF-8 byte order mark is skipped and only the first line counts. A 100000-byte file,
    // binary content and a missing file give no version.
    void versionFile_firstLineOnly()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath("zvt.ver");
        zvttest::writeAll(p, "\xEF\xBB\xBF" "1.3.1\r\nsecond line\r\n");
        QVERIFY(readVersionFile(p).has_value());
        QCOMPARE(readVersionFile(p)->text(), QString("1.3.1"));
        zvttest::writeAll(p, QByteArray(100000, '7'));
        QVERIFY(!readVersionFile(p).has_value());
        zvttest::writeAll(p, QByteArray("\0\0\xff\xfe", 4));
        QVERIFY(!readVersionFile(p).has_value());
        QVERIFY(!readVersionFile(dir.filePath("missing")).has_value());
    }

    // The result is "<a><TAB><b>": a is 1 when the out version is at or above the running one, b
    // is 1 when the server version is above it. It is empty when both are 0, and a missing version
    // counts as 0. For example, running 1.3.0 with out 1.3.0 and ver 1.4.0 gives "1<TAB>1".
    void updateResult_comparesByNumbers_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("ver");
        QTest::addColumn<QString>("result");
        QTest::newRow("current, out older") << "1.3.0" << "1.2.9" << "1.3.0" << "";
        QTest::newRow("newer revision") << "1.3.0" << "1.2.9" << "1.3.1" << "0\t1";
        QTest::newRow("running is out") << "1.3.0" << "1.3.0" << "1.3.0" << "1\t0";
        QTest::newRow("out and newer") << "1.3.0" << "1.3.0" << "1.4.0" << "1\t1";
        QTest::newRow("out newer than running") << "1.3.0" << "2.0.0" << "" << "1\t0";
        QTest::newRow("numbers not text") << "1.9.0" << "" << "1.10.0" << "0\t1";
        QTest::newRow("older on server") << "1.10.0" << "1.9.9" << "1.9.0" << "";
        QTest::newRow("both missing") << "1.3.0" << "" << "" << "";
        QTest::newRow("minor decides") << "1.3.0" << "1.2.99" << "1.2.99" << "";
    }
    void updateResult_comparesByNumbers()
    {
        QFETCH(QString, running);
        QFETCH(QString, out);
        QFETCH(QString, ver);
        QFETCH(QString, result);
        // The running version must parse, because it is dereferenced directly.
        QCOMPARE(updateResult(parseVersionLine(out), parseVersionLine(ver), *parseVersionLine(running)), result);
    }

    void runningVersion_isThisRelease()
    {
        // The expected text is pinned to this release's number.
        QCOMPARE(runningVersion().text(), QString("1.3.0"));
    }

    void settings_fileValuesAndSafeDefaults()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("online.ini");
        QVERIFY(!loadOnlineSettings(path).online()); // no file: offline

        zvttest::SigningKey key;
        QVERIFY(saveOnlineSettings(path, " https://zvt.example.org/ ", "nord", key.publicHex()));
        OnlineSettings s = loadOnlineSettings(path);
        QVERIFY(s.online());
        QCOMPARE(s.address("/ringlauf/downloads/zvt.ver").toString(),
                 QString("https://zvt.example.org/ringlauf/downloads/zvt.ver"));
        QCOMPARE(s.region, QString("nord"));
        QCOMPARE(s.publicKey, key.publicKey);

        QVERIFY(saveOnlineSettings(path, "http://127.0.0.1:8080/base", "", QString::fromLatin1(key.publicKey.toBase64())));
        s = loadOnlineSettings(path);
        QCOMPARE(s.publicKey, key.publicKey);
        // A file name never turns into a query or a fragment.
        QCOMPARE(s.address("/w/a?b#c.JPG").toString(QUrl::FullyEncoded),
                 QString("http://127.0.0.1:8080/base/w/a%3Fb%23c.JPG"));

        zvttest::writeAll(path, "[server]\nbase=file:///etc\n[update]\npublickey=abc\n");
        s = loadOnlineSettings(path);
        QVERIFY(!s.online());
        QVERIFY(s.publicKey.isEmpty());
        zvttest::writeAll(path, QByteArray("\0\1garbage[[[=\xff", 14));
        QVERIFY(!loadOnlineSettings(path).online());
    }

    void baseAddress_httpOrHttpsWithHost_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("base");
        QTest::newRow("https") << "https://a.example" << "https://a.example";
        QTest::newRow("trailing slashes") << "http://a.example/zvt//" << "http://a.example/zvt";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("ftp") << "ftp://a.example" << "";
        QTest::newRow("file") << "file:///tmp" << "";
        QTest::newRow("no scheme") << "a.example" << "";
        QTest::newRow("query") << "http://a.example/?x=1" << "";
    }
    // Trailing slashes are stripped. Non-HTTP schemes, a missing scheme and a query all give an
    // empty URL.
    void baseAddress_httpOrHttpsWithHost()
    {
        QFETCH(QString, text);
        QFETCH(QString, base);
        QCOMPARE(parseBaseAddress(text).toString(), base);
    }

    // Verification fails on one extra byte, the wrong key, an empty signature or an empty key.
    // parseSignature accepts raw bytes, hex with a trailing line break or base64, and returns
    // empty for anything else. verifySignedFile also fails when the file exceeds the size limit (4
    // bytes here) or the signature file is missing.
    void signature_verifiesOnlyTheSignedBytes()
    {
        zvttest::SigningKey key, other;
        const QByteArray program = "#!/bin/sh\necho update\n";
        const QByteArray sig = key.sign(program);
        QVERIFY(verifySignature(program, sig, key.publicKey));
        QVERIFY(!verifySignature(program + " ", sig, key.publicKey));
        QVERIFY(!verifySignature(program, sig, other.publicKey));
        QVERIFY(!verifySignature(program, QByteArray(), key.publicKey));
        QVERIFY(!verifySignature(program, sig, QByteArray()));
        // The signature file may be raw, hex or base64.
        QCOMPARE(parseSignature(sig), sig);
        QCOMPARE(parseSignature(sig.toHex() + "\r\n"), sig);
        QCOMPARE(parseSignature(sig.toBase64()), sig);
        QVERIFY(parseSignature("not a signature").isEmpty());

        QTemporaryDir dir;
        zvttest::writeAll(dir.filePath("p"), program);
        zvttest::writeAll(dir.filePath("p.sig"), sig);
        QVERIFY(verifySignedFile(dir.filePath("p"), dir.filePath("p.sig"), key.publicKey, 1 << 20));
        QVERIFY(!verifySignedFile(dir.filePath("p"), dir.filePath("p.sig"), key.publicKey, 4)); // too large
        QVERIFY(!verifySignedFile(dir.filePath("p"), dir.filePath("missing.sig"), key.publicKey, 1 << 20));
    }
};

QTEST_GUILESS_MAIN(TestOnlineRules)
#include "test_online_rules.moc"
