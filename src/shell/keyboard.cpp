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
    {32, "#", 6480, 480, 375, 375}, {36, "ENT", 6960, 480, 735, 855},

    {39, "LOW", 120, 960, 1095, 375}, {1, "Y", 1320, 960, 375, 375}, {4, "X", 1800, 960, 375, 375},
    {7, "C", 2280, 960, 375, 375}, {21, "V", 2760, 960, 375, 375}, {22, "B", 3240, 960, 375, 375},
    {23, "N", 3720, 960, 375, 375}, {24, "M", 4200, 960, 375, 375}, {25, ",", 4680, 960, 375, 375},
    {26, ".", 5160, 960, 375, 375}, {33, "-", 5640, 960, 375, 375}, {34, "SP", 6120, 960, 735, 375},
};

// The top row, left to right, with its letters and its digit-mode captions.
const int kTopRow[12] = {2, 5, 8, 9, 10, 11, 12, 13, 14, 27, 28, 29};
const char *const kTopLetters[12] = {"Q", "W", "E", "R", "T", "Z", "U", "I", "O", "P", "\xC3\x9C", "+"};
const char *const kTopDigits[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "\xC3\x9F", "\xC2\xB4"};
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

void OnScreenKeyboard::setTopRow(bool digits, bool lower)
{
    for (int i = 0; i < 12; ++i) {
        QString c = QString::fromUtf8(digits ? kTopDigits[i] : kTopLetters[i]);
        m_keys[kTopRow[i]]->setCaption(lower && !digits ? c.toLower() : c);
    }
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
            setTopRow(false, lowerCase());
        } else {
            m_keys[keyNUM]->tag = QStringLiteral("NUM ANZEIGE");
            m_keys[keyNUM]->setCaption(QStringLiteral("ALPHA"));
            setTopRow(true, false);
        }
        break;
    case keyLOW: {
        leaveDigitMode();
        setTopRow(false, false);
        const bool toLower = !lowerCase();
        m_keys[keyLOW]->tag = toLower ? QStringLiteral("LOW") : QString();
        m_keys[keyLOW]->setCaption(toLower ? QStringLiteral("UPPER") : QStringLiteral("LOW"));
        for (int i = 0; i < keySP; ++i) {
            const QString c = m_keys[i]->caption();
            m_keys[i]->setCaption(toLower ? c.toLower() : c.toUpper());
        }
        break;
    }
    default:
        break;
    }
}
}
