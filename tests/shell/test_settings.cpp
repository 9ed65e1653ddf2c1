/*
 * Checks how the setup values are loaded from and saved to setup.dat: one value per CRLF line, in
 * CP1252. It also checks the numeric readers of Settings and the sorting of TextGrid. Each file
 * test runs inside a TempAppData and creates the app folder. It then drives loadsettings() and
 * savesettings() against the global configform().setupdata, whose slots are numbered from 1. Tests
 * that save and then reload call resetHolders() in between.
 */
#include "shell/cp1252.h"
#include "shell/holders.h"
#include "shell/settings.h"
#include "shell/textfile.h"
#include "shell/textgrid.h"
#include "testsupport.h"

#include <QDir>
#include <QtTest>
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace zvt;

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // With no setup.dat every slot keeps its default. mid(1) skips slot 0, so the 33 expected
    // strings are slots 1 to 33. The first save then writes all 33, an empty value as a bare CRLF,
    // so the bytes follow the same list line by line.
    void noFile_givesDefaultsAndFirstSaveWritesEveryLine()
    {
        zvttest::TempAppData app;
        QDir().mkpath(app.zvt());
        loadsettings();
        const QStringList expected = {"5",  "50", "3,20", "4,80", "1", "0",    "0",      "30", "X",
                                      "X", "2",  "1",    "1",    "",  "", "8080", "0.0.0.0",
                                      "0", "",   "0",    "100",  "1111", "0",    "0",  "00", "", "150",
                                      "1", "", "CLUB", "TRACK1", "", "1"};
        QCOMPARE(configform().setupdata.values().mid(1), expected);
        QVERIFY(savesettings());
        QCOMPARE(zvttest::readAll(app.zvt("setup.dat")),
                 QByteArray("5\r\n50\r\n3,20\r\n4,80\r\n1\r\n0\r\n0\r\n30\r\nX\r\nX\r\n2\r\n1\r\n1\r\n\r\n\r\n8080\r\n0.0.0.0\r\n0\r\n\r\n0\r\n100\r\n1111\r\n0\r\n0\r\n00\r\n\r\n150\r\n1\r\n\r\nCLUB\r\nTRACK1\r\n\r\n1\r\n"));
    }

    void shortFile_keepsDefaultsForMissingLines()
    {
        zvttest::TempAppData app;
        QDir().mkpath(app.zvt());
        // The file has eleven lines, so slot 11 takes "1" in place of its default "2". Slots 12
        // and 13 lie past the end of the file and keep their default "1".
        zvttest::writeAll(app.zvt("setup.dat"), "7\r\n60\r\n3,00\r\n5,00\r\n0\r\n1\r\n1\r\n45\r\n\r\n\r\n1\r\n");
        loadsettings();
        const Settings &s = configform().setupdata;
        QCOMPARE(s[1], QString("7"));
        // The ninth line is empty, and it is read as an empty value, not as the default "X".
        QCOMPARE(s[9], QString());
        QCOMPARE(s[11], QString("1"));
        QCOMPARE(s[12], QString("1"));
        QCOMPARE(s[13], QString("1"));
    }

    void knockOutOff_writesEmptyLineAndReadsBackEmpty()
    {
        zvttest::TempAppData app;
        QDir().mkpath(app.zvt());
        configform().setupdata[9] = QString();
        QVERIFY(savesettings());
        const QList<QByteArray> lines = zvttest::readAll(app.zvt("setup.dat")).split('\n');
        // split('\n') leaves the CR of each CRLF, so the ninth line (index 8, slot 9) comes back
        // as a lone "\r".
        QCOMPARE(lines.at(8), QByteArray("\r"));
        resetHolders();
        loadsettings();
        QCOMPARE(configform().setupdata[9], QString());
        // Slot 10 was not touched and still reads its default after the reload.
        QCOMPARE(configform().setupdata[10], QString("X"));
    }

    void longFile_losesExtraLinesOnNextSave()
    {
        zvttest::TempAppData app;
        QDir().mkpath(app.zvt());
        QByteArray data;
        // Writes setupcount + 2 numbered lines, so slot n holds the text n and the last two lines
        // have no slot.
        for (int i = 1; i <= setupcount + 2; ++i)
            data += QByteArray::number(i) + "\r\n";
        zvttest::writeAll(app.zvt("setup.dat"), data);
        loadsettings();
        QCOMPARE(configform().setupdata[setupcount], QString::number(setupcount));
        // Saving writes only the slots, so the two extra lines are gone and the file ends with the
        // text of slot setupcount.
        QVERIFY(savesettings());
        const TextReadResult r = readTextLines(app.zvt("setup.dat"));
        QCOMPARE(r.lines.size(), setupcount);
        QCOMPARE(r.lines.last(), QString::number(setupcount));
    }

    void umlauts_surviveAsSingleBytes()
    {
        zvttest::TempAppData app;
        QDir().mkpath(app.zvt());
        // In CP1252, Ä, € and ß are the single bytes C4, 80 and DF. The file therefore holds three
        // bytes for these three characters, not their UTF-8 forms.
        configform().setupdata[8] = QString::fromUtf8("Ä€ß");
        QVERIFY(savesettings());
        const QByteArray bytes = zvttest::readAll(app.zvt("setup.dat"));
        QVERIFY(bytes.contains(QByteArray("\xC4\x80\xDF\r\n")));
        resetHolders();
        loadsettings();
        QCOMPARE(configform().setupdata[8], QString::fromUtf8("Ä€ß"));
        // ™, œ and ÿ all have CP1252 bytes and round-trip. A character with no CP1252 byte is
        // written as "?".
        QCOMPARE(fromCp1252(toCp1252(QString::fromUtf8("\u2122 \u0153 \u00FF"))), QString::fromUtf8("\u2122 \u0153 \u00FF"));
        QCOMPARE(toCp1252(QString::fromUtf8("\u4E2D")), QByteArray("?"));
    }

    void failedSave_leavesOldFileWhole()
    {
#ifdef Q_OS_UNIX
        zvttest::TempAppData app;
        QDir().mkpath(app.zvt());
        const QByteArray old = "1\r\n2\r\n3\r\n";
        zvttest::writeAll(app.zvt("setup.dat"), old);
        // Writes beyond 8 bytes fail: the new file cannot be completed.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limits in force are kept so they can be put back. Only the soft limit drops to 8
        // bytes, less than the 9 bytes of the old file. SIGXFSZ is ignored so that the oversized
        // write returns an error instead of ending the test process.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit tiny = saved;
        tiny.rlim_cur = 8;
        setrlimit(RLIMIT_FSIZE, &tiny);
        const bool ok = savesettings();
        // The limit is restored before any check, so a failing QVERIFY cannot leave the process
        // unable to write files.
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(!ok);
        QCOMPARE(zvttest::readAll(app.zvt("setup.dat")), old);
        // No half-written or temporary file is left next to setup.dat.
        QCOMPARE(QDir(app.zvt()).entryList(QDir::Files), QStringList{"setup.dat"});
#else
        QSKIP("needs a file size limit");
#endif
    }

    void numericReaders_fallBackToDefaults_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        // Slots 3 and 4 accept a comma or a point. Unreadable or empty text gives the slot's
        // default, "3,20" as 3.2 or "4,80" as 4.8. Slot 1 ignores surrounding blanks, and slot 2
        // falls back to 50.
        QTest::newRow("comma") << 3 << "3,5" << 3.5;
        QTest::newRow("point") << 4 << "4.25" << 4.25;
        QTest::newRow("garbage decimal") << 3 << "abc" << 3.2;
        QTest::newRow("empty decimal") << 4 << "" << 4.8;
        QTest::newRow("whole") << 1 << " 12 " << 12.0;
        QTest::newRow("garbage whole") << 2 << "x1" << 50.0;
    }
    void numericReaders_fallBackToDefaults()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(double, expected);
        Settings s;
        s[index] = text;
        // Only slots 3 and 4 are read as decimals here, the others as whole numbers.
        const double got = (index == 3 || index == 4) ? s.decimalValue(index) : s.intValue(index);
        QCOMPARE(got, expected);
    }

    void rotationInterval_isClamped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");
        QTest::newRow("default") << "30" << 30;
        // Values below 1 become 1 and values above a day become 86400. Text that is no number
        // gives the default 30. "2,6" is read as 2.6 and rounded to 3.
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("negative") << "-5" << 1;
        QTest::newRow("huge") << "999999" << 86400;
        QTest::newRow("garbage") << "soon" << 30;
        QTest::newRow("fraction") << "2,6" << 3;
    }
    void rotationInterval_isClamped()
    {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        Settings s;
        s[8] = text;
        QCOMPARE(s.rotationIntervalSeconds(), seconds);
    }

    void grid_sortsRowsByColumnIgnoringCase()
    {
        TextGrid g(4, 2);
        const char *keys[] = {"b", "A", "c", "a"};
        // Column 1 holds each row's starting position, so the checks can see where every row
        // moved.
        for (int r = 0; r < 4; ++r) {
            g.setText(r, 0, keys[r]);
            g.setText(r, 1, QString::number(r));
        }
        g.sortByColumn(0);
        // An ascending sort ignoring case gives A(1), a(3), b(0), c(2). A and a compare equal and
        // keep their starting order.
        QCOMPARE(g.text(0, 1), QString("1")); // "A" before "a": equal, order kept
        QCOMPARE(g.text(1, 1), QString("3"));
        QCOMPARE(g.text(2, 1), QString("0"));
        QCOMPARE(g.text(3, 1), QString("2"));
        // false sorts descending, so c comes first.
        g.sortByColumn(0, false);
        QCOMPARE(g.text(0, 0), QString("c"));
        // Reading outside the 4×2 grid gives an empty string. Writing outside it must simply not
        // crash.
        QCOMPARE(g.text(9, 9), QString());
        g.setText(9, 9, "ignored");
    }
};

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
