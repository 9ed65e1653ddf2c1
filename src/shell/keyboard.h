#pragma once
#include "shell/controls.h"

#include <QFrame>
#include <QVector>
#include <functional>

namespace zvt {
class TextField;

// A key of the on-screen keyboard: it acts when it is pressed (mouse button
// or touch down), not when it is released.
class KeyButton : public GradientButton {
    Q_OBJECT
public:
    using GradientButton::GradientButton;
signals:
    void pressed();
protected:
    void mousePressEvent(QMouseEvent *e) override;
};

// The German (QWERTZ) on-screen keyboard for touch screens (the driver
// entry screen's and the series screen's), the panel `keybframe`: 40 keys, a
// digit mode for the top row and a lower-case mode. It types into the active
// one of its two fields; ENT moves to the other.
class OnScreenKeyboard : public QFrame {
    Q_OBJECT
public:
    static constexpr int keyCount = 40;
    static constexpr int keySP = 34, keyBS = 35, keyENT = 36, keyESC = 37, keyNUM = 38, keyLOW = 39;

    OnScreenKeyboard(TextField *nameField, TextField *carField, QWidget *parent = nullptr);

    KeyButton *keyb(int index) const { return m_keys.value(index); }
    // A key press, as from the pointer.
    void press(int index);

    // "0" the first field (a driver's name), "1" the second (the car).
    QString tag = QStringLiteral("0");
    TextField *activeField() const;
    bool digitMode() const { return !m_keys[keyNUM]->tag.isEmpty(); }
    bool lowerCase() const { return !m_keys[keyLOW]->tag.isEmpty(); }

    // The entry screen's CANCEL, run by ESC.
    std::function<void()> onCancel;

private:
    void type(const QString &text);
    void setTopRow(bool digits, bool lower);
    void leaveDigitMode();

    TextField *m_fields[2];
    QVector<KeyButton *> m_keys;
};
}
