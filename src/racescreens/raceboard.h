#pragma once
#include "racescreens/boardmarks.h"
#include "race/raceevents.h"
#include "shell/screen.h"

#include <QHash>
#include <QTimer>
#include <array>

class QLabel;

namespace zvt {
class RaceController;
class BoardRowView;
class HoverLabel;
class PlaceBoardView;
struct ResumePoint;

// The race board `RBS`: race mode, lap counter and race clock on top, the
// column titles, and six rows, one per car. It shows what the race
// controller reports and takes no input. A changed row is drawn as soon as
// the engine pass that changed it is over (the rows of one pass together);
// the running lap clocks are worked out from the clock and redrawn ten
// times a second (each redraw is a round trip to the display server; the
// last two digits of a running clock cannot be read at any rate). After
// its fade-in it opens the race setup panel; its return timer takes it back
// to the main menu.
//
// Two layouts (setup.dat line 24): CLASSIC, the rows in controller order,
// and BY PLACE (`PlaceBoardView`), the cars sorted by place and drawn to be
// read from a few metres. On both, a large mark says why the race stands,
// and a legend explains the record colours while one shows.
class RaceBoard : public Screen {
    Q_OBJECT
public:
    // A view over this race control (it outlives the screen).
    RaceBoard(RaceController &race, QWidget *parent = nullptr);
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
    PlaceBoardView *placeView() const { return m_placeView; }
    StandMark *standMark() const { return m_standMark; }
    RecordLegend *recordLegend() const { return m_legend; }
    bool byPlace() const { return m_byPlace; }

    // Draws what changed since the last refresh, and the running lap clocks.
    void refreshNow();
    bool refreshPending() const { return m_refresh.isActive() || m_drawSoon.isActive(); }

    // Switched on by the setup panel's MAIN MENU: fade out, back to the menu.
    QTimer returnTimer;

protected:
    void fillCaptions() override;
    void afterFadeIn() override;

private:
    RaceController &m_race;
    void connectRace();
    void rowChanged(int r);
    void headerChanged();
    void raceStarted();
    void recordLap(int row, RaceEvents::Record kind);
    void schedule();
    bool lapClocksRunning() const;
    void returnToMenu();
    // Shows the layout the settings choose.
    void applyLayout();
    void setStand(const BoardStand &stand);
    void carOut(int row, RaceEvents::OutReason why);
    void takeOutsOf(const ResumePoint &point);
    void showPlaceBoard();
    void showLegendIfMarked();
    QLabel *title(const QString &text, int left, int top, int width, int height, double points);

    HoverLabel *m_arcemode;
    QLabel *m_aktlap;
    QLabel *m_akttime;
    QLabel *m_gas;
    std::array<BoardRowView *, 7> m_rows{};
    QVector<QWidget *> m_classic; // the classic layout's widgets
    PlaceBoardView *m_placeView;
    StandMark *m_standMark;
    RecordLegend *m_legend;
    bool m_byPlace = false;
    BoardStand m_stand;
    QHash<int, RaceEvents::OutReason> m_outWhy; // row -> why it is out
    QTimer m_refresh;   // the running lap clocks, every refreshIntervalMs
    QTimer m_drawSoon;  // changes: once the current event (an engine pass) is done
    int m_dirtyRows = 0;    // bit r: row r changed
    bool m_headerDirty = false;
    bool m_showRace = false; // a race has started on this board
};
}
