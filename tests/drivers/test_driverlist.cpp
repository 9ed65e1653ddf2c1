/*
 * Checks how DRIVER.LST is read into tempform().fahrerlist and written back, how DriverRecord
 * splits and joins one line, and which flag names map to a path. Each test gets its own
 * TempAppData and writes the file with writeAll. It then calls loaddriverlist and reads slots
 * through driverSlot or the list itself, and it usually ends with savedriverlist and a byte
 * comparison. Lines end in CR LF and every character is one byte, so expected files are built with
 * the lines helper from the same strings the list should hold.
 */
#include "drivers/driverlist.h"
#include "drivers/driverrecord.h"
#include "shell/holders.h"
#include "testsupport.h"

#include <QDir>
#include <QtTest>

using namespace zvt;

namespace {
// Builds file bytes from strings, Latin-1 with CR LF after every line, so {"a", ""} gives
// "a\r\n\r\n" and an empty list gives no bytes at all.
QByteArray lines(const QStringList &l)
{
    QByteArray out;
    for (const QString &s : l)
        out += s.toLatin1() + "\r\n";
    return out;
}

// Line i holds "Driver i", "Car i", a controller cycling 1 to 8 (i = 9 gives 2) and an empty flag,
// so each line ends in a TAB; since it is deterministic, numbered(n) serves both as the file
// written and as the list expected.
QStringList numbered(int count)
{
    QStringList l;
    for (int i = 0; i < count; ++i)
        l << QStringLiteral("Driver %1\tCar %1\t%2\t").arg(i).arg(i % 8 + 1);
    return l;
}
}

class TestDriverList : public QObject {
    Q_OBJECT
private slots:
    void firstStart_createsFileWith24FreeSlots()
    {
        zvttest::TempAppData app;
        QDir().mkpath(app.zvt());
        loaddriverlist();
        // A first start with no file yields 24 empty slots in memory and writes 24 bare CR LF
        // pairs.
        QCOMPARE(tempform().fahrerlist, QStringList(QVector<QString>(24).toList()));
        QCOMPARE(zvttest::readAll(app.zvt("DRIVER.LST")), QByteArray("\r\n").repeated(24));
    }

    void load_readsAtMost24Lines_data()
    {
        QTest::addColumn<int>("fileLines");
        QTest::addColumn<int>("listSize");
        QTest::newRow("30 lines") << 30 << 24;
        QTest::newRow("24 lines") << 24 << 24;
        // Loading caps the list at 24 but never pads it: five lines stay five slots, an empty file
        // stays empty.
        QTest::newRow("5 lines") << 5 << 5;
        QTest::newRow("empty file") << 0 << 0;
    }

    void load_readsAtMost24Lines()
    {
        QFETCH(int, fileLines);
        QFETCH(int, listSize);
        zvttest::TempAppData app;
        QDir().mkpath(app.zvt());
        zvttest::writeAll(app.zvt("DRIVER.LST"), lines(numbered(fileLines)));
        loaddriverlist();
        QCOMPARE(tempform().fahrerlist, numbered(listSize));
        // The file keeps its own length until it is saved; then only the
        // lines that were read are written back.
        QVERIFY(savedriverlist());
        QCOMPARE(zvttest::readAll(app.zvt("DRIVER.LST")), lines(numbered(listSize)));
    }

    void hugeFields_cutInMemoryFileUntouchedUntilSaved()
    {
        zvttest::TempAppData app;
        QDir().mkpath(app.zvt());
        const QString huge(400000, QLatin1Char('x'));
        // The first line has a fifth field and three oversized fields, the second only an
        // oversized car, the third nothing unusual.
        const QStringList file = {huge + "\t" + huge + "\t3\t" + huge + "\textra",
                                  "Eva\t" + huge + "\t5\tde.gif", "Tom\tF40\t2\tit.gif"};
        zvttest::writeAll(app.zvt("DRIVER.LST"), lines(file));
        loaddriverlist();

        const QString cut(maxDriverFieldLength, QLatin1Char('x'));
        // Each field is cut to maxDriverFieldLength and the fifth field is gone; the short
        // controller "3" is kept.
        QCOMPARE(driverSlot(0), cut + "\t" + cut + "\t3\t" + cut);
        QCOMPARE(DriverRecord::parse(driverSlot(1)).car, cut);
        QCOMPARE(DriverRecord::parse(driverSlot(1)).flag, QString("de.gif"));
        QCOMPARE(driverSlot(2), file.at(2));
        // Loading alone does not rewrite the file: it still holds the 400000-character fields.
        QCOMPARE(zvttest::readAll(app.zvt("DRIVER.LST")), lines(file));
        QVERIFY(savedriverlist());
        QCOMPARE(zvttest::readAll(app.zvt("DRIVER.LST")), lines({driverSlot(0), driverSlot(1), driverSlot(2)}));
    }

