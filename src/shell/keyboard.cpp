#include "shell/keyboard.h"
#include "shell/palette.h"

#include <QMouseEvent>

namespace zvt {
namespace {
struct KeyPlace {
    int index;
    const char *caption; // UTF-8
    int left;
    int top;
    int width;
    int height;
};

const char kAccentKeyCaption[] = "\xC3\x80\xC3\x89\xC3\x91"; // ÀÉÑ

// Places in design twips inside the panel; character keys are 375 x 375.
const KeyPlace kKeys[] = {
    {37, "ESC", 120, 0, 855, 375}, {2, "Q", 1080, 0, 375, 375}, {5, "W", 1560, 0, 375, 375},
    {8, "E", 2040, 0, 375, 375}, {9, "R", 2520, 0, 375, 375}, {10, "T", 3000, 0, 375, 375},
    {11, "Z", 3480, 0, 375, 375}, {12, "U", 3960, 0, 375, 375}, {13, "I", 4440, 0, 375, 375},
    {14, "O", 4920, 0, 375, 375}, {27, "P", 5400, 0, 375, 375}, {28, "\xC3\x9C", 5880, 0, 375, 375},
    {29, "+", 6360, 0, 375, 375}, {35, "BS", 6840, 0, 855, 375},

    {38, "NUM", 120, 480, 975, 375}, {0, "A", 1200, 480, 375, 375}, {3, "S", 1680, 480, 375, 375},
    {6, "D", 2160, 480, 375, 375}, {15, "F", 2640, 480, 375, 375}, {16, "G", 3120, 480, 375, 375},
    {17, "H", 3600, 480, 375, 375}, {18, "J", 4080, 480, 375, 375}, {19, "K", 4560, 480, 375, 375},
    {20, "L", 5040, 480, 375, 375}, {30, "\xC3\x96", 5520, 480, 375, 375}, {31, "\xC3\x84", 6000, 480, 375, 375},
    {32, "#", 6480, 480, 375, 375}, {36, "ENT", 6960, 480, 735, 375},

    {39, "LOW", 120, 960, 1095, 375}, {1, "Y", 1320, 960, 375, 375}, {4, "X", 1800, 960, 375, 375},
    {7, "C", 2280, 960, 375, 375}, {21, "V", 2760, 960, 375, 375}, {22, "B", 3240, 960, 375, 375},
    {23, "N", 3720, 960, 375, 375}, {24, "M", 4200, 960, 375, 375}, {25, ",", 4680, 960, 375, 375},
    {26, ".", 5160, 960, 375, 375}, {33, "-", 5640, 960, 375, 375}, {34, "SP", 6120, 960, 735, 375},
    {40, kAccentKeyCaption, 6960, 960, 735, 375},
};

// The top row, left to right, with its digit-mode captions.
const int kTopRow[12] = {2, 5, 8, 9, 10, 11, 12, 13, 14, 27, 28, 29};
const char *const kTopDigits[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "\xC3\x9F", "\xC2\xB4"};

// The accented layer: the letters of names from Germany, Spain, France,
// Italy, Portugal, the Netherlands and Scandinavia, in the order of their
// base letters, row by row; ", . -" stay. Each pair is spelt out because
// Windows-1252 (DRIVER.LST) must hold both: ß has no capital there, and
// QString::toUpper would make it "SS".
struct AccentKey {
    int index;
    char16_t upper;
    char16_t lower;
};
const AccentKey kAccents[] = {
    {2, 0xC1, 0xE1}, {5, 0xC0, 0xE0}, {8, 0xC2, 0xE2}, {9, 0xC4, 0xE4}, // Á À Â Ä
    {10, 0xC3, 0xE3}, {11, 0xC5, 0xE5}, {12, 0xC6, 0xE6}, {13, 0xC7, 0xE7}, // Ã Å Æ Ç
    {14, 0xC9, 0xE9}, {27, 0xC8, 0xE8}, {28, 0xCA, 0xEA}, {29, 0xCB, 0xEB}, // É È Ê Ë
    {0, 0xCD, 0xED}, {3, 0xCC, 0xEC}, {6, 0xCE, 0xEE}, {15, 0xCF, 0xEF}, // Í Ì Î Ï
    {16, 0xD1, 0xF1}, {17, 0xD3, 0xF3}, {18, 0xD2, 0xF2}, {19, 0xD4, 0xF4}, // Ñ Ó Ò Ô
    {20, 0xD6, 0xF6}, {30, 0xD5, 0xF5}, {31, 0xD8, 0xF8}, {32, 0x152, 0x153}, // Ö Õ Ø Œ
    {1, 0xDA, 0xFA}, {4, 0xD9, 0xF9}, {7, 0xDB, 0xFB}, {21, 0xDC, 0xFC}, // Ú Ù Û Ü
    {22, 0xDD, 0xFD}, {23, 0x178, 0xFF}, {24, 0xDF, 0xDF}, // Ý Ÿ ß
};
}

void KeyButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        emit pressed();
}

