#pragma once
#include "shell/screen.h"

#include <QFrame>
#include <QStringList>
#include <QTimer>
#include <QVector>

namespace zvt {
class GradientButton;
class HoverLabel;
class OnScreenKeyboard;
class Picture;
class ShapeControl;
class TextField;

// The driver entry screen `fahrereingabe`: edits the slot named in
// tempform().driverEntry's caption and leaves the outcome there when it closes: the new
// record line (SAVE), "DEL" (DELETE) or "CANCEL". A flag is picked from a
// scrolling sheet fed from the flags folder; for touch screens the
// on-screen keyboard can take the sheet's place.
class DriverEntry : public Screen {
    Q_OBJECT
public:
    bool escape() override { cancel(); return true; }
    explicit DriverEntry(QWidget *host);

    static constexpr int flagPlaces = 192;
    static constexpr int controllerCount = 9;

    QFrame *Frame1() const { return m_frame1; }
    QFrame *Frame2() const { return m_frame2; }
    QWidget *Frame3() const { return m_frame3; }
    Picture *Image2() const { return m_preview; }
    TextField *sevText1(int i) const { return m_fields[i]; }
    GradientButton *roLabel1(int i) const { return m_bars[i]; }
    HoverLabel *sevLabel1(int i) const { return m_barLabels[i]; }
    GradientButton *command1(int i) const { return m_buttons[i]; }
    GradientButton *regler(int i) const { return m_regler.value(i); }
    Picture *flagge(int k) const { return m_flagge.value(k); }
    ShapeControl *Shape1() const { return m_shape1; }
    ShapeControl *Shape2() const { return m_shape2; }
    ShapeControl *Shape3() const { return m_shape3; }
    ShapeControl *Shape4() const { return m_shape4; }
    OnScreenKeyboard *keybframe() const { return m_keyboard; }

    int slot() const { return m_slot; }
    QString chosenController() const;
    QString chosenFlag() const { return m_sheetTag; }
    bool loading() const { return m_frame2Tag == QLatin1String("0"); }
    int schalter2() const { return m_schalter2; }
    // The sheet's top in scaled twips (pixels x 15), as the scrolling moves it.
    double sheetTop() const { return m_sheetTop; }

    void chooseController(int k);
    void hoverController(int k);
    void clickFlag(int k);
    void hoverFlag(int k);
    // The pointer over the dialog's own background.
    void pointerOverBackground();
    // Scrolling while the pointer is on DOWN (+1) or UP (-1); 0 stops.
    void startScroll(int direction);
    void stopScroll();
    void scrollStep();
    // Loads the remaining flags at once (the sheet fills in steps otherwise).
    void finishLoading();
    void toggleKeyboard();
    bool keyboardShown() const;

    void save();
    void deleteDriver();
    void cancel();

protected:
    void fillCaptions() override;
    void afterFadeIn() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The keys take the flags as a block where the sheet lies, in their
    // order, scrolled into view as the focus comes to them.
    QList<QWidget *> keyboardOrder() const override;

private:
    void showFlag(int k);
    void loadSomeFlags();
    void endLoading();
    void updateSave();
    void placeSheet();
    void closeWith(const QString &outcome);
    void frameAround(QWidget *target, ShapeControl *frame, int dx, int dy);

    QFrame *m_frame1;
    QFrame *m_frame2;
    QWidget *m_frame3;
    Picture *m_preview;
    TextField *m_fields[2];
    GradientButton *m_bars[2];
    HoverLabel *m_barLabels[2];
    GradientButton *m_buttons[4];
    QVector<GradientButton *> m_regler;
    QVector<Picture *> m_flagge;
    ShapeControl *m_shape1;
    ShapeControl *m_shape2;
    ShapeControl *m_shape3;
    ShapeControl *m_shape4;
    OnScreenKeyboard *m_keyboard;

    int m_slot = 0;
    QString m_sheetTag;     // chosen flag file
    QString m_frame2Tag;    // "0" while the sheet is filling
    int m_schalter2 = 1;
    int m_scrollDirection = 0;
    double m_sheetTop = 0;
    QTimer m_scrollTimer;
    QTimer m_loadTimer;
    QStringList m_listing;
    int m_listed = 0;       // files of the listing tried so far
    int m_filled = 0;       // flag images filled so far
    bool m_leaving = false;
};
}
