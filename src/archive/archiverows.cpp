#include "archive/archiverows.h"

#include <QSqlError>
#include <QVariant>

namespace zvt::archiverows {

QString lapColumns()
{
    return QStringLiteral("row, lap, car, lap_ms, cu_timer_ms, race_ms, clock_ms, total_ms, fuel, place, after_pause,"
                          " after_clock_restart, after_resume, personal_best, out");
}

LapCount lapOf(const QSqlQuery &q, qint64 *clockMs)
{
    LapCount l;
    l.row = q.value(0).toInt();
    l.lap = q.value(1).toInt();
    l.car = q.value(2).toInt();
    l.lapMs = q.value(3).toLongLong();
    l.cuTimerMs = q.value(4).toLongLong();
    l.raceMs = q.value(5).toLongLong();
    if (clockMs)
        *clockMs = q.value(6).toLongLong();
    l.totalMs = q.value(7).toLongLong();
    l.fuel = q.value(8).toInt();
    l.place = q.value(9).toInt();
    l.afterPause = q.value(10).toInt() != 0;
    l.afterClockRestart = q.value(11).toInt() != 0;
    l.afterResume = q.value(12).toInt() != 0;
    l.personalBest = q.value(13).toInt() != 0;
    l.out = q.value(14).toInt() != 0;
    return l;
}

QString entryColumns()
{
    return QStringLiteral("row, car, driver, car_name, controller, flag");
}

RaceEntry entryOf(const QSqlQuery &q)
{
    return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString(), q.value(5).toString()};
}

bool selectForRace(QSqlQuery &q, const QString &sql, qint64 raceId, QString *error)
{
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(raceId);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}
}
