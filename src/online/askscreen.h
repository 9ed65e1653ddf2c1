#pragma once
#include "shell/screen.h"

class QFrame;

namespace zvt {
class GradientButton;
class HoverLabel;

// The question dialog "askshow": a title, a question and YES and NO. It
// reads "title TAB question" from tempform().temp21 when it opens;
// askyesno() shows it modally and reads answer() when it has closed. It is
// a dialog (Screen::setDialog): Esc wherever the focus is, Alt+F4, and
// closing, hiding or deleting it from outside answer no.
class AskScreen : public Screen {
    Q_OBJECT
public:
    explicit AskScreen(QWidget *host);
    QFrame *frame() const { return m_frame; }
    GradientButton *titleBar() const { return m_title; }
    HoverLabel *text() const { return m_text; }
    GradientButton *yesButton() const { return m_yes; }
    GradientButton *noButton() const { return m_no; }
    bool answer() const { return m_answer; }
    bool escape() override;
    // NO: Enter at once on a question (DELETE DRIVER ...?) changes nothing.
    QWidget *initialKeyboardFocus() const override;

protected:
    void fillCaptions() override;

private:
    void answerWith(bool yes);
    QFrame *m_frame;
    GradientButton *m_title;
    HoverLabel *m_text;
    GradientButton *m_yes;
    GradientButton *m_no;
    bool m_answer = false;
};
}
