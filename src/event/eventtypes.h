#pragma once
#include <QString>
#include <QVector>

namespace zvt {

// A driver of an event. Ids are positive: a seat with driver 0 is one still
// to be filled (a final's place for the winner of the final below).
struct EventDriver {
    int id = 0;
    QString name;
    int seed = 0;   // seeding, lower is better; 0: none
    int number = 0; // the driver's number
};

enum class HeatFormat {
    Rotation, // every driver on every lane (or on `rounds` lanes), mixed heats
    Groups,   // fixed groups of at most `lanes`, one heat per group and round
};

// How groups are made: shuffled with the plan's seed, by seeding (the best
// seeded race together, in the last heat of each round), or by driver number.
enum class GroupOrder { Random, BySeed, ByNumber };

struct EventPlan {
    HeatFormat format = HeatFormat::Rotation;
    int lanes = 6;  // cars in use: lanes 1..lanes
    int rounds = 0; // heats per driver; 0: once per lane (rotation), 1 (groups)
    GroupOrder order = GroupOrder::Random;
    quint32 seed = 0; // all randomness comes from here: a plan is reproducible
};

struct HeatSeat {
    int driverId = 0; // 0: the winner of the final named by Heat::winnerFrom
    int lane = 0;     // 1..lanes
};

struct Heat {
    int number = 0; // 1.., the running order
    int round = 0;  // 1..; finals 0
    QString final;  // "" for a heat, else "A", "B" or "C"
    QVector<HeatSeat> seats; // by lane
    QString winnerFrom;      // a final: the final whose winner takes the seat with driver 0
};

// One driver's result in one heat or final.
struct HeatResult {
    int heat = 0; // Heat::number
    int driverId = 0;
    int laps = 0;
    int fraction = 0; // thousandths of a lap beyond the laps, 0..999
    qint64 totalMs = 0;
    int place = 0; // in the heat, 1 first; 0 or less: none
    bool disqualified = false;
};

}
