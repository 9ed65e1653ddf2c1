#pragma once
#include <QObject>

namespace zvt {
class RaceEvents;

// The race's crossing sounds, a listener like the others: each car that
// crosses the line (its first crossing and every counted lap) plays the
// passing sound on its own channel, 200 + its number.
class RaceSounds : public QObject {
    Q_OBJECT
public:
    explicit RaceSounds(RaceEvents &events, QObject *parent = nullptr);
};
}
