#pragma once
#include "racescreens/boardrowview.h"

#include <QHash>
#include <QPixmap>
#include <QTimer>
#include <QVector>
#include <QWidget>

namespace zvt {

// One car on the BY PLACE board, as the race board hands it over.
struct PlaceLine {
    enum class State { Racing, Finished, Out };

    int row = 0;          // board row 1..6: the controller's colour
    int place = 0;        // 0: none yet (kept in row order at the end)
    QString id;
    QString flagPath;
    QString driver;
    QString car;
    QString laps;
    QString gap;          // to the car ahead
    QString last;
    QString best;
    QString bestLap;      // the lap of the best lap
    QString lapClock;     // the running lap clock of a knock-out race; "" for none
    int fuel = -1;        // 0..15; -1: none reported
    State state = State::Racing;
    QString outReason;    // why a car is out, in the user's language
    QString mark;         // the race director's ("+10 s", "DSQ"); empty for none
    bool flagged = false; // a lap waits for the director's look
    BoardRowView::RecordMark record = BoardRowView::RecordMark::None;
};

// The head of the BY PLACE board: race mode, the leader's lap, the clock.
struct PlaceHeader {
    QString mode;
    QString lapCaption;
    QString lap;          // "7 / 12", or the leader's laps without a limit
    QString clockCaption; // time left or elapsed
    QString clock;        // "4:40", "1:02:03"
};

// The race board laid out for reading from a few metres: the cars sorted by
// place, each a band with its controller's colour, a large place and laps,
// the whole flag, the name, the gap to the car ahead, the last and best
// laps and the fuel. A car that changes place slides to its new band, so
// the eye can follow it. A car that is out is greyed and struck through
// with its reason; one that finished keeps its colours and gets a
// chequered mark. It only draws what it is given and takes no input.
class PlaceBoardView : public QWidget {
    Q_OBJECT
public:
    // How long a car takes to slide to its new place.
    static constexpr int slideMs = 600;

    explicit PlaceBoardView(QWidget *parent = nullptr);

    void setHeader(const PlaceHeader &header);
    // The cars in any order; they are shown by place. A car whose place
    // changed slides from where it is shown now.
    void setLines(const QVector<PlaceLine> &lines);
    // Ends every slide at once (tests, and a race that starts afresh).
    void settle();

    const QVector<PlaceLine> &lines() const { return m_lines; }
    const PlaceHeader &header() const { return m_header; }
    // The band a board row is drawn in now (while sliding, between two
    // places); a null rectangle when the row is not shown.
    QRect bandOf(int row) const;
    // Where the cells of the band at the top are drawn, for tests that
    // measure them: "place", "flag", "driver", "car", "laps", "gap",
    // "last", "best", "fuel".
    QRect cellRect(const QString &cell, const QRect &band) const;
    bool sliding() const { return !m_from.isEmpty(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    struct Geometry;
    Geometry geometry() const;
    int slotOf(int row) const;   // the place slot 0..5 the row is sorted into
    double shownSlot(int row) const;
    void paintHeader(QPainter &p, const Geometry &g) const;
    void paintTitles(QPainter &p, const Geometry &g) const;
    void paintLine(QPainter &p, const Geometry &g, const PlaceLine &line, const QRect &band);
    const QPixmap &flag(const QString &path);

    PlaceHeader m_header;
    QVector<PlaceLine> m_lines;   // sorted by place
    QHash<int, double> m_from;    // row -> slot it slides from
    QHash<int, qint64> m_shown;   // row -> when its slide began (the program's clock)
    QTimer m_slide;               // frames while a car slides
    QHash<QString, QPixmap> m_flags;
};
}
