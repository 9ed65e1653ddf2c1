#pragma once
#include "shell/controls.h"

#include <QStringList>

class QLabel;

namespace zvt {
struct BoardRow;

// The lap list `legende` of a board row: every counted lap of the car,
// newest last and selected. It shows the newest entries that fit; the board
// takes no input, so there is nothing to scroll. It keeps only the entries
// it can show, so a new lap costs the same at lap 10 and at lap 10,000.
class LapListView : public QWidget {
    Q_OBJECT
public:
    // More than the tallest row shows.
    static constexpr int keptEntries = 40;

    explicit LapListView(QWidget *parent = nullptr);
    // The car's whole lap list; entries are appended, or all cleared, or
    // (a new revision) rewritten.
    void setLaps(const QStringList &laps, int revision = 0);
    int count() const { return m_count; }
    // The selected (newest) entry; empty for an empty list.
    QString selected() const { return m_tail.isEmpty() ? QString() : m_tail.last(); }
protected:
    void paintEvent(QPaintEvent *) override;
private:
    QStringList m_tail; // the newest entries, at most keptEntries
    int m_count = 0;    // entries of the whole list
    int m_revision = 0;
};

// One row of the race board (row r shows driver slot r - 1): controller ID
// on the row's colour, position, flag, driver (struck through when out),
// car, fuel gauge with percentage, laps, last lap, running lap clock, best
// lap and its lap number, and the lap list. It only shows what it is given.
class BoardRowView : public GradientButton {
    Q_OBJECT
public:
    BoardRowView(int row, QWidget *parent);

    // The fixed background colour of the ID cell of board row 1..6.
    static QColor idColor(int row);
    // Design units of the fuel gauge: the bar's top moves by this per level.
    static int fuelUnitTwips();

    // The row as the board shows it before any race: "DRIVER r", ID r.
    void showDefaults();
    // Every cell from the engine's row; unchanged cells are not touched.
    void showRow(const BoardRow &row, const QString &clockText);
    // Only the running lap clock (the board refreshes it ten times a second).
    void showLapClock(const BoardRow &row, const QString &clockText);
    // The fuel gauge: the bar stands level/15 of the row high.
    void showfuel(int level);

    // The best lap as a record of the races kept: none, the driver's best
    // ever (white on green) or the best of all (white on purple), as timing
    // screens in motor racing mark them.
    enum class RecordMark { None, Driver, AllTime };
    void showRecord(RecordMark mark);
    RecordMark recordMark() const { return m_record; }

    int row() const { return m_row; }
    int fuelLevel() const { return m_fuel; }
    HoverLabel *id() const { return m_id; }
    QLabel *pos() const { return m_pos; }
    Picture *flag() const { return m_flag; }
    QLabel *drivername() const { return m_drivername; }
    // The race director's mark ("+10 s", "DSQ"; "?" while a lap is flagged).
    HoverLabel *penalty() const { return m_penalty; }
    QLabel *carname() const { return m_carname; }
    ShapeControl *tank() const { return m_tank; }
    QLabel *gaspercent() const { return m_gaspercent; }
    QLabel *laps() const { return m_laps; }
    QLabel *lasttime() const { return m_lasttime; }
    HoverLabel *lfdzeit() const { return m_lfdzeit; }
    QLabel *ftime() const { return m_ftime; }
    QLabel *flap() const { return m_flap; }
    LapListView *legende() const { return m_legende; }

private:
    HoverLabel *cell(const QString &name, int left, int top, int width, int height, double points, bool bold,
                 Qt::Alignment align);
    void setStruck(bool out);
    void showPenalty(const BoardRow &row);

    int m_row;
    int m_fuel = 15;
    HoverLabel *m_id;
    QLabel *m_pos;
    Picture *m_flag;
    QLabel *m_drivername;
    QLabel *m_carname;
    ShapeControl *m_tank;
    QLabel *m_gaspercent;
    QLabel *m_laps;
    QLabel *m_lasttime;
    HoverLabel *m_lfdzeit;
    HoverLabel *m_ftime;
    HoverLabel *m_penalty;
    QLabel *m_flap;
    RecordMark m_record = RecordMark::None;
    LapListView *m_legende;
};

// Sets a label's text only when it differs (no repaint for the same text).
void setTextIfChanged(QLabel *label, const QString &text);
}
