#pragma once
#include "race/raceevents.h"

#include <QColor>
#include <QWidget>

namespace zvt {

// Why the race stands, as the board shows it: paused from the race control,
// or held by the CU link (CU silent, connection lost, the CU's start light).
struct BoardStand {
    bool paused = false;
    bool held = false;
    RaceEvents::Hold why = RaceEvents::Hold::CuOut;

    bool standing() const { return paused || held; }
    // "PAUSED" or "HELD" in the user's language; a hold comes first, since
    // it is what the race waits for.
    QString word() const;
    // The hold's reason; empty for a pause (the word says it all).
    QString reason() const;
};

// The large mark over the board while the race stands: the word, and the
// reason below it. White on red for a pause, black on amber for a hold.
class StandMark : public QWidget {
    Q_OBJECT
public:
    explicit StandMark(QWidget *parent = nullptr);
    void showStand(const BoardStand &stand);
    QString word() const { return m_word; }
    QString reason() const { return m_reason; }
    QColor background() const;
    QColor foreground() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_word;
    QString m_reason;
    bool m_held = false;
};

// The colours of the best-lap record marks, and their legend: a swatch of
// each with its meaning, white on the board's black.
namespace recordmark {
inline const QColor driverBest{0x1B, 0x7A, 0x2E};
inline const QColor allTimeBest{0x7B, 0x1F, 0xA2};
}

class RecordLegend : public QWidget {
    Q_OBJECT
public:
    explicit RecordLegend(QWidget *parent = nullptr);
    // The legend's texts in the user's language.
    static QString driverBestText();
    static QString allTimeBestText();

protected:
    void paintEvent(QPaintEvent *) override;
};
}
