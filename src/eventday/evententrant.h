#pragma once
#include "event/eventtypes.h"

#include <QJsonArray>
#include <QString>
#include <QVector>

namespace zvt {

// A driver entered in an event, with what the heats need beyond the
// event's own driver: his car and flag on the board, and where he came
// from (a slot of the driver list or a driver of the pool).
struct EventEntrant {
    int id = 0;          // the event's driver id, above 0
    QString name;
    QString car;
    QString flag;        // a file name in the flags folder; empty: none
    QString club;
    int number = 0;      // driver number; 0: none
    int seeding = 0;     // lower is better; 0: none
    int listSlot = -1;   // driver list slot 0..23; -1: not from the list
    qint64 poolId = 0;   // pool driver; 0: not from the pool

    EventDriver driver() const { return {id, name, seeding, number}; }
};

namespace entrants {
// As the event keeps them beside its own drivers ("entrants").
QJsonArray toJson(const QVector<EventEntrant> &all);
// Read back; an entry without an id above 0 or with an id given twice is
// left out, text fields are cut to their lengths.
QVector<EventEntrant> fromJson(const QJsonArray &array);
// A driver list line (name TAB car TAB controller TAB flag) as an entrant
// of slot `slot`; none for a free slot.
bool fromListLine(int slot, const QString &line, EventEntrant *out);
}
}
