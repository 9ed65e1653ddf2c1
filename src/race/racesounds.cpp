/*
 * Plays the passing sound on channel 200 plus the car's number for each first crossing and each
 * counted lap the race events report.
 */
#include "race/racesounds.h"
#include "race/raceevents.h"
#include "shell/sound.h"

namespace zvt {
namespace {
void passing(int car)
{
    playsound(QStringLiteral("passing.wav"), 200 + car);
}
}

RaceSounds::RaceSounds(RaceEvents &events, QObject *parent) : QObject(parent)
{
    connect(&events, &RaceEvents::carStarted, this, [](int, int car, qint64, qint64) { passing(car); });
    connect(&events, &RaceEvents::lapCounted, this, [](const LapCount &lap) { passing(lap.car); });
}
}
