#pragma once
#include "config/configscreen.h"

namespace zvt {
// SOUND SETUP: one row switching all sound on ("0") or off ("1").
class SoundSetupScreen : public ConfigScreen {
    Q_OBJECT
public:
    explicit SoundSetupScreen(QWidget *host);

protected:
    void fillTexts() override;
    void beforeLeaving() override;

private:
    GradientButton *m_title;
    GradientButton *m_back;
};
}
