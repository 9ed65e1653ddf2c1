#include "menus/mainmenu.h"
#include "menus/menuhooks.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screenmanager.h"
#include "shell/startscreen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace zvt {
namespace {
// Targets of the entries by position.
const char *const kTargets[] = {"drivermenue", "racesetup", "setupmenue", "RBS"};
}

MainMenu::MainMenu(QWidget *host) : MenuScreen(QStringLiteral("menue"), host)
{
    addEntry(0, QRect(184, 216, 185, 145), QRect(184, 328, 185, 33));
    addEntry(1, QRect(416, 216, 185, 145), QRect(416, 328, 185, 33));
    addEntry(2, QRect(648, 216, 185, 145), QRect(648, 328, 185, 33));
    addEntry(3, QRect(184, 376, 649, 113), QRect(184, 456, 649, 33));

    GradientButton *language = addButton(QRect(720, 688, 129, 49), 4);
    connect(language, &GradientButton::clicked, this, [this] { go(QStringLiteral("sprachauswahl")); });

    m_exit = addButton(QRect(864, 688, 129, 49));
    m_exit->setObjectName(QStringLiteral("roLabel2"));
    connect(m_exit, &GradientButton::clicked, this, &MainMenu::exitProgram);
}

void MainMenu::fillCaptions()
{
    MenuScreen::fillCaptions();
    setTexts(langtext(2, QStringLiteral("MAIN MENU")),
             {langtext(3, QStringLiteral("DRIVER")), langtext(4, QStringLiteral("RACE SETUP")),
              langtext(5, QStringLiteral("TECH MENU")), langtext(6, QStringLiteral("START RACE SCREEN"))},
             {langtext(68, QStringLiteral("ADD, EDIT & DEL ENTRYS IN YOUR DRIVER LIST.")),
              langtext(69, QStringLiteral("CHANGE YOUR RACE OPTIONS.")),
              langtext(70, QStringLiteral("CU, SOUND & GRAPHIC SETUP.")),
              langtext(71, QStringLiteral("START YOUR ENGINES !"))});
    languageButton()->setCaption(menuCaption(langtext(7, QStringLiteral("LANGUAGE"))));
    m_exit->setCaption(menuCaption(langtext(8, QStringLiteral("EXIT/END"))));
}

void MainMenu::afterFadeIn()
{
    MenuScreen::afterFadeIn();
    // Start-up measurement: the system's monotonic clock when the menu is
    // fully shown, for a script that noted the same clock at the launch.
    if (qEnvironmentVariableIsSet("ZVT_STARTUP_PROBE")) {
        QElapsedTimer now;
        now.start();
        std::fprintf(stderr, "zvt: main menu shown at monotonic ms %lld\n",
                     static_cast<long long>(now.msecsSinceReference()));
        std::fflush(stderr);
    }
    // The CU search screen normally has searched already and left its mark;
    // search now only when the mark was cleared.
    TextSlot &mark = configform().cuslots[1].cul1;
    if (mark.tag.isEmpty()) {
        if (menuHooks().searchCu)
            menuHooks().searchCu();
        mark.tag = QStringLiteral("X");
    }
    if (menuHooks().offerResume && menuHooks().offerResume())
        entryChosen(3);
}

void MainMenu::entryChosen(int position)
{
    if (position < 0 || position > 3)
        return;
    const QString target = QString::fromLatin1(kTargets[position]);
    // The race board restarts the background rotation and the clock when it
    // returns; without a race board both keep running.
    if (position == 3 && screens().isRegistered(target)) {
        if (auto *start = qobject_cast<StartScreen *>(screens().host()))
            start->Timer1.stop();
        if (menuHooks().stopStatusLineClock)
            menuHooks().stopStatusLineClock();
    }
    go(target);
}

void MainMenu::exitProgram()
{
    if (isClosing())
        return;
    fadeout(this, fadeOutStart, 15);
    closeScreen();
    // The start screen fades the background out and ends the program.
    if (auto *start = qobject_cast<StartScreen *>(screens().host()))
        start->Timer2.start();
    else
        QCoreApplication::exit(0);
}
}
