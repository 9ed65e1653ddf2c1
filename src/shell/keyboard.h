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
// entry screen's and the series screen's), the panel `keybframe`: 41 keys, a
// digit mode for the top row, a lower-case mode and a layer of accented
// letters (key ÀÉÑ) for names from other countries. It types into the active
// one of its two fields; ENT moves to the other.
class OnScreenKeyboard : public QFrame {
    Q_OBJECT
public:
    static constexpr int keyCount = 41;
    static constexpr int keySP = 34, keyBS = 35, keyENT = 36, keyESC = 37, keyNUM = 38, keyLOW = 39,
                         keyACC = 40;

    OnScreenKeyboard(TextField *nameField, TextField *carField, QWidget *parent = nullptr);

    KeyButton *keyb(int index) const { return m_keys.value(index); }
    // A key press, as from the pointer.
    void press(int index);

    // "0" the first field (a driver's name), "1" the second (the car).
    QString tag = QStringLiteral("0");
    TextField *activeField() const;
    bool digitMode() const { return !m_keys[keyNUM]->tag.isEmpty(); }
    bool lowerCase() const { return !m_keys[keyLOW]->tag.isEmpty(); }
    bool accentLayer() const { return m_accents; }

    // The entry screen's CANCEL, run by ESC.
    std::function<void()> onCancel;

private:
    void type(const QString &text);
    void showCaptions();
    void leaveDigitMode();

    TextField *m_fields[2];
    bool m_accents = false;
    QVector<KeyButton *> m_keys;
};
}
