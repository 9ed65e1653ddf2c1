#pragma once
#include "shell/screen.h"

#include <QLabel>
#include <QTimer>
#include <array>

namespace zvt {
class HoverLabel;
class Picture;
class ShapeControl;

// The status line: logo with the about text, version, clock and date, the
// language's flag, the advertising banner and the eight CU port indicators.
// It stays open for the whole run; its first tick carries the start-up on:
// update check, banner download, CU search screen (or the main menu).
class StatusLine : public Screen {
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent = nullptr);
    ~StatusLine() override;

    // Shows the downloaded banner, or starts the local rotation without one.
    void showbanner();
    // One step of the local rotation: a random banner from the banner folder.
    void nextbanner();
    // The banner was clicked: main menu away, browser-mode screen, link opened.
    void bannerClicked();

    Picture *banner() const { return m_banner; }
    QLabel *clockLabel() const { return m_clock; }
    QLabel *dateLabel() const { return m_date; }
    QLabel *versionLabel() const { return m_version; }
    Picture *languageFlag() const { return m_flag; }
    HoverLabel *aboutText() const { return m_about; }
    Picture *logo() const { return m_logo; }
    QLabel *slotState(int n) const { return m_cust.at(n); }   // n = 1..8
    QLabel *slotName(int n) const { return m_cul1.at(n); }
    QLabel *slotSeparator(int n) const { return m_cudp.at(n); }
    QLabel *noCuLabel() const { return m_noCu; }

    QTimer Timer2;  // clock and date, every 60 s
    QTimer Timer3;  // local banner rotation, every 60 s

public slots:
    // The race board stops the clock while it is open and starts it after.
    void stopClock();
    void startClock();
    // Redraws the port indicators from configform().cuslots.
    void refreshCuIndicators();
    void refreshClubIndicator();
    // Shows the flag of the language setting.
    void refreshLanguageFlag();

protected:
    void fillCaptions() override;
    void afterFadeIn() override;

private:
    void runStartupChain();
    ShapeControl *m_topBar;
    ShapeControl *m_bottomBar;
    Picture *m_logo;
    HoverLabel *m_about;
    QLabel *m_version;
    QLabel *m_clock;
    QLabel *m_date;
    Picture *m_flag;
    Picture *m_banner;
    std::array<QLabel *, 9> m_cul1{};
    std::array<QLabel *, 9> m_cudp{};
    std::array<QLabel *, 9> m_cust{};
    QLabel *m_simulated; // "SIMULATED CU" while a COM number is the built-in simulator
    QLabel *m_club = nullptr;
    QLabel *m_noCu;      // "NO CU" from a search that found none until one is found
    QTimer m_indicatorRefresh;
};

// The live status line, if it is open.
StatusLine *statusLine();
// For the menus and the race board: stop the clock while the race board is
// open, start it again when it closes. Without a status line they do nothing.
void stopStatusClock();
void startStatusClock();
// The picture file of the flag of a language setting (1 German, 2 English,
// 3 Spanish; anything else English).
QString languageFlagPath(int language);
}
