#pragma once
#include <QString>

namespace zvt {

// A driver of the pool: the drivers beyond the driver list's 24, kept in
// the race archive for events. Names may repeat; a driver is known by id.
struct PoolDriver {
    qint64 id = 0;     // the pool's row; 0 for one not yet added
    QString name;
    QString car;       // the car's name
    QString flag;      // a file name in the flags folder, as the driver list keeps it; empty: none
    QString club;
    int number = 0;    // the driver's number, unique in the pool; 0: none
    QString createdAt; // local time, ISO 8601
    int events = 0;    // read back: how many events hold him (he cannot be removed while any does)
};
}
