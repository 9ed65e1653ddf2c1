#pragma once
#include "archive/pooldriver.h"
#include "shell/screen.h"

#include <QVector>

namespace zvt {
class GradientButton;
class OnScreenKeyboard;
class TextField;

// A new driver of the driver pool "pooldriver" (from the event setup's NEW
// DRIVER): name, car, club and driver number, typed or on the on-screen
// keyboard (the name and car on one, the club and number on the other,
// whichever field has the focus). SAVE keeps him in the race archive and
// goes back to the event setup, where he can be picked; CANCEL goes back.
class PoolDriverScreen : public Screen {
    Q_OBJECT
public:
    explicit PoolDriverScreen(QWidget *host);
    bool escape() override;

    TextField *field(int n) const { return m_fields.value(n); } // NAME, CAR, CLUB, NUMBER
    GradientButton *button(int n) const { return m_buttons.value(n); } // SAVE, CANCEL
    // The driver as typed; false (told) when there is no name or the number
    // is not a whole number from 0 to 9999.
    bool readDriver(PoolDriver *out) const;
    bool save();

protected:
    void fillCaptions() override;

private:
    GradientButton *m_title;
    QVector<GradientButton *> m_labels;
    QVector<TextField *> m_fields;
    QVector<GradientButton *> m_buttons;
    OnScreenKeyboard *m_nameKeys;
    OnScreenKeyboard *m_clubKeys;
};
}
