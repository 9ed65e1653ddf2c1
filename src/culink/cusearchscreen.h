#pragma once
#include "shell/screen.h"

namespace zvt {
class GradientButton;
class HoverLabel;

// The CU search screen shown at start-up: runs the port search up to three
// times while it shows the COM number being tried, then opens the main menu.
class SearchScreen : public Screen {
    Q_OBJECT
public:
    explicit SearchScreen(QWidget *parent = nullptr);
    ~SearchScreen() override;

    GradientButton *title() const { return m_title; }
    HoverLabel *number() const { return m_number; }
    HoverLabel *simulatedCaption() const { return m_simulated; }
    // Some port of the last search holds a CU.
    static bool cuFound();

protected:
    void fillCaptions() override;
    void afterFadeIn() override;

private:
    GradientButton *m_title;
    HoverLabel *m_number;
    HoverLabel *m_simulated;
};
}
