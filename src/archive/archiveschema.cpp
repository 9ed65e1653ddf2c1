#include "archive/archiveschema.h"
#include "archive/archiverows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <vector>

namespace zvt::archiveschema {
namespace {

using archiverows::exec;

// Version n to n + 1, one per step; a new version adds one and never edits
// an old step: a file of any older version is brought up step by step.
const std::vector<std::vector<const char *>> &steps()
{
    static const std::vector<std::vector<const char *>> all{
        // 0 -> 1: the first schema.
        {
            "CREATE TABLE races ("
            " id INTEGER PRIMARY KEY,"
            " started_at TEXT NOT NULL,"      // local time, ISO 8601
            " mode_entry INTEGER NOT NULL,"   // 1 training, 3 single, 4 serial
            " mode_word TEXT NOT NULL,"
            " target_laps INTEGER NOT NULL,"  // 0: no lap limit
            " laps_text TEXT NOT NULL,"
            " race_time_ms INTEGER NOT NULL,"
            " knockout INTEGER NOT NULL,"
            " knockout_min_ms INTEGER NOT NULL,"
            " knockout_max_ms INTEGER NOT NULL,"
            " end_mode INTEGER NOT NULL,"
            " status TEXT NOT NULL,"          // running, ended, abandoned, interrupted, not kept
            " ended_at TEXT,"
            " end_race_ms INTEGER)",
            "CREATE TABLE entries ("
            " race_id INTEGER NOT NULL REFERENCES races(id),"
            " row INTEGER NOT NULL, car INTEGER NOT NULL, driver TEXT NOT NULL,"
            " car_name TEXT NOT NULL, controller TEXT NOT NULL, flag TEXT NOT NULL,"
            " PRIMARY KEY (race_id, row)) WITHOUT ROWID",
            "CREATE TABLE laps ("
            " race_id INTEGER NOT NULL REFERENCES races(id),"
            " row INTEGER NOT NULL, lap INTEGER NOT NULL, car INTEGER NOT NULL,"
            " lap_ms INTEGER NOT NULL, cu_timer_ms INTEGER NOT NULL, race_ms INTEGER NOT NULL,"
            " clock_ms INTEGER NOT NULL, total_ms INTEGER NOT NULL, fuel INTEGER NOT NULL,"
            " place INTEGER NOT NULL, after_pause INTEGER NOT NULL, after_clock_restart INTEGER NOT NULL,"
            " after_resume INTEGER NOT NULL, personal_best INTEGER NOT NULL, out INTEGER NOT NULL,"
            " PRIMARY KEY (race_id, row, lap)) WITHOUT ROWID",
            // started, out, pause, continue, hold, hold end, cut off, resumed
            "CREATE TABLE events ("
            " id INTEGER PRIMARY KEY, race_id INTEGER NOT NULL REFERENCES races(id),"
            " kind TEXT NOT NULL, row INTEGER, car INTEGER, reason TEXT, cu_timer_ms INTEGER,"
            " race_ms INTEGER NOT NULL, clock_ms INTEGER NOT NULL)",
            "CREATE INDEX events_by_race ON events(race_id)",
            "CREATE TABLE standings ("
            " race_id INTEGER NOT NULL REFERENCES races(id), place INTEGER NOT NULL,"
            " row INTEGER NOT NULL, driver TEXT NOT NULL, car_name TEXT NOT NULL,"
            " laps INTEGER NOT NULL, total_ms INTEGER NOT NULL, best_ms INTEGER NOT NULL,"
            " best_lap INTEGER NOT NULL, out INTEGER NOT NULL,"
            " PRIMARY KEY (race_id, place)) WITHOUT ROWID",
            "CREATE INDEX races_by_status ON races(status)",
        },
        // 1 -> 2: series of races with their points tables.
        {
            "CREATE TABLE series ("
            " id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
            " points TEXT NOT NULL,"               // points by place, "10,8,6,5,4,3"
            " add_new_races INTEGER NOT NULL,"     // every race ended from now on joins it
            " created_at TEXT NOT NULL)",
            "CREATE TABLE series_races ("
            " series_id INTEGER NOT NULL REFERENCES series(id), race_id INTEGER NOT NULL REFERENCES races(id),"
            " PRIMARY KEY (series_id, race_id)) WITHOUT ROWID",
        },
        // 2 -> 3: the race director's decisions; the standings with their marks.
        {
            "CREATE TABLE decisions ("
            " race_id INTEGER NOT NULL REFERENCES races(id), id INTEGER NOT NULL,"
            " kind TEXT NOT NULL,"                 // add lap, strike lap, time penalty, ... undo
            " row INTEGER NOT NULL, car INTEGER NOT NULL, lap INTEGER NOT NULL,"
            " ms INTEGER NOT NULL, laps INTEGER NOT NULL, median_ms INTEGER NOT NULL,"
            " reason TEXT NOT NULL, race_ms INTEGER NOT NULL,"
            " decided_by TEXT NOT NULL,"           // director, rule
            " undoes INTEGER NOT NULL, decided_at TEXT NOT NULL,"
            " PRIMARY KEY (race_id, id)) WITHOUT ROWID",
            "ALTER TABLE standings ADD COLUMN mark TEXT NOT NULL DEFAULT ''",
            "ALTER TABLE standings ADD COLUMN disqualified INTEGER NOT NULL DEFAULT 0",
        },
        // 3 -> 4: club events run in heats, the races their heats ran in,
        // and the drivers beyond the driver list.
        {
            "CREATE TABLE club_events ("
            " id INTEGER PRIMARY KEY, name TEXT NOT NULL,"
            " created_at TEXT NOT NULL,"           // local time, ISO 8601
            " status TEXT NOT NULL,"               // running, ended, abandoned
            " event_json TEXT NOT NULL,"           // the event, schema zvt-event
            " updated_at TEXT NOT NULL)",
            // A heat run again has a race more: the newest race counts.
            "CREATE TABLE club_event_heats ("
            " event_id INTEGER NOT NULL REFERENCES club_events(id), heat INTEGER NOT NULL,"
            " race_id INTEGER NOT NULL REFERENCES races(id),"
            " PRIMARY KEY (event_id, heat, race_id)) WITHOUT ROWID",
            "CREATE INDEX club_event_heats_by_race ON club_event_heats(race_id)",
            "CREATE TABLE driver_pool ("
            " id INTEGER PRIMARY KEY, name TEXT NOT NULL, car TEXT NOT NULL,"
            " flag TEXT NOT NULL,"                 // a file name in the flags folder, as the driver list keeps it
            " club TEXT NOT NULL,"
            " number INTEGER UNIQUE,"              // NULL: none
            " created_at TEXT NOT NULL)",
            // Which pool driver each event driver is: a driver an event holds
            // stays in the pool.
            "CREATE TABLE club_event_drivers ("
            " event_id INTEGER NOT NULL REFERENCES club_events(id), driver_id INTEGER NOT NULL,"
            " pool_id INTEGER NOT NULL REFERENCES driver_pool(id),"
            " PRIMARY KEY (event_id, driver_id)) WITHOUT ROWID",
            "CREATE INDEX club_event_drivers_by_pool ON club_event_drivers(pool_id)",
        },
        // 4 -> 5: a series takes events too (each counts as one race).
        {
            "CREATE TABLE series_events ("
            " series_id INTEGER NOT NULL REFERENCES series(id),"
            " event_id INTEGER NOT NULL REFERENCES club_events(id),"
            " PRIMARY KEY (series_id, event_id)) WITHOUT ROWID",
        },
        // 5 -> 6: team races: a race's teams and the driver changes marked.
        {
            "CREATE TABLE race_teams ("
            " race_id INTEGER PRIMARY KEY REFERENCES races(id),"
            " teams_json TEXT NOT NULL)",          // teams and stint rules, schema zvt-teams
            "CREATE TABLE race_team_changes ("
            " race_id INTEGER NOT NULL REFERENCES races(id), id INTEGER NOT NULL,"
            " race_ms INTEGER NOT NULL, row INTEGER NOT NULL,"
            " driver INTEGER NOT NULL,"            // his index in the team's drivers
            " PRIMARY KEY (race_id, id)) WITHOUT ROWID",
        },
        // 6 -> 7: the club broker's outbox: each message kept until the
        // broker confirmed it, and the last one it confirmed, by channel
        // ("club/track").
        {
            "CREATE TABLE club_outbox ("
            " channel TEXT NOT NULL, seq INTEGER NOT NULL,"
            " message TEXT NOT NULL,"              // the event as JSON
            " PRIMARY KEY (channel, seq)) WITHOUT ROWID",
            "CREATE TABLE club_outbox_confirmed ("
            " channel TEXT PRIMARY KEY, seq INTEGER NOT NULL) WITHOUT ROWID",
        },
    };
    static_assert(currentVersion == 7, "a new version adds its step above");
    return all;
}

bool runStep(QSqlDatabase &db, int version, QString *error)
{
    for (const char *sql : steps().at(size_t(version)))
        if (!exec(db, QString::fromLatin1(sql), error))
            return false;
    return true;
}

struct Column {
    QString name;
    QString type;
    bool notNull = false;
    QString defaultValue; // SQL text; empty: none
    bool key = false;
};
struct Table {
    QString name;
    QString sql;
    QVector<Column> columns;
};
struct Index {
    QString name;
    QString sql;
};
// What the steps up to one version make.
struct Schema {
    QVector<Table> tables;
    QVector<Index> indexes;
};

QVector<Column> columnsOf(QSqlDatabase &db, const QString &table, QString *error)
{
    QVector<Column> out;
    QSqlQuery q(db);
    // A table's name cannot be bound; it is quoted as an identifier.
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted))) {
        if (error)
            *error = q.lastError().text();
        return out;
    }
    while (q.next())
        out.append({q.value(1).toString(), q.value(2).toString(), q.value(3).toInt() != 0,
                    q.value(4).isNull() ? QString() : q.value(4).toString(), q.value(5).toInt() > 0});
    return out;
}

