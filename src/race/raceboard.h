#pragma once
#include "race/raceevents.h"
#include "shell/screen.h"

#include <QTimer>
#include <array>

class QLabel;

namespace zvt {
class BoardRowView;
class HoverLabel;

// The race board `RBS`: race mode, lap counter and race clock on top, the
// column titles, and six rows, one per car. It shows what the race
// controller reports and takes no input. A changed row is drawn as soon as
// the engine pass that changed it is over (the rows of one pass together);
// the running lap clocks are worked out from the clock and redrawn ten
// times a second (each redraw is a round trip to the display server; the
// last two digits of a running clock cannot be read at any rate). After
// its fade-in it opens the race setup panel; its return timer takes it back
// to the main menu.
class RaceBoard : public Screen {
    Q_OBJECT
public:
    explicit RaceBoard(QWidget *parent = nullptr);
    ~RaceBoard() override;

    // The interval of the lap clocks' refresh timer.
    static constexpr int refreshIntervalMs = 100;
    // The vertical title over the fuel gauges: G, A, S, each followed by a
    // carriage return.
    static QString gasTitle();

    BoardRowView *row(int r) const { return m_rows.at(size_t(r)); } // 1..6
    HoverLabel *arcemode() const { return m_arcemode; }
    QLabel *aktlap() const { return m_aktlap; }
    QLabel *akttime() const { return m_akttime; }
    QLabel *gasTitleLabel() const { return m_gas; }

    // Draws what changed since the last refresh, and the running lap clocks.
    void refreshNow();
    bool refreshPending() const { return m_refresh.isActive() || m_drawSoon.isActive(); }

    // Switched on by the setup panel's MAIN MENU: fade out, back to the menu.
    QTimer returnTimer;

protected:
    void fillCaptions() override;
    void afterFadeIn() override;

private:
    void connectRace();
    void rowChanged(int r);
    void headerChanged();
    void raceStarted();
    void recordLap(int row, RaceEvents::Record kind);
    void schedule();
    bool lapClocksRunning() const;
    void returnToMenu();
    QLabel *title(const QString &text, int left, int top, int width, int height, double points);

    HoverLabel *m_arcemode;
    QLabel *m_aktlap;
    QLabel *m_akttime;
    QLabel *m_gas;
    std::array<BoardRowView *, 7> m_rows{};
    QTimer m_refresh;   // the running lap clocks, every refreshIntervalMs
    QTimer m_drawSoon;  // changes: once the current event (an engine pass) is done
    int m_dirtyRows = 0;    // bit r: row r changed
    bool m_headerDirty = false;
    bool m_showRace = false; // a race has started on this board
};
}