OnScreenKeyboard::OnScreenKeyboard(TextField *nameField, TextField *carField, QWidget *parent)
    : QFrame(parent), m_fields{nameField, carField}, m_keys(keyCount, nullptr)
{
    setObjectName(QStringLiteral("keybframe"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    for (const KeyPlace &k : kKeys) {
        auto *key = new KeyButton(this);
        key->setObjectName(QStringLiteral("keyb_%1").arg(k.index));
        place(key, k.left, k.top, k.width, k.height);
        setDesignFont(key, QStringLiteral("Arial"), 9.75, true);
        key->setCaption(QString::fromUtf8(k.caption));
        key->setGradient(palette::darkGrey, Qt::black);
        key->setBorderColor(palette::darkRed);
        key->setTextColor(Qt::white);
        key->setFocusPolicy(Qt::NoFocus); // typing keeps the field's focus
        const int index = k.index;
        connect(key, &KeyButton::pressed, this, [this, index] { press(index); });
        m_keys[index] = key;
    }
}

TextField *OnScreenKeyboard::activeField() const
{
    return m_fields[tag == QLatin1String("1") ? 1 : 0];
}

void OnScreenKeyboard::type(const QString &text)
{
    TextField *f = activeField();
    f->setText(text);
    f->setCursorPosition(int(text.size()));
}

// The character keys' captions for the current mode, layer and case.
void OnScreenKeyboard::showCaptions()
{
    const bool lower = lowerCase();
    for (const KeyPlace &k : kKeys) {
        if (k.index >= keySP)
            continue;
        const QString c = QString::fromUtf8(k.caption);
        m_keys[k.index]->setCaption(lower ? c.toLower() : c);
    }
    if (digitMode())
        for (int i = 0; i < 12; ++i)
            m_keys[kTopRow[i]]->setCaption(QString::fromUtf8(kTopDigits[i]));
    if (m_accents)
        for (const AccentKey &a : kAccents)
            m_keys[a.index]->setCaption(QString(QChar(lower ? a.lower : a.upper)));
    m_keys[keyACC]->setCaption(m_accents ? QStringLiteral("ABC") : QString::fromUtf8(kAccentKeyCaption));
}

void OnScreenKeyboard::leaveDigitMode()
{
    m_keys[keyNUM]->tag.clear();
    m_keys[keyNUM]->setCaption(QStringLiteral("NUM"));
}

void OnScreenKeyboard::press(int index)
{
    if (index < 0 || index >= keyCount)
        return;
    const QString t = activeField()->text();
    if (index < keySP) {
        type(t + m_keys[index]->caption());
        return;
    }
    switch (index) {
    case keySP:
        type(t + QLatin1Char(' '));
        break;
    case keyBS:
        type(t.isEmpty() ? t : t.left(t.size() - 1));
        break;
    case keyENT:
        tag = tag == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0");
        activeField()->setFocus(Qt::OtherFocusReason);
        break;
    case keyESC:
        if (onCancel)
            onCancel();
        break;
    case keyNUM:
        if (digitMode()) {
            leaveDigitMode();
        } else {
            m_keys[keyNUM]->tag = QStringLiteral("NUM ANZEIGE");
            m_keys[keyNUM]->setCaption(QStringLiteral("ALPHA"));
            m_accents = false; // digits take the top row back from the layer
        }
        showCaptions();
        break;
    case keyLOW: {
        leaveDigitMode();
        const bool toLower = !lowerCase();
        m_keys[keyLOW]->tag = toLower ? QStringLiteral("LOW") : QString();
        m_keys[keyLOW]->setCaption(toLower ? QStringLiteral("UPPER") : QStringLiteral("LOW"));
        showCaptions();
        break;
    }
    case keyACC:
        leaveDigitMode();
        m_accents = !m_accents;
        showCaptions();
        break;
    default:
        break;
    }
}
}