// The schema of each version, made once in a database in memory by the
// very steps that make a file: the comparison cannot drift from them.
Schema schemaMadeBySteps(int version)
{
    static std::atomic<int> n{0};
    const QString name = QStringLiteral("zvt-archive-schema-%1").arg(++n);
    Schema s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        bool ok = db.open();
        for (int v = 0; ok && v < version; ++v)
            ok = runStep(db, v, nullptr);
        Q_ASSERT(ok);
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"));
        while (q.next()) {
            if (q.value(0).toString() == QLatin1String("table"))
                s.tables.append({q.value(1).toString(), q.value(2).toString(), {}});
            else if (q.value(0).toString() == QLatin1String("index"))
                s.indexes.append({q.value(1).toString(), q.value(2).toString()});
        }
        q.finish();
        for (Table &t : s.tables)
            t.columns = columnsOf(db, t.name, nullptr);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return s;
}

const Schema &schemaOf(int version)
{
    static const std::vector<Schema> all = [] {
        std::vector<Schema> v;
        for (int n = 0; n <= currentVersion; ++n)
            v.push_back(schemaMadeBySteps(n));
        return v;
    }();
    return all.at(size_t(qBound(0, version, currentVersion)));
}

QStringList namesOf(QSqlDatabase &db, const QString &type, QString *error)
{
    QStringList out;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ?"));
    q.addBindValue(type);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return out;
    }
    while (q.next())
        out << q.value(0).toString().toLower();
    return out;
}

