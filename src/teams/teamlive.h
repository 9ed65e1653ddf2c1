#pragma once
#include <QJsonObject>

namespace zvt {
class TeamRace;

// The team race for the live page: its teams by place, each with its board
// row, the driver in the car, laps, pit stops and their time.
QJsonObject teamLiveJson(const TeamRace &race);
}