    void shortList_slotsBeyondReadFreeAndStoringFillsTo24()
    {
        zvttest::TempAppData app;
        QDir().mkpath(app.zvt());
        zvttest::writeAll(app.zvt("DRIVER.LST"), lines(numbered(2)));
        loaddriverlist();
        QCOMPARE(driverSlot(4), QString());
        // Reading past the list, even far past 24, gives an empty string.
        QCOMPARE(driverSlot(99), QString());
        setDriverSlot(4, "Eva\tF40\t5\t");
        // Storing into slot 4 of a two-line list pads it to the full 24 and keeps slots 0 and 1.
        QCOMPARE(tempform().fahrerlist.size(), 24);
        QCOMPARE(driverSlot(1), numbered(2).at(1));
        QCOMPARE(driverSlot(3), QString());
        QCOMPARE(driverSlot(4), QString("Eva\tF40\t5\t"));
        // Indexes 24 and -1 lie outside the 24 slots; they are ignored and the list does not grow.
        setDriverSlot(24, "out of range");
        setDriverSlot(-1, "out of range");
        QCOMPARE(tempform().fahrerlist.size(), 24);
        QVERIFY(!tempform().fahrerlist.contains("out of range"));
    }

    void umlauts_roundTripAsSingleWindows1252Bytes()
    {
        zvttest::TempAppData app;
        QDir().mkpath(app.zvt());
        loaddriverlist();
        setDriverSlot(0, DriverRecord{QString::fromUtf8("Jörg Größe"), QString::fromUtf8("ÄÖÜ äöü ß"), "A", "germany.png"}.format());
        QVERIFY(savedriverlist());
        const QByteArray bytes = zvttest::readAll(app.zvt("DRIVER.LST"));
        QVERIFY(bytes.startsWith("J\xF6rg Gr\xF6\xDF" "e\t\xC4\xD6\xDC \xE4\xF6\xFC \xDF\tA\tgermany.png\r\n"));
        // The first line is 34 characters plus CR LF, 36 bytes; the other 23 slots are empty at 2
        // bytes each, 82 in all.
        QCOMPARE(bytes.size(), 36 + 23 * 2); // one byte per character
        // Clears the in-memory holders so the check below reads the names back from the file.
        resetHolders();
        loaddriverlist();
        const DriverRecord r = DriverRecord::parse(driverSlot(0));
        QCOMPARE(r.name, QString::fromUtf8("Jörg Größe"));
        QCOMPARE(r.car, QString::fromUtf8("ÄÖÜ äöü ß"));
    }

    void handEditedSlots6To23_surviveLoadAndSave()
    {
        zvttest::TempAppData app;
        QDir().mkpath(app.zvt());
        // Slot 0 is replaced later; slots 7, 9, 12 and 23 hold lines the record parser would
        // reshape, and they must come back exactly as written.
        QStringList file = numbered(24);
        file[7] = "only a name";                 // fewer than four fields
        file[9] = "\t\t\t";                       // an empty record
        file[12] = "five\tfields\there\tx.png\textra";
        file[23] = QString::fromLatin1("  blanks kept  \t\t\t");
        zvttest::writeAll(app.zvt("DRIVER.LST"), lines(file));
        const QByteArray before = zvttest::readAll(app.zvt("DRIVER.LST"));
        loaddriverlist();
        setDriverSlot(0, "Changed\t\t1\t");
        QVERIFY(savedriverlist());
        const QByteArray after = zvttest::readAll(app.zvt("DRIVER.LST"));
        // Everything after the first CR LF is compared, so only the changed slot may differ.
        QCOMPARE(after.mid(after.indexOf("\r\n") + 2), before.mid(before.indexOf("\r\n") + 2));
        QVERIFY(after.startsWith("Changed\t\t1\t\r\n"));
    }

