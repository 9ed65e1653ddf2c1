#pragma once
#include "config/configscreen.h"

namespace zvt {
// GRAPHIC MENU: automatic background change on/off, its interval in
// seconds (at most 6 characters, stored as typed) and whether the start
// light window is drawn transparent.
class GrafikSetupScreen : public ConfigScreen {
    Q_OBJECT
public:
    explicit GrafikSetupScreen(QWidget *host);

protected:
    void fillTexts() override;
    void beforeLeaving() override;

private:
    GradientButton *m_title;
    GradientButton *m_back;
};
}
