#pragma once
#include "menus/menuscreen.h"

namespace zvt {
// The main menu "menue": DRIVER, RACE SETUP, TECH MENU, START RACE SCREEN,
// LANGUAGE and EXIT/END.
class MainMenu : public MenuScreen {
    Q_OBJECT
public:
    explicit MainMenu(QWidget *host);
    GradientButton *languageButton() const { return command1(4); }
    GradientButton *exitButton() const { return m_exit; }

protected:
    void fillCaptions() override;
    void afterFadeIn() override;
    void entryChosen(int position) override;

private:
    void exitProgram();
    GradientButton *m_exit;
};
}
