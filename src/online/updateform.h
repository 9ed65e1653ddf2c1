#pragma once
#include "shell/screen.h"

#include <array>

class QLabel;

namespace zvt {
class GradientButton;

// Offers the update when the check found a newer version or the running one
// is no longer supported. Offered (buttons 0 and 1) -> downloading (none) ->
// downloaded (button 3) or failed (button 2). An unsupported version can only
// be updated or ended. It is a dialog (Screen::setDialog): Esc, Alt+F4 and
// closing it from outside are "later" (nothing downloaded or started) while
// the version is supported and no download runs; an unsupported version's
// offer stays until it is answered (Alt+F4 then closes the program).
class UpdateForm : public Screen {
    Q_OBJECT
public:
    explicit UpdateForm(QWidget *parent = nullptr);
    bool escape() override;

    QLabel *message() const { return m_message; }
    GradientButton *button(int i) const { return m_buttons.at(i); }

    // The four buttons' actions.
    void startDownload();      // button 0
    void later();              // buttons 1 and 2
    void runUpdate();          // button 3

protected:
    void fillCaptions() override;

private:
    bool unsupportedVersion() const;
    void setMessage(const QString &text, Qt::Alignment align, int designTop);
    void showFailed();
    QWidget *m_panel;
    QWidget *m_frame;
    QLabel *m_message;
    std::array<GradientButton *, 4> m_buttons{};
};
}
