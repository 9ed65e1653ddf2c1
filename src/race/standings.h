#pragma once
#include "race/ranking.h"

#include <QString>
#include <QVector>
#include <array>

namespace zvt {

// The standings table `posgrid`: one row per driver on the board, six text
// columns: 0 the sort key, 1 driver, 2 car, 3 best lap ("00003,456"), 4 laps,
// 5 total time. The result ceremony reads it in its final order.
class Standings {
public:
    struct Row {
        std::array<QString, 6> cells;
        int boardRow = 0; // the board row this table row was written for
        RankEntry rank;   // what its place is decided by
    };

    // Emptied and reduced to one empty row.
    void reset();
    int rowCount() const { return int(m_rows.size()); }
    QString text(int row, int col) const;
    const Row &row(int j) const { return m_rows.at(j); }

    // The race start's entry for a board row: the first row is reused, each
    // further driver gets a row of their own.
    void addDriver(int boardRow, const QString &driver, const QString &car);
    // Rewrites columns 0..5 of every row of this driver.
    void writeLap(const QString &driver, const QString &car, int laps, qint64 totalMs, qint64 bestMs,
                  bool disqualified = false);
    // Sorted by the ranking rule (`ranksAhead`); equals keep board-row order.
    void sort(bool training);
    // 1-based place of the first row of this driver; 0 when none matches.
    int placeOf(const QString &driver) const;

    // Texts of the table.
    static QString key(int laps, qint64 totalMs);
    static QString startKey();
    static QString bestText(qint64 bestMs);

private:
    QVector<Row> m_rows;
    bool m_firstUsed = false;
};
}
