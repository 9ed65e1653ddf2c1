#include "shell/controls.h"
#include "shell/cp1252.h"
#include "shell/keyboard.h"

#include <QtTest>

using namespace zvt;

namespace {
// The keyboard alone, typing into a name and a car field.
struct Board {
    QWidget host;
    TextField *name = new TextField(&host);
    TextField *car = new TextField(&host);
    OnScreenKeyboard *keys = new OnScreenKeyboard(name, car, &host);

    QStringList captions(int from, int to) const
    {
        QStringList out;
        for (int i = from; i < to; ++i)
            out << keys->keyb(i)->caption();
        return out;
    }
};

// What DRIVER.LST stores of it comes back unchanged.
bool keptByCp1252(const QString &text)
{
    return fromCp1252(toCp1252(text)) == text;
}
}

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void accentKey_typesItsLetterInUpperAndLowerCase_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        // Key numbers in the QWERTZ rows: Q W E R T Z U I O P Ü +,
        // A S D F G H J K L Ö Ä #, Y X C V B N M.
        const int keys[] = {2, 5, 8, 9, 10, 11, 12, 13, 14, 27, 28, 29,
                            0, 3, 6, 15, 16, 17, 18, 19, 20, 30, 31, 32,
                            1, 4, 7, 21, 22, 23, 24};
        const QString upper = QStringLiteral("ÁÀÂÄÃÅÆÇÉÈÊË" "ÍÌÎÏÑÓÒÔÖÕØŒ" "ÚÙÛÜÝŸß");
        const QString lower = QStringLiteral("áàâäãåæçéèêë" "íìîïñóòôöõøœ" "úùûüýÿß");
        for (int i = 0; i < 31; ++i)
            QTest::addRow("%s", qPrintable(lower.mid(i, 1))) << keys[i] << upper.mid(i, 1) << lower.mid(i, 1);
    }

    void accentKey_typesItsLetterInUpperAndLowerCase()
    {
        QFETCH(int, key);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        Board b;
        QTest::mouseClick(b.keys->keyb(OnScreenKeyboard::keyACC), Qt::LeftButton);
        QVERIFY(b.keys->accentLayer());
        QTest::mouseClick(b.keys->keyb(key), Qt::LeftButton);
        QCOMPARE(b.name->text(), upper);
        QTest::mouseClick(b.keys->keyb(OnScreenKeyboard::keyLOW), Qt::LeftButton);
        QVERIFY(b.keys->accentLayer()); // shift keeps the layer
        QTest::mouseClick(b.keys->keyb(key), Qt::LeftButton);
        QCOMPARE(b.name->text(), upper + lower);
        QVERIFY(keptByCp1252(b.name->text()));
    }

    void accentLayer_offersTheLettersOfEuropeanNamesOnly()
    {
        Board b;
        b.keys->press(OnScreenKeyboard::keyACC);
        const QStringList upper = b.captions(0, OnScreenKeyboard::keySP);
        b.keys->press(OnScreenKeyboard::keyLOW);
        const QStringList lower = b.captions(0, OnScreenKeyboard::keySP);
        for (const QString &c : upper + lower)
            QVERIFY2(c.size() == 1 && keptByCp1252(c), qPrintable(c));
        for (const QChar c : QStringLiteral("áàâäãåéèêëíìîïñóòôöõøúùûüýÿçßæœ")) {
            QVERIFY2(lower.contains(QString(c)), qPrintable(QString(c)));
            if (c != QChar(0xDF)) // ß has no capital in Windows-1252
                QVERIFY2(upper.contains(QString(c).toUpper()), qPrintable(QString(c)));
        }
        QVERIFY(upper.contains(QStringLiteral("ß")));
        // Punctuation stays where it is.
        QCOMPARE(QStringList({lower[25], lower[26], lower[33]}), QStringList({",", ".", "-"}));
    }

    void accentKey_switchesLayersAndEndsDigitMode()
    {
        Board b;
        const QStringList qwertz = b.captions(0, OnScreenKeyboard::keySP);
        QCOMPARE(b.keys->keyb(OnScreenKeyboard::keyACC)->caption(), QStringLiteral("ÀÉÑ"));
        // The umlauts keep their places on the letter layer.
        QCOMPARE(QStringList({qwertz[28], qwertz[30], qwertz[31]}), QStringList({"Ü", "Ö", "Ä"}));

        b.keys->press(OnScreenKeyboard::keyNUM);
        b.keys->press(OnScreenKeyboard::keyACC);
        QVERIFY(!b.keys->digitMode());
        QCOMPARE(b.keys->keyb(2)->caption(), QStringLiteral("Á"));
        QCOMPARE(b.keys->keyb(OnScreenKeyboard::keyACC)->caption(), QStringLiteral("ABC"));
        QCOMPARE(b.keys->keyb(OnScreenKeyboard::keyNUM)->caption(), QStringLiteral("NUM"));

        // ABC brings the letters back, in the case chosen on the layer.
        b.keys->press(OnScreenKeyboard::keyLOW);
        b.keys->press(OnScreenKeyboard::keyACC);
        QVERIFY(!b.keys->accentLayer());
        QCOMPARE(b.captions(0, OnScreenKeyboard::keySP).join(QString()), qwertz.join(QString()).toLower());
        b.keys->press(OnScreenKeyboard::keyLOW);
        QCOMPARE(b.captions(0, OnScreenKeyboard::keySP), qwertz);

        // NUM on the layer: digits on the top row, the layer left.
        b.keys->press(OnScreenKeyboard::keyACC);
        b.keys->press(OnScreenKeyboard::keyNUM);
        QVERIFY(b.keys->digitMode() && !b.keys->accentLayer());
        QCOMPARE(b.keys->keyb(2)->caption(), QStringLiteral("1"));
        QCOMPARE(b.keys->keyb(0)->caption(), QStringLiteral("A"));
        QCOMPARE(b.keys->keyb(OnScreenKeyboard::keyACC)->caption(), QStringLiteral("ÀÉÑ"));
    }
};

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
