/*
 * Checks the shell's text formatting against fixed expected strings: lap times given as seconds
 * text, clock and date texts per language, and the hand-over of errors and yes/no questions to
 * presenters the tests install. The language is read from setupdata[11], so each test sets it
 * after init has reset the holders. Every test that installs a sink or presenter clears it again
 * with an empty function before its checks.
 */
#include "shell/format.h"
#include "shell/holders.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QtTest>

using namespace zvt;

class TestFormat : public QObject {
    Q_OBJECT
private slots:
    // Qt runs init before every test function, so no language, sink or presenter setting carries
    // over from the test before.
    void init() { resetHolders(); }

    void formattime_data()
    {
        // Expected form is hours:minutes.seconds.milliseconds, e.g. 3725.125 s is 1 h, 2 min, 5 s
        // and 125 ms, giving 01:02.05.125; hours are not capped at two digits.
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("59.5") << "59.5" << "00:00.59.500";
        QTest::newRow("60") << "60" << "00:01.00.000";
        QTest::newRow("3725.125") << "3725.125" << "01:02.05.125";
        QTest::newRow("65.25") << "65.25" << "00:01.05.250";
        QTest::newRow("decimal comma") << "12,345" << "00:00.12.345";
        // A float would turn this into 100000 s; milliseconds stay exact.
        QTest::newRow("no-lap sentinel") << "99999,999" << "27:46.39.999";
        // Rounding to milliseconds comes before the split: 59.9996 becomes 60.000 and carries into
        // the minute, while 1.2344 rounds down to 1.234.
        QTest::newRow("rounded into the next minute") << "59,9996" << "00:01.00.000";
        QTest::newRow("fourth decimal below half") << "1.2344" << "00:00.01.234";
        QTest::newRow("blanks") << " 7 " << "00:00.07.000";
        QTest::newRow("fraction only") << ",5" << "00:00.00.500";
        QTest::newRow("100 hours") << "360000" << "100:00.00.000";
        // The sign goes in front of the whole text.
        QTest::newRow("negative") << "-1.5" << "-00:00.01.500";
        // Text that is not a plain decimal (letters, a separator alone, an exponent) gives an
        // empty string.
        QTest::newRow("not a number") << "abc" << "";
        QTest::newRow("separator only") << "," << "";
        QTest::newRow("exponent") << "1e3" << "";
    }
    void formattime()
    {
        QFETCH(QString, seconds);
        QFETCH(QString, expected);
        // Language 2 puts a point before the milliseconds, as all rows above expect.
        configform().setupdata[11] = "2";
        QCOMPARE(zvt::formattime(seconds), expected);
    }

    void formattime_separatorFollowsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // Only the separator before the milliseconds follows the language; German and Spanish use
        // a comma there.
        QTest::newRow("german") << "1" << "00:01.05,250";
        QTest::newRow("english") << "2" << "00:01.05.250";
        QTest::newRow("spanish") << "3" << "00:01.05,250";
    }
    void formattime_separatorFollowsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        configform().setupdata[11] = language;
        QCOMPARE(zvt::formattime("65.25"), expected);
    }

    void clockTexts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("date");
        QTest::newRow("german") << 1 << "07.03.2024";
        QTest::newRow("english") << 2 << "03/07/2024";
        QTest::newRow("spanish") << 3 << "07.03.2024";
        // A language number outside 1 to 3 falls back to the English month/day order.
        QTest::newRow("unknown as english") << 9 << "03/07/2024";
    }
    void clockTexts()
    {
        QFETCH(int, language);
        QFETCH(QString, date);
        const ClockTexts t = zvt::clockTexts(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 59)), language);
        // Seconds are dropped, not rounded: 09:05:59 shows 09.05.
        QCOMPARE(t.clock, QString("09.05"));
        QCOMPARE(t.date, date);
    }

    void formatdate_feedsTheSinkInTheLanguageStyle()
    {
        QVector<ClockTexts> seen;
        setDateSink([&](const ClockTexts &t) { seen.append(t); });
        configform().setupdata[11] = "1";
        formatdate();
        configform().setupdata[11] = "2";
        formatdate();
        setDateSink({});
        formatdate(); // without a status line: nothing, no crash
        QCOMPARE(seen.size(), 2);
        // The first call ran in German style (day.month.year), the second in English, with
        // slashes.
        QVERIFY(QRegularExpression("^\\d\\d\\.\\d\\d$").match(seen[0].clock).hasMatch());
        QVERIFY2(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4}$").match(seen[0].date).hasMatch(), qPrintable(seen[0].date));
        QVERIFY2(QRegularExpression("^\\d\\d/\\d\\d/\\d{4}$").match(seen[1].date).hasMatch(), qPrintable(seen[1].date));
    }

    void showerror_handsTitleAndMessageToThePresenter()
    {
        QString seen;
        // The presenter reads the caption while it is called, so seen holds what showerror handed
        // over.
        setErrorPresenter([&] { seen = tempform().temp21.caption; return true; });
        showerror("FEHLERMELDUNG\tVOM TIMEKEEPER", "ERR 72 | CODE BLOCK FEHLER");
        setErrorPresenter({});
        // A TAB in the title must not shift text into the message part.
        QCOMPARE(seen, QString("FEHLERMELDUNG VOM TIMEKEEPER\tERR 72 | CODE BLOCK FEHLER"));
        // Without a presenter the message still leaves its hand-over behind.
        showerror("T", "M");
        QCOMPARE(tempform().temp21.caption, QString("T\tM"));
    }

    void askyesno_onlyTheScreensYesIsYes_data()
    {
        QTest::addColumn<int>("presenter"); // 0 none, 1 yes, 2 no, 3 asked without an answer, 4 could not ask
        QTest::addColumn<bool>("answer");
        QTest::newRow("no screen to ask on (tools, tests): yes") << 0 << true;
        QTest::newRow("answered yes") << 1 << true;
        QTest::newRow("answered no") << 2 << false;
        QTest::newRow("shown but not answered (closed, a second question): no") << 3 << false;
        QTest::newRow("presenter could not ask (no widgets): yes") << 4 << true;
    }
    void askyesno_onlyTheScreensYesIsYes()
    {
        QFETCH(int, presenter);
        QFETCH(bool, answer);
        // Row 0 installs no presenter at all.
        if (presenter > 0)
            setQuestionPresenter([presenter](bool *a) {
                // Presenters 3 and 4 leave the answer untouched; 3 reports that it asked, so the
                // untouched answer counts as no, while 4 reports it could not ask and is treated
                // like no presenter.
                if (presenter == 1 || presenter == 2)
                    *a = presenter == 1;
                return presenter != 4;
            });
        const bool got = askyesno("ZVT", "SURE?");
        setQuestionPresenter({});
        QCOMPARE(got, answer);
    }
};

// The tests run without a widget application.
QTEST_GUILESS_MAIN(TestFormat)
#include "test_format.moc"
