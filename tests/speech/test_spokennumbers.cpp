// Numbers and lap times in words, as a speech engine should read them in
// each of the three languages.
#include "speech/spokennumbers.h"

#include <QtTest>

using namespace zvt;

// Checks spoken::number and spoken::lapTime against fixed rows; the language is an int, and the
// row names show 1 as German, 2 as English and 3 as Spanish.
class TestSpokenNumbers : public QObject {
    Q_OBJECT
private slots:
    void words_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("words");
        QTest::newRow("en 0") << 2 << 0 << "zero";
        QTest::newRow("en 13") << 2 << 13 << "thirteen";
        QTest::newRow("en 42") << 2 << 42 << "forty-two";
        QTest::newRow("en 100") << 2 << 100 << "one hundred";
        // English puts "and" after the hundreds (250 is "two hundred and fifty"), but 1001 has
        // none between thousand and one.
        QTest::newRow("en 250") << 2 << 250 << "two hundred and fifty";
        QTest::newRow("en 1001") << 2 << 1001 << "one thousand one";
        QTest::newRow("de 1") << 1 << 1 << "eins";
        QTest::newRow("de 21") << 1 << 21 << "einundzwanzig";
        QTest::newRow("de 35") << 1 << 35 << QString::fromUtf8("fünfunddreißig");
        // German writes the whole number as one word, with "ein" before hundert.
        QTest::newRow("de 101") << 1 << 101 << "einhunderteins";
        QTest::newRow("de 2000") << 1 << 2000 << "zweitausend";
        QTest::newRow("es 1") << 3 << 1 << "uno";
        QTest::newRow("es 16") << 3 << 16 << QString::fromUtf8("dieciséis");
        QTest::newRow("es 22") << 3 << 22 << QString::fromUtf8("veintidós");
        QTest::newRow("es 45") << 3 << 45 << "cuarenta y cinco";
        // Spanish 100 alone is "cien"; with more after it (115) it becomes "ciento".
        QTest::newRow("es 100") << 3 << 100 << "cien";
        QTest::newRow("es 115") << 3 << 115 << "ciento quince";
        QTest::newRow("es 1500") << 3 << 1500 << "mil quinientos";
        // 12345 is past the numbers put into words, so it comes back as its digits.
        QTest::newRow("out of range") << 2 << 12345 << "12345";
    }
    void words()
    {
        QFETCH(int, language);
        QFETCH(int, n);
        QFETCH(QString, words);
        QCOMPARE(spoken::number(n, language), words);
    }

    // A lap time is its whole seconds as a number, the language's decimal word, then the three
    // thousandths spoken digit by digit: 3407 ms is 3 and 4, 0, 7.
    void lapTimes_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("words");
        QTest::newRow("en") << 2 << qint64(3407) << "three point four zero seven";
        QTest::newRow("de") << 1 << qint64(3407) << "drei Komma vier null sieben";
        QTest::newRow("es") << 3 << qint64(3407) << "tres coma cuatro cero siete";
        // 95 ms has zero whole seconds and thousandths 0, 9, 5, so the leading zero is spoken.
        QTest::newRow("en under a second") << 2 << qint64(95) << "zero point zero nine five";
        QTest::newRow("de whole seconds") << 1 << qint64(12000) << "zwölf Komma null null null";
        QTest::newRow("es 21 s") << 3 << qint64(21050) << "veintiuno coma cero cinco cero";
    }
    void lapTimes()
    {
        QFETCH(int, language);
        QFETCH(qint64, ms);
        QFETCH(QString, words);
        QCOMPARE(spoken::lapTime(ms, language), words);
    }
};

QTEST_GUILESS_MAIN(TestSpokenNumbers)
#include "test_spokennumbers.moc"
