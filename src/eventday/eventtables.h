#pragma once
#include "event/eventrun.h"

#include <QJsonObject>
#include <QStringList>
#include <QVector>
#include <functional>

namespace zvt {

// An event as tables, the same on the event board, in the exports and on
// the live page. Words come from the caller (its language).
struct EventWords {
    QString finalOf = QStringLiteral("%1 FINAL"); // "%1": A, B, C
    QString winnerOf = QStringLiteral("WINNER %1"); // a seat kept for a lower final's winner
    QString run = QStringLiteral("RUN");
    QString next = QStringLiteral("NEXT");
    QString withdrawn = QStringLiteral("WITHDRAWN");
};

struct ScheduleLine {
    int heat = 0;
    QString label;       // "3", "A FINAL"
    int round = 0;
    QStringList seats;   // "1 Anna" by lane: controller and driver
    QString status;      // run, next or empty
};
struct StandingsLine {
    int driverId = 0;
    QString place;       // "1"; empty for the withdrawn
    QString driver;      // the withdrawn with the word after the name (when there is one)
    bool withdrawn = false;
    QString score;       // "42,517" laps and thousandths, or the points
    int heats = 0;
    QString final;       // the final that placed him, "" after the heats
};

namespace eventtables {
QVector<ScheduleLine> schedule(const EventRun &run, int calledHeat, const EventWords &words);
QVector<StandingsLine> standings(const EventRun &run, const EventWords &words);
// A heat's label: its number, or its final's name.
QString heatLabel(const Heat &heat, const EventWords &words);
// The event for the live page: name, the heat called and how many there
// are, the scoring, the standings (place, driver, score, heats) and the
// heats (number, final, the drivers with their controllers, run / next);
// the page words it itself.
QJsonObject liveJson(const EventRun &run, int calledHeat);
// Laps and thousandths of a lap, "42,517" (decimal sign as given).
QString distanceText(int laps, int fraction, QChar decimal = QLatin1Char(','));
}
}
