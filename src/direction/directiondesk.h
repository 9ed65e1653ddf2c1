#pragma once
#include "race/decision.h"
#include "race/raceevents.h"

#include <QSet>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace zvt {
class RaceController;

// A car as the race director sees it.
struct DeskCar {
    int row = 0;
    int car = 0;
    QString driver;
    QString controller;
    int laps = 0;          // as ranked
    qint64 totalMs = 0;    // as ranked
    QString mark;
    bool disqualified = false;
    QVector<LapCount> counted; // as the CU counted them
    QSet<int> struck;      // counted laps struck by a decision in force
    QSet<int> split;       // counted laps a lap was added in
};

// What the race director works on: the race running (its decisions go on
// the race event stream) or a past race in the archive (its decisions are
// kept with it and its standings written anew).
class DirectionDesk {
public:
    virtual ~DirectionDesk() = default;
    virtual bool live() const = 0;
    virtual qint64 raceId() const { return 0; } // a past race's; 0 for the race running
    virtual QVector<DeskCar> cars() const = 0;
    virtual QVector<Decision> decisions() const = 0;
    virtual std::optional<Decision> decide(const Decision &d, QString *error) = 0;
    // The laps the rules flagged, open for the director.
    virtual QVector<LapSuspicion> flags() const { return {}; }
    // The director accepts the flag (the correction it suggests is made,
    // as the director's) or dismisses it; either way it is closed.
    virtual bool resolveFlag(int index, bool accept, QString *error);

protected:
    // Each car's struck and split laps from the decisions in force.
    static void markLaps(QVector<DeskCar> &cars, const QVector<Decision> &all);
};

// The race the race control runs.
std::unique_ptr<DirectionDesk> liveDesk(RaceController &race);
// A past race of the race archive in the data folder.
std::unique_ptr<DirectionDesk> archiveDesk(qint64 raceId);

// Makes the desk a director screen works on when it opens.
using DeskMaker = std::function<std::unique_ptr<DirectionDesk>()>;
}
