#pragma once
#include "shell/screen.h"

class QFrame;

namespace zvt {
class GradientButton;
class HoverLabel;

// The message dialog "infoshow": a title, a text and one button. It reads
// "title TAB text" from tempform().temp21 when it opens; showerror shows it
// modally. It is a dialog (Screen::setDialog): Esc wherever the focus is and
// Alt+F4 close it like its button.
class InfoScreen : public Screen {
    Q_OBJECT
public:
    bool escape() override { close(); return true; }
    explicit InfoScreen(QWidget *host);
    QFrame *frame() const { return m_frame; }
    GradientButton *titleBar() const { return m_title; }
    HoverLabel *text() const { return m_text; }
    GradientButton *button() const { return m_button; }

protected:
    void fillCaptions() override;

private:
    void close();
    QFrame *m_frame;
    GradientButton *m_title;
    HoverLabel *m_text;
    GradientButton *m_button;
};
}
