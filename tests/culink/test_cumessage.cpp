/*
 * Tests the CU message helpers one function at a time: the poll command, classifying a message by
 * its length and second character, the value of each nibble character, and decoding a lap into a
 * car and a signed 32-bit timer. It also covers decoding a status into six fuel values and a start
 * light by its length, detecting a read that is no answer, and byte-preserving conversion to text.
 * Each test takes message strings from its data table and calls one function, with no state shared
 * between tests.
 */
#include "culink/cumessage.h"

#include <QtTest>

using namespace zvt::cu;

// This declaration lets MessageKind be used as a QTest data column.
Q_DECLARE_METATYPE(MessageKind)

class TestCuMessage : public QObject {
    Q_OBJECT
private slots:
    void poll_isExactlyQuoteQuestionMark()
    {
        const QByteArray poll = pollCommand();
        QCOMPARE(poll.size(), 2);
        QCOMPARE(quint8(poll.at(0)), quint8(0x22));
        QCOMPARE(quint8(poll.at(1)), quint8(0x3F));
    }

    void classify_byLengthAndSecondChar_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<MessageKind>("kind");
        // A lap is 13 characters ending in $, or 12 without it, with any second character except
        // '?'. A length of 11 or 14 is not a lap.
        QTest::newRow("13 with $") << "?100000393xx$" << MessageKind::Lap;
        QTest::newRow("12 without $") << "?100000393xx" << MessageKind::Lap;
        QTest::newRow("13 with ? second") << "??00000393xx$" << MessageKind::Other;
        QTest::newRow("12 with ? second") << "??00000393xx" << MessageKind::Other;
        QTest::newRow("11 chars") << "?100000393x" << MessageKind::Other;
        QTest::newRow("14 chars") << "?100000393xxx$" << MessageKind::Other;
        // A status has ':' as its second character and is accepted at 17 and at 15 characters.
        QTest::newRow("status 17") << "?:??????00100000$" << MessageKind::Status;
        QTest::newRow("status 15") << "?:????????00000" << MessageKind::Status;
        QTest::newRow("other device") << "?#1234" << MessageKind::Other;
        QTest::newRow("empty") << "" << MessageKind::Other;
    }
    void classify_byLengthAndSecondChar()
    {
        QFETCH(QString, message);
        QFETCH(MessageKind, kind);
        QCOMPARE(classify(message), kind);
    }

    void nibble_coversDigitsAndPunctuation_data()
    {
        QTest::addColumn<QChar>("c");
        QTest::addColumn<int>("value");
        // The values match each character's offset from '0': ':' is 10 and '?' is 15, so one
        // character carries one hex nibble.
        QTest::newRow("0") << QChar('0') << 0;
        QTest::newRow("9") << QChar('9') << 9;
        QTest::newRow(":") << QChar(':') << 10;
        QTest::newRow("?") << QChar('?') << 15;
    }
    void nibble_coversDigitsAndPunctuation()
    {
        QFETCH(QChar, c);
        QFETCH(int, value);
        QCOMPARE(nibble(c), value);
    }

    void decodeLap_timerAndCar_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("car");
        QTest::addColumn<qint32>("timer");
        // Car 3 is the second character, and the next eight characters "00000393" are four bytes,
        // each written low nibble first. That gives 00 00 30 39, read with the highest byte first:
        // 0x3039, or 12345.
        QTest::newRow("12345 ms") << "?300000393ab$" << 3 << qint32(12345);
        QTest::newRow("12 chars, 12345") << "?800000393ab" << 8 << qint32(12345);
        QTest::newRow("eight zeros") << "?10000000000$" << 1 << qint32(0);
        // 0x01020304: each byte low nibble first.
        QTest::newRow("byte order") << "?11020304000$" << 1 << qint32(0x01020304);
        // FFFFFFFE is -2 in two's complement.
        QTest::newRow("negative") << "?2\?\?\?\?\?\?>?00$" << 2 << qint32(-2);
        // "?7" is low 15 and high 7, so 0x7F, followed by three 0xFF bytes.
        QTest::newRow("largest") << "?2?7??????00$" << 2 << qint32(0x7FFFFFFF);
        // "08" is byte 0x80 followed by zeros, the lowest qint32.
        QTest::newRow("smallest") << "?208000000xx" << 2 << qint32(-2147483647 - 1);
    }
    void decodeLap_timerAndCar()
    {
        QFETCH(QString, message);
        QFETCH(int, car);
        QFETCH(qint32, timer);
        const auto lap = decodeLap(message);
        QVERIFY(lap.has_value());
        QCOMPARE(lap->car, car);
        QCOMPARE(lap->timerMs, timer);
    }

    void decodeLap_invalidIsIgnored_data()
    {
        QTest::addColumn<QString>("message");
        // The car must be 1 to 8, so 0, 9 and a letter are refused.
        QTest::newRow("car 0") << "?000000393ab$";
        QTest::newRow("car 9") << "?900000393ab$";
        QTest::newRow("car letter") << "?A00000393ab$";
        // '@' lies just above '?' and '/' just below '0', so each falls outside the nibble range
        // and the whole lap is refused.
        QTest::newRow("timer char @") << "?10000@393ab$";
        QTest::newRow("timer char /") << "?1/0000393ab$";
        QTest::newRow("second char ?") << "??00000393ab$";
        QTest::newRow("too short") << "?100000393a";
        QTest::newRow("status") << "?:??????00100000$";
    }
    void decodeLap_invalidIsIgnored()
    {
        QFETCH(QString, message);
        QVERIFY(!decodeLap(message).has_value());
    }

    void decodeStatus_fuelAndStartLight_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("hasFuel");
        QTest::addColumn<QString>("fuel");   // six values joined by ","
        QTest::addColumn<int>("light");      // -1: none
        // The fuel characters at indexes 2 to 7, "?9:0<5", give 15, 9, 10, 0, 12 and 5. The light
        // is the '1' at index 10.
        QTest::newRow("17 chars, light 1") << "?:?9:0<500100000$" << true << "15,9,10,0,12,5" << 1;
        QTest::newRow("17 chars, light 6") << "?:??????00600000$" << true << "15,15,15,15,15,15" << 6;
        // At 17 characters, a non-digit in the light position gives light 0, not an absent light.
        QTest::newRow("17 chars, light not digit") << "?:??????00x00000$" << true << "15,15,15,15,15,15" << 0;
        // Lengths 14 to 16 and 18 give fuel without a light, so the light is read only at exactly
        // 17 characters.
        QTest::newRow("16 chars: fuel only") << "?:012345001000$$" << true << "0,1,2,3,4,5" << -1;
        QTest::newRow("15 chars: fuel only") << "?:0123450010000" << true << "0,1,2,3,4,5" << -1;
        QTest::newRow("14 chars: fuel only") << "?:012345001000" << true << "0,1,2,3,4,5" << -1;
        // At 13 characters the message is still a status, but it carries no fuel.
        QTest::newRow("13 chars: nothing") << "?:01234500100" << false << "" << -1;
        QTest::newRow("18 chars: fuel only") << "?:??????0010000000" << true << "15,15,15,15,15,15" << -1;
        // One character outside the nibble range drops all fuel values, while the light is still
        // decoded.
        QTest::newRow("garbled fuel") << "?:12A45600100000$" << false << "" << 1;
    }
    void decodeStatus_fuelAndStartLight()
    {
        QFETCH(QString, message);
        QFETCH(bool, hasFuel);
        QFETCH(QString, fuel);
        QFETCH(int, light);
        const auto status = decodeStatus(message);
        QVERIFY(status.has_value());
        QCOMPARE(status->fuel.has_value(), hasFuel);
        if (hasFuel) {
            QStringList got;
            for (int v : *status->fuel)
                got << QString::number(v);
            QCOMPARE(got.join(','), fuel);
        }
        // -1 stands for a status without a light.
        QCOMPARE(status->startLight.value_or(-1), light);
    }

    void decodeStatus_needsStatusPrefix()
    {
        // The second character '1' is not ':', so this is not a status, even at 17 characters.
        QVERIFY(!decodeStatus(QStringLiteral("?1??????00100000$")).has_value());
        QVERIFY(!decodeStatus(QString()).has_value());
    }

    void isNoAnswer_emptyOrNul_data()
    {
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<bool>("none");
        QTest::newRow("empty") << QByteArray() << true;
        // A NUL byte anywhere in the read makes it count as no answer.
        QTest::newRow("nul inside") << QByteArray("?1\0003", 4) << true;
        QTest::newRow("lap") << QByteArray("?100000393ab$") << false;
    }
    void isNoAnswer_emptyOrNul()
    {
        QFETCH(QByteArray, read);
        QFETCH(bool, none);
        QCOMPARE(isNoAnswer(read), none);
    }

    void fromBytes_keepsEveryByte()
    {
        // The 0xE4 byte becomes U+00E4: one character per byte, so bytes above 0x7F are kept
        // rather than dropped or merged.
        const QByteArray raw("\x3f\xe4\x80", 3);
        const QString text = fromBytes(raw);
        QCOMPARE(text.size(), 3);
        QCOMPARE(text.at(1).unicode(), ushort(0xE4));
    }
};

QTEST_GUILESS_MAIN(TestCuMessage)
#include "test_cumessage.moc"
