#pragma once
#include "live/livewords.h"
#include "race/raceevents.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

namespace zvt {

// The race as the live timing page shows it, kept from the race event
// stream alone (and, for a resumed race, each car as it was at the cut,
// handed in with the resume): the mode, the lap counter, the race clock, one line a car
// (place, row, driver, car, flag, laps, last and best lap, gap to the
// leader, fuel, out, record), the podium at the end, and "waiting" between
// races. Every change gives an event message (for tools) and a new
// snapshot; both carry a sequence number that grows by one a message.
class LiveState {
public:
    struct Line {
        int row = 0;
        int place = 0;
        QString driver;
        QString car;
        QString controller;
        bool hasFlag = false;
        int laps = 0;
        qint64 lastMs = 0;
        qint64 bestMs = 0;
        int bestLap = 0;
        qint64 totalMs = 0;
        int fuel = -1;     // 0..15; -1 not yet known
        bool out = false;      // eliminated (knock-out)
        bool finished = false; // crossed the line at its end
        QString record;    // "", "driver", "allTime"
        QString mark;      // the race director's: "+10 s", "DSQ"; "" for none
        bool disqualified = false;
        bool directed = false; // decisions in force: its laps come corrected, after each lap
    };
    enum class Phase { Waiting, Running, Paused, Held, Ended };

    void setWaitingText(const QString &text) { m_waitingText = text; }
    // The page's words and language; they go out with every snapshot, so a
    // page opened later and an open one at its next snapshot both have them.
    void setWords(const LiveWords &words);

    // Each returns the event message it makes (empty when nothing changed).
    QJsonObject started(const RaceStart &start, const QString &modeText, qint64 raceMs = 0, bool resumed = false);
    // A cut-off race going on at raceMs: the grid as started, and each car
    // where it was at the cut (atCut, by row: laps, last and best lap,
    // total, fuel, out, finished; rows not in the grid are left out).
    QJsonObject resumed(const RaceStart &start, const QString &modeText, qint64 raceMs, const QVector<Line> &atCut);
    QJsonObject lap(const LapCount &lap);
    QJsonObject out(int row, RaceEvents::OutReason why, qint64 raceMs);
    QJsonObject phase(Phase phase, qint64 raceMs, const QString &why = QString());
    QJsonObject ended(const QVector<StandingLine> &standings, qint64 raceMs);
    QJsonObject record(int row, qint64 lapMs, RaceEvents::Record kind);
    // A car as the race director's decisions leave it.
    QJsonObject corrected(const CorrectedCar &car);
    // A decision, with its line as the page lists it (newest first, the
    // last few).
    QJsonObject decided(const Decision &d, const QString &line);
    static constexpr int decisionsShown = 5;
    QJsonObject leftRace(qint64 raceMs); // abandoned or cut off: waiting again

    // The whole state; "raceMs" is the race time at the last event and
    // "clockRunning" whether the page should let it run on.
    QJsonObject snapshot() const;
    // A part of the page beside the race, as its listener writes it: "event"
    // (the event tonight), "teams" (a team race); empty: none. In every
    // snapshot from now on, under its key.
    void setPart(const QString &key, const QJsonObject &part);
    quint64 sequence() const { return m_seq; }
    // The next message is numbered seq + 1: a publisher whose numbers must
    // go on across program runs starts from its last one.
    void continueAfter(quint64 seq) { m_seq = seq; }
    const QVector<Line> &lines() const { return m_lines; }
    Phase currentPhase() const { return m_phase; }

    // The gap of a line to the leader: "" for the leader, "+3 L" for laps
    // behind, "+1,234" for the time behind on the same lap.
    static QString gapText(const Line &leader, const Line &line);

private:
    QJsonObject message(const QString &type, QJsonObject fields);
    Line *lineOf(int row);
    void rank();

    QVector<Line> m_lines; // in place order
    Phase m_phase = Phase::Waiting;
    QString m_mode;
    QString m_waitingText = QStringLiteral("WAITING FOR THE NEXT RACE");
    LiveWords m_words;
    int m_targetLaps = 0;
    qint64 m_raceTimeMs = 0;
    qint64 m_raceMs = 0;
    bool m_training = false;
    quint64 m_seq = 0;
    quint64 m_raceNumber = 0; // grows with each start: flag pictures are fetched again
    QVector<StandingLine> m_podium;
    QStringList m_decisions; // lines, newest first
    QJsonObject m_parts;     // the page's parts beside the race, by key
};
}