    void record_parseAndFormat_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("formatted");
        // Parsing fills missing fields with empty strings and ignores any past the fourth;
        // formatting always writes four fields joined by three TABs, so "Carl" becomes
        // "Carl\t\t\t".
        QTest::newRow("full") << "Ann\tGT40\t3\tfrance.png" << QStringList{"Ann", "GT40", "3", "france.png"}
                              << "Ann\tGT40\t3\tfrance.png";
        QTest::newRow("empty car, no flag") << "Bob\t\t2\t" << QStringList{"Bob", "", "2", ""} << "Bob\t\t2\t";
        QTest::newRow("three tabs") << "\t\t\t" << QStringList{"", "", "", ""} << "\t\t\t";
        QTest::newRow("name only") << "Carl" << QStringList{"Carl", "", "", ""} << "Carl\t\t\t";
        QTest::newRow("two fields") << "Dora\tMini" << QStringList{"Dora", "Mini", "", ""} << "Dora\tMini\t\t";
        QTest::newRow("extra field") << "E\tc\t1\tf.png\tjunk" << QStringList{"E", "c", "1", "f.png"} << "E\tc\t1\tf.png";
    }

    void record_parseAndFormat()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QFETCH(QString, formatted);
        const DriverRecord r = DriverRecord::parse(line);
        QCOMPARE(QStringList({r.name, r.car, r.controller, r.flag}), fields);
        QCOMPARE(r.format(), formatted);
    }

    void record_tabsAndLineBreaksInFieldsAreDropped()
    {
        const DriverRecord r{"Tab\tName", "Car\r\nTwo", "1", "\nflag.png"};
        // Formatting strips TAB, CR and LF from inside fields, so no field can split the record or
        // the line.
        QCOMPARE(r.format(), QString("TabName\tCarTwo\t1\tflag.png"));
    }

    void flagPath_onlyPlainNamesInsideFlagsFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        // Only a bare file name is accepted; a separator, drive prefix, parent reference or empty
        // name yields an empty path.
        QTest::newRow("plain") << "germany.png" << true;
        QTest::newRow("blank inside") << "my flag.jpg" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("back slashes up") << "..\\..\\secret.png" << false;
        QTest::newRow("slashes up") << "../../secret.png" << false;
        QTest::newRow("drive") << "C:\\secret.png" << false;
        QTest::newRow("drive relative") << "C:secret.png" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("sub folder") << "sub/x.png" << false;
        QTest::newRow("parent only") << ".." << false;
        QTest::newRow("unc") << "\\\\server\\share\\x.png" << false;
    }

    void flagPath_onlyPlainNamesInsideFlagsFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        zvttest::TempAppData app;
        const QString p = flagPath(name);
        QCOMPARE(!p.isEmpty(), allowed);
        if (allowed)
            QCOMPARE(QDir::fromNativeSeparators(p), app.zvt("_FLAGGEN/" + name));
    }

    void existingFlagPath_onlyForFilesInTheFolder()
    {
        zvttest::TempAppData app;
        QDir().mkpath(app.zvt("_FLAGGEN"));
        zvttest::writeAll(app.zvt("_FLAGGEN/italy.png"), "x");
        // A picture one folder up exists, so the ".." names below would find it if they were
        // followed.
        zvttest::writeAll(app.zvt("secret.png"), "x"); // reachable only through ".."
        QVERIFY(!existingFlagPath("italy.png").isEmpty());
        // Besides passing the name check, the file has to exist in _FLAGGEN.
        QVERIFY(existingFlagPath("removed.png").isEmpty());
        QVERIFY(existingFlagPath("../secret.png").isEmpty());
        QVERIFY(existingFlagPath("..\\secret.png").isEmpty());
        QVERIFY(existingFlagPath("").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDriverList)
#include "test_driverlist.moc"
