// Numbers written as text: the one reader the program uses for them.
#include "shell/numbertext.h"

#include <QtTest>

using namespace zvt;

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    // The reader returns thousandths of the written value: comma and point both mark the decimals,
    // so "12,345" and "12.345" both give 12345 and a whole "7" gives 7000.
    void thousandthsOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        QTest::newRow("comma") << "12,345" << true << qint64(12345);
        QTest::newRow("point") << "12.345" << true << qint64(12345);
        QTest::newRow("whole") << "7" << true << qint64(7000);
        QTest::newRow("fraction only") << ",5" << true << qint64(500);
        QTest::newRow("trailing separator") << "3," << true << qint64(3000);
        QTest::newRow("blanks around") << " 7 " << true << qint64(7000);
        // Only three decimals are kept and the fourth rounds half up, so 0.0345 is 34.5
        // thousandths and becomes 35; on negatives rounding goes away from zero, -1.2345 to -1235.
        QTest::newRow("fourth decimal rounds up") << "0,0345" << true << qint64(35);
        QTest::newRow("fourth decimal below half") << "1.2344" << true << qint64(1234);
        QTest::newRow("negative rounds away from zero") << "-1,2345" << true << qint64(-1235);
        QTest::newRow("plus sign") << "+2" << true << qint64(2000);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("separator only") << "," << false << qint64(0);
        QTest::newRow("exponent") << "1e3" << false << qint64(0);
        QTest::newRow("two separators") << "1,2,3" << false << qint64(0);
        QTest::newRow("blank inside") << "1 2" << false << qint64(0);
        // Only the ASCII digits 0 to 9 count; these other Unicode digit characters make the text
        // invalid.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0661\u0662") << false << qint64(0);
        QTest::newRow("fullwidth digit") << QString::fromUtf8("\uFF17") << false << qint64(0);
        QTest::newRow("superscript two") << QString::fromUtf8("\u00B2") << false << qint64(0);
        // Twenty nines overflow qint64 once taken in thousandths, so no value is returned at all.
        QTest::newRow("too large to hold") << QString(20, QLatin1Char('9')) << false << qint64(0);
    }
    void thousandthsOf()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        const auto v = zvt::thousandthsOf(text);
        QCOMPARE(v.has_value(), valid);
        if (valid)
            QCOMPARE(*v, value);
    }

    // leadingWholeNumber skips leading blanks, reads an optional sign and then digits, and stops
    // at the first other character; maxDigits caps the digits taken, so "12345" with 3 gives 123.
    void leadingWholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxDigits");
        QTest::addColumn<bool>("found");
        QTest::addColumn<qint64>("value");
        QTest::newRow("digits then letters") << "12abc" << 15 << true << qint64(12);
        QTest::newRow("letter") << "A" << 15 << false << qint64(0);
        QTest::newRow("empty") << "" << 15 << false << qint64(0);
        QTest::newRow("negative") << "-3x" << 15 << true << qint64(-3);
        QTest::newRow("blanks before") << "  42" << 15 << true << qint64(42);
        QTest::newRow("decimal stops it") << "2,5" << 15 << true << qint64(2);
        QTest::newRow("digit limit") << "12345" << 3 << true << qint64(123);
        QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0663") << 15 << false << qint64(0);
        // A sign with no digit after it finds nothing.
        QTest::newRow("sign only") << "-" << 15 << false << qint64(0);
    }
    void leadingWholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, maxDigits);
        QFETCH(bool, found);
        QFETCH(qint64, value);
        const LeadingNumber n = zvt::leadingWholeNumber(text, maxDigits);
        QCOMPARE(n.found, found);
        // When nothing is found the value is expected to be 0.
        QCOMPARE(n.value, value);
    }
};

QTEST_APPLESS_MAIN(TestNumberText)
#include "test_numbertext.moc"
