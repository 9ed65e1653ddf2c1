/*
 * Converts event entrants to and from JSON and reads one from a driver-list line. toJson leaves
 * out empty text, zero numbers, a slot below 0 and a pool id that is not positive. fromJson gives
 * those fields their defaults back, cuts text to length and drops entries whose id is not positive
 * or is already taken.
 */
#include "eventday/evententrant.h"
#include "drivers/driverrecord.h"

#include <QJsonObject>
#include <QSet>

namespace zvt::entrants {
namespace {
// Names as the driver list allows them; a hand-edited file gets no more.
QString cut(const QString &s, int length = 60)
{
    // Shorter strings come back whole.
    return s.left(length);
}
}

QJsonArray toJson(const QVector<EventEntrant> &all)
{
    QJsonArray out;
    for (const EventEntrant &e : all) {
        QJsonObject o{{"id", e.id}, {"name", e.name}};
        if (!e.car.isEmpty())
            o.insert("car", e.car);
        if (!e.flag.isEmpty())
            o.insert("flag", e.flag);
        if (!e.club.isEmpty())
            o.insert("club", e.club);
        if (e.number != 0)
            o.insert("number", e.number);
        if (e.seeding != 0)
            o.insert("seeding", e.seeding);
        if (e.listSlot >= 0)
            o.insert("slot", e.listSlot);
        if (e.poolId > 0)
            o.insert("pool", e.poolId);
        out.append(o);
    }
    return out;
}

QVector<EventEntrant> fromJson(const QJsonArray &array)
{
    QVector<EventEntrant> out;
    QSet<int> seen;
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        EventEntrant e;
        e.id = o.value("id").toInt();
        // Of two entries with the same id, only the first is kept.
        if (e.id <= 0 || seen.contains(e.id))
            continue;
        seen.insert(e.id);
        e.name = cut(o.value("name").toString());
        e.car = cut(o.value("car").toString());
        // The flag may be up to 255 characters, the other fields up to 60.
        e.flag = cut(o.value("flag").toString(), 255);
        e.club = cut(o.value("club").toString());
        e.number = o.value("number").toInt();
        e.seeding = o.value("seeding").toInt();
        const int slot = o.value("slot").toInt(-1);
        // A missing slot, or one outside 0..23, becomes -1.
        e.listSlot = slot >= 0 && slot < 24 ? slot : -1;
        // A negative or missing pool becomes 0.
        e.poolId = qMax<qint64>(0, o.value("pool").toInteger());
        out.append(e);
    }
    return out;
}

bool fromListLine(int slot, const QString &line, EventEntrant *out)
{
    const DriverRecord r = DriverRecord::parse(line);
    // A blank name gives false and leaves *out unchanged.
    if (r.name.trimmed().isEmpty())
        return false;
    EventEntrant e;
    e.name = r.name;
    e.car = r.car;
    e.flag = r.flag;
    e.listSlot = slot;
    *out = e;
    return true;
}
}
