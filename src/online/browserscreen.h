#pragma once
#include "shell/screen.h"

namespace zvt {
class GradientButton;

// "browserform": stands in for the main menu while the system's browser
// shows an advertiser's page; its button leads back to the main menu.
class BrowserScreen : public Screen {
    Q_OBJECT
public:
    explicit BrowserScreen(QWidget *host);
    GradientButton *titleBar() const { return m_title; }
    GradientButton *menuButton() const { return m_button; }

protected:
    void fillCaptions() override;

private:
    GradientButton *m_title;
    GradientButton *m_button;
};
}
