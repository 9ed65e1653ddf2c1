#pragma once
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QGraphicsOpacityEffect;

namespace zvt {

// One of the program's screens: a full-size layer over the start screen that
// shows only its own controls. Opening runs the common sequence (topmost,
// full size, layout, visible region, opacity 0, captions, fade-in on the
// first tick of Timer1); leaving fades out, shows the target and closes.
class Screen : public QWidget {
    Q_OBJECT
public:
    Screen(const QString &name, QWidget *parent = nullptr);
    ~Screen() override;

    QString name() const { return m_name; }

    // Opacity of the whole screen, 0..255.
    int opacity() const { return m_opacity; }
    void setOpacity(int value);
    // Called with every opacity value set (tests follow the fades with it).
    std::function<void(int)> onOpacity;

    bool isTopmost() const { return m_topmost; }
    void setTopmostFlag(bool on) { m_topmost = on; }

    // Fade settings: the limit of the fade-in loop (the last value set is the
    // largest multiple of 15 not above it) and the fade-out start value.
    int fadeInLimit = 230;
    int fadeOutStart = 230;
    // Screens that do not cut their window down to their controls.
    bool clipped = true;

    // The common opening sequence; the screen then fades in on Timer1.
    void open();
    // Fade out, show the target screen, close this one.
    void leaveTo(const QString &target);
    // Hide, tell waiting callers, and destroy later.
    void closeScreen();
    bool isClosing() const { return m_closing; }

    QTimer Timer1;

signals:
    void closed();

protected:
    // Menus, option and setup screens show themselves again when the input
    // focus leaves them for something that is not another screen, so the
    // active screen stays in front of the stack.
    void setShowAgainOnFocusLoss(bool on);
    // A screen may refuse to come forward for a while (a leave in progress).
    virtual bool mayComeToFront() const { return true; }

    // Captions and values, filled each time the screen opens.
    virtual void fillCaptions() {}
    // Work done in the Timer1 tick after the fade-in.
    virtual void afterFadeIn() {}
    // The fade-in itself; screens with their own scheme override it.
    virtual void runFadeIn();

private:
    void focusMoved(QWidget *old, QWidget *now);
    QString m_name;
    int m_opacity = 255;
    bool m_topmost = false;
    bool m_closing = false;
    QGraphicsOpacityEffect *m_effect = nullptr;
};
}