bool hasTable(const Schema &s, const QString &name)
{
    for (const Table &t : s.tables)
        if (t.name == name)
            return true;
    return false;
}

// The records whose race (or series) lost its row with its table get one
// again: they stay reachable, and a new race never takes the number that
// an old one's laps still carry. What the row held is not known: the race
// is "interrupted" (never offered to resume), the series named by its number.
QStringList ownerRows(const Schema &want, const Missing &missing)
{
    QStringList sql;
    if (missing.tables.contains(QLatin1String("races"))) {
        QStringList ids;
        for (const char *table :
             {"entries", "laps", "events", "standings", "decisions", "series_races", "club_event_heats", "race_teams",
              "race_team_changes"})
            if (hasTable(want, QLatin1String(table)))
                ids << QStringLiteral("SELECT race_id FROM %1").arg(QLatin1String(table));
        sql << QStringLiteral("INSERT INTO races (id, started_at, mode_entry, mode_word, target_laps, laps_text,"
                              " race_time_ms, knockout, knockout_min_ms, knockout_max_ms, end_mode, status)"
                              " SELECT race_id, '', 0, '', 0, '', 0, 0, 0, 0, 0, 'interrupted' FROM (%1)"
                              " WHERE race_id IS NOT NULL")
                   .arg(ids.join(QStringLiteral(" UNION ")));
    }
    if (missing.tables.contains(QLatin1String("series")) && hasTable(want, QStringLiteral("series_races"))) {
        QString from = QStringLiteral("SELECT series_id FROM series_races");
        if (hasTable(want, QStringLiteral("series_events")))
            from += QStringLiteral(" UNION SELECT series_id FROM series_events");
        sql << QStringLiteral("INSERT INTO series (id, name, points, add_new_races, created_at)"
                              " SELECT DISTINCT series_id, 'SERIES ' || series_id, '10,8,6,5,4,3', 0, ''"
                              " FROM (%1) WHERE series_id IS NOT NULL")
                   .arg(from);
    }
    // An event's heats and drivers keep their event; its JSON is lost, and
    // the results say so for that event.
    if (missing.tables.contains(QLatin1String("club_events")) && hasTable(want, QStringLiteral("club_event_heats")))
        sql << QStringLiteral("INSERT INTO club_events (id, name, created_at, status, event_json, updated_at)"
                              " SELECT event_id, 'EVENT ' || event_id, '', 'abandoned', '', '' FROM"
                              " (SELECT event_id FROM club_event_heats UNION SELECT event_id FROM club_event_drivers%1)"
                              " WHERE event_id IS NOT NULL")
                   .arg(hasTable(want, QStringLiteral("series_events"))
                            ? QStringLiteral(" UNION SELECT event_id FROM series_events")
                            : QString());
    // A pool driver an event holds keeps his number, so no new driver takes it.
    if (missing.tables.contains(QLatin1String("driver_pool")) && hasTable(want, QStringLiteral("club_event_drivers")))
        sql << QStringLiteral("INSERT INTO driver_pool (id, name, car, flag, club, number, created_at)"
                              " SELECT DISTINCT pool_id, 'DRIVER ' || pool_id, '', '', '', NULL, ''"
                              " FROM club_event_drivers WHERE pool_id IS NOT NULL");
    return sql;
}

