#pragma once
#include "config/configscreen.h"

namespace zvt {
// The three race option screens of the RACE SETUP menu: "raceoptions1"
// (race time and laps), "raceoptions2" (knock-out lap time window) and
// "raceoptions3" (result style). Values are stored as typed; leaving saves.
class RaceOptionsScreen : public ConfigScreen {
    Q_OBJECT
public:
    // variant 1, 2 or 3
    RaceOptionsScreen(int variant, QWidget *host);
    int variant() const { return m_variant; }

protected:
    void fillTexts() override;
    void beforeLeaving() override;

private:
    int m_variant;
    GradientButton *m_title;
    GradientButton *m_back;
};
}
