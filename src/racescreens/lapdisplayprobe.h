#pragma once
#include <QFile>
#include <QObject>
#include <QString>
#include <array>

class QLabel;

namespace zvt {
class RaceBoard;

// Lap display measurement: with ZVT_LAP_PROBE=FILE the race board logs each
// new lap count the moment it is painted, on the system's monotonic clock,
// so a script can match it with the simulator's log of the lap messages it
// sent (zvt-cusim --sent). One line per paint of a changed count:
// microseconds, board row, controller ID, laps, last lap time (TAB-separated).
class LapDisplayProbe : public QObject {
    Q_OBJECT
public:
    // Watches the board when the variable names a file that can be written;
    // otherwise returns nullptr and the board runs without it.
    static LapDisplayProbe *attachIfRequested(RaceBoard *board);

    LapDisplayProbe(RaceBoard *board, const QString &path);
    bool isOpen() const { return m_file.isOpen(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RaceBoard *m_board;
    QFile m_file;
    std::array<QString, 7> m_logged; // per row: the count last logged
};
}