// A column as ALTER TABLE can add it to a table with rows: a NOT NULL one
// needs a default.
QString columnDefinition(const Column &c)
{
    QString def = QStringLiteral("\"%1\" %2").arg(c.name, c.type);
    QString fill = c.defaultValue;
    if (fill.isEmpty() && c.notNull)
        fill = c.type.contains(QLatin1String("INT"), Qt::CaseInsensitive) ? QStringLiteral("0") : QStringLiteral("''");
    if (c.notNull)
        def += QStringLiteral(" NOT NULL");
    if (!fill.isEmpty())
        def += QStringLiteral(" DEFAULT ") + fill;
    return def;
}
}

QString Missing::names() const
{
    return (tables + columns).join(QStringLiteral(", "));
}

bool migrate(QSqlDatabase &db, int from, QString *error)
{
    for (int v = from; v < currentVersion; ++v) {
        if (!db.transaction()) {
            *error = db.lastError().text();
            return false;
        }
        if (!runStep(db, v, error)) {
            db.rollback();
            return false;
        }
        if (!exec(db, QStringLiteral("PRAGMA user_version = %1").arg(v + 1), error) || !db.commit()) {
            if (error->isEmpty())
                *error = db.lastError().text();
            db.rollback();
            return false;
        }
    }
    return true;
}

bool findMissing(QSqlDatabase &db, int version, Missing *missing, QString *error)
{
    *missing = {};
    QString failed;
    const QStringList tables = namesOf(db, QStringLiteral("table"), &failed);
    const QStringList indexes = namesOf(db, QStringLiteral("index"), &failed);
    if (!failed.isEmpty()) {
        *error = failed;
        return false;
    }
    const Schema &want = schemaOf(version);
    for (const Table &t : want.tables) {
        if (!tables.contains(t.name.toLower())) {
            missing->tables << t.name;
            continue;
        }
        QStringList have;
        for (const Column &c : columnsOf(db, t.name, &failed))
            have << c.name.toLower();
        if (!failed.isEmpty()) {
            *error = failed;
            return false;
        }
        for (const Column &c : t.columns)
            if (!have.contains(c.name.toLower()))
                missing->columns << t.name + QLatin1Char('.') + c.name;
    }
    for (const Index &i : want.indexes)
        if (!indexes.contains(i.name.toLower()))
            missing->indexes << i.name;
    return true;
}

bool repair(QSqlDatabase &db, int version, const Missing &missing, QString *error)
{
    const Schema &want = schemaOf(version);
    QStringList sql;
    for (const Table &t : want.tables) {
        if (missing.tables.contains(t.name)) {
            sql << t.sql;
            continue;
        }
        for (const Column &c : t.columns) {
            if (!missing.columns.contains(t.name + QLatin1Char('.') + c.name))
                continue;
            if (c.key) {
                // Its rows have no value for it that could be made up.
                *error = QStringLiteral("the key column %1.%2 cannot be made again").arg(t.name, c.name);
                return false;
            }
            sql << QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN %2").arg(t.name, columnDefinition(c));
        }
    }
    sql << ownerRows(want, missing);
    for (const Index &i : want.indexes)
        if (missing.indexes.contains(i.name))
            sql << i.sql;
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    for (const QString &statement : std::as_const(sql)) {
        if (!exec(db, statement, error)) {
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}
}
