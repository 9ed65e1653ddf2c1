#pragma once
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>


namespace zvt {
class FadeCover;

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

    // Opacity of the whole screen, 0..255: the level of its fade. At 0 the
    // screen is not drawn. During a fade a picture of it is drawn at that
    // level (FadeCover); outside a fade any level above 0 draws the screen
    // itself, whole and opaque: a fade-in that stops below 255 leaves the
    // screen opaque, and a later fade-out starts from the level it reached.
    int opacity() const { return m_opacity; }
    void setOpacity(int value);
    // A fade is beginFade(), setOpacity() for each step, endFade(). A
    // fade-out ends hidden whatever its last step (it stops above 0).
    void beginFade();
    void endFade(bool hidden = false);
    bool fading() const { return m_fading; }
    // Drawn at all: not hidden by a fade at 0 and not covered by a picture.
    bool drawnLive() const { return !m_veiled; }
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

    // What Esc does here: the screen's way back or cancel, as its own button
    // would do it. False (and nothing done) on screens without one.
    virtual bool escape() { return false; }

    // Questions and messages (askshow, infoshow, updateform) are dialogs:
    // while one is open it has the program's window to itself. It takes the
    // keyboard focus, so Esc reaches it wherever the typing cursor was; keys,
    // clicks and touches meant for anything else in the window are dropped
    // (Esc among them is the dialog's Esc); closing the window (Alt+F4) or
    // the screen itself is its Esc. Hidden from outside, it is closed for
    // good: a waiting caller gets no answer and never waits forever. When it
    // closes, the focus goes back where it was. Of several open dialogs the
    // newest has the window. Set by such screens when they are made.
    void setDialog(bool on) { m_dialog = on; }
    bool isDialog() const { return m_dialog; }
    // The dialog that has the window now; null when none is open.
    static Screen *activeDialog();

    // Keyboard navigation (keyboardnav.h): the controls Tab and Shift+Tab
    // go through, in this order; within the screen only, round and round.
    QList<QWidget *> keyboardControls() const { return keyboardOrder(); }
    // The focus to the first control (the last one when backwards); false
    // when the screen has none.
    bool focusEnd(bool backwards);
    // Where someone using the keys finds the focus when the screen opens;
    // null: on its first control.
    virtual QWidget *initialKeyboardFocus() const { return nullptr; }
    // Puts the focus there (someone using the keys opened the screen).
    void focusForKeys();

signals:
    void closed();

protected:
    // Keeps the mask on the controls when one moves or changes size while
    // the screen is open (step buttons that follow a box, a sliding sheet).
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Esc; the arrow keys to the neighbouring control (in the screen's order
    // where there is none that way); Enter and Space sent to the screen
    // itself click its focused control.
    void keyPressEvent(QKeyEvent *event) override;
    // Tab and Shift+Tab stay within the screen.
    bool focusNextPrevChild(bool next) override;
    // The order of the keyboard's controls; reading order unless a screen
    // knows better (one laid out in columns).
    virtual QList<QWidget *> keyboardOrder() const;
    // An arrow key from the focused control; false when the screen has no
    // control for the keys.
    bool moveFocusByArrow(int key);
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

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
    void startDialog();
    void endDialog();
    QString m_name;
    int m_opacity = 255;
    bool m_topmost = false;
    bool m_closing = false;
    void applyLook();
    void showLive();
    void veil();
    void dropCover();
    bool m_fading = false;
    bool m_veiled = false;
    FadeCover *m_cover = nullptr;
    bool m_dialog = false;
    QPointer<QWidget> m_focusBefore; // a dialog's: where the focus goes back to
};
}
