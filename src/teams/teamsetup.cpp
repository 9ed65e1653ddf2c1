/*
 * Checks, reads and writes team setups: problem() validates a whole setup and changeProblem() a
 * single driver change. toJson and fromJson convert to and from the zvt-teams JSON, which stores
 * the stint rules in minutes while the setup holds them in milliseconds. fromJson checks the shape
 * of each field, runs problem() and changeProblem() on what it read, and writes to the caller only
 * when everything passes.
 */
#include "teams/teamsetup.h"

#include <QJsonArray>
#include <QSet>

#include <cmath>

namespace zvt {
namespace {
constexpr qint64 msPerMinute = 60000;

// Stores the reason when the caller asked for one and returns false, so each failure is a single
// return.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString nameProblem(const QString &name, const QString &what)
{
    // A name that is blank after trimming counts as no name; the length limit counts the untrimmed
    // text.
    if (name.trimmed().isEmpty())
        return QStringLiteral("%1 has no name").arg(what);
    if (name.size() > teamsetup::longestName)
        return QStringLiteral("%1's name is longer than %2 characters").arg(what).arg(teamsetup::longestName);
    if (name.contains(QLatin1Char('\t')) || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
        return QStringLiteral("%1's name has a tab or a line break").arg(what);
    return QString();
}

// A whole number in the JSON (a number without a fraction); false otherwise.
bool wholeNumber(const QJsonValue &v, qint64 *out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // JSON numbers are doubles; the 9e15 bound stays below 2^53, where every whole number is still
    // exact, so the cast to qint64 loses nothing.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
        return false;
    *out = qint64(d);
    return true;
}

bool minutesOf(const QJsonObject &rules, const char *key, qint64 *ms, QString *error)
{
    const QJsonValue v = rules.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) {
        *ms = 0;
        return true;
    }
    // Valid minutes are rounded to whole ms: 1.5 gives 90000, and 0.00001 gives 1.
    const double minutes = v.toDouble(-1);
    if (!v.isDouble() || !std::isfinite(minutes) || minutes < 0 || minutes > 1.0e6)
        return fail(error, QStringLiteral("rules.%1 is no number of minutes of 0 or more").arg(QLatin1String(key)));
    *ms = qint64(std::llround(minutes * double(msPerMinute)));
    return true;
}
}

const Team *TeamSetup::teamOnRow(int row) const
{
    // Linear search that returns the first team on the row; problem() keeps rows unique in a valid
    // setup.
    for (const Team &t : teams)
        if (t.row == row)
            return &t;
    return nullptr;
}

namespace teamsetup {

QString problem(const TeamSetup &setup)
{
    if (setup.teams.isEmpty())
        return QStringLiteral("no team");
    QSet<int> rows;
    for (int i = 0; i < setup.teams.size(); ++i) {
        const Team &t = setup.teams.at(i);
        // Messages use the team's name once it has one, and otherwise its position counted from 1.
        const QString what = t.name.trimmed().isEmpty() ? QStringLiteral("team %1").arg(i + 1) : t.name;
        // The team's own name is checked under its position, since the name itself may be what is
        // wrong.
        QString why = nameProblem(t.name, QStringLiteral("team %1").arg(i + 1));
        if (!why.isEmpty())
            return why;
        if (t.row < 1 || t.row > 6)
            return QStringLiteral("%1: row %2 is not a board row 1..6").arg(what).arg(t.row);
        // Rows must be unique: teamOnRow() and every change look teams up by row.
        if (rows.contains(t.row))
            return QStringLiteral("%1: row %2 has a team already").arg(what).arg(t.row);
        rows.insert(t.row);
        if (t.drivers.size() < leastDrivers || t.drivers.size() > mostDrivers)
            return QStringLiteral("%1 has %2 drivers, not %3 to %4")
                .arg(what)
                .arg(t.drivers.size())
                .arg(leastDrivers)
                .arg(mostDrivers);
        for (int d = 0; d < t.drivers.size(); ++d) {
            why = nameProblem(t.drivers.at(d), QStringLiteral("%1's driver %2").arg(what).arg(d + 1));
            if (!why.isEmpty())
                return why;
        }
    }
    if (setup.rules.leastMs < 0 || setup.rules.mostMs < 0)
        return QStringLiteral("a stint rule below 0");
    // A 0 on either side skips the order check, so only two set limits are compared.
    if (setup.rules.leastMs > 0 && setup.rules.mostMs > 0 && setup.rules.leastMs > setup.rules.mostMs)
        return QStringLiteral("the least stint is longer than the most");
    return QString();
}

QString changeProblem(const TeamSetup &setup, const TeamChange &change)
{
    const Team *team = setup.teamOnRow(change.row);
    if (!team)
        return QStringLiteral("no team drives row %1").arg(change.row);
    // The driver is an index into the team's list: with three drivers, valid values are 0 to 2.
    if (change.driver < 0 || change.driver >= team->drivers.size())
        return QStringLiteral("%1 has no driver %2 (0 to %3)").arg(team->name).arg(change.driver).arg(team->drivers.size() - 1);
    if (change.raceMs < 0)
        return QStringLiteral("a change at race time %1 ms, before the start").arg(change.raceMs);
    return QString();
}

QJsonObject toJson(const TeamSetup &setup, const QVector<TeamChange> &changes)
{
    QJsonArray teams;
    for (const Team &t : setup.teams)
        teams.append(QJsonObject{{"name", t.name}, {"row", t.row}, {"drivers", QJsonArray::fromStringList(t.drivers)}});
    // Rules are written in minutes as doubles: 90000 ms becomes 1.5.
    QJsonObject o{{"schema", "zvt-teams"},
                  {"version", 1},
                  {"teams", teams},
                  {"rules", QJsonObject{{"leastStintMinutes", double(setup.rules.leastMs) / double(msPerMinute)},
                                        {"mostStintMinutes", double(setup.rules.mostMs) / double(msPerMinute)}}}};
    // The changes key appears only when there are changes, and fromJson treats it as optional.
    if (!changes.isEmpty()) {
        QJsonArray list;
        for (const TeamChange &c : changes)
            list.append(QJsonObject{{"raceMs", c.raceMs}, {"row", c.row}, {"driver", c.driver}});
        o.insert(QLatin1String("changes"), list);
    }
    return o;
}

bool fromJson(const QJsonObject &json, TeamSetup *setup, QVector<TeamChange> *changes, QString *error)
{
    const QJsonValue schema = json.value(QLatin1String("schema"));
    // Schema and version may be absent; when present they must match, and a version that is not an
    // integer reads as -1 and is refused.
    if (!schema.isUndefined() && schema.toString() != QLatin1String("zvt-teams"))
        return fail(error, QStringLiteral("the schema is not zvt-teams"));
    const QJsonValue version = json.value(QLatin1String("version"));
    if (!version.isUndefined() && version.toInt(-1) != 1)
        return fail(error, QStringLiteral("version %1 of zvt-teams is not known").arg(version.toVariant().toString()));
    const QJsonValue teamsValue = json.value(QLatin1String("teams"));
    if (!teamsValue.isArray())
        return fail(error, QStringLiteral("\"teams\" is no list"));
    TeamSetup read;
    const QJsonArray teams = teamsValue.toArray();
    for (int i = 0; i < teams.size(); ++i) {
        // toObject() gives an empty object for an entry that is not an object, which the isObject
        // test below then refuses.
        const QJsonObject t = teams.at(i).toObject();
        const QString where = QStringLiteral("team %1").arg(i + 1);
        qint64 row = 0;
        if (!teams.at(i).isObject() || !t.value(QLatin1String("name")).isString())
            return fail(error, QStringLiteral("%1 has no \"name\"").arg(where));
        // The row is range-checked here, before the cast to int, so a huge row cannot wrap into
        // 1..6.
        if (!wholeNumber(t.value(QLatin1String("row")), &row) || row < 1 || row > 6)
            return fail(error, QStringLiteral("%1's \"row\" is not a board row 1..6").arg(where));
        if (!t.value(QLatin1String("drivers")).isArray())
            return fail(error, QStringLiteral("%1's \"drivers\" is no list").arg(where));
        Team team;
        team.name = t.value(QLatin1String("name")).toString();
        team.row = int(row);
        for (const QJsonValue &d : t.value(QLatin1String("drivers")).toArray()) {
            if (!d.isString())
                return fail(error, QStringLiteral("%1's drivers are not all names").arg(where));
            team.drivers.append(d.toString());
        }
        read.teams.append(team);
    }
    const QJsonValue rules = json.value(QLatin1String("rules"));
    if (!rules.isUndefined() && !rules.isObject())
        return fail(error, QStringLiteral("\"rules\" is no object"));
    // A missing rules object reads as empty, giving both limits 0; minutesOf fills *error itself
    // when it fails.
    if (!minutesOf(rules.toObject(), "leastStintMinutes", &read.rules.leastMs, error)
        || !minutesOf(rules.toObject(), "mostStintMinutes", &read.rules.mostMs, error))
        return false;
    // Names, unique rows, driver counts and stint order are checked by problem() on the whole
    // setup read.
    const QString why = problem(read);
    if (!why.isEmpty())
        return fail(error, why);

    QVector<TeamChange> readChanges;
    const QJsonValue changesValue = json.value(QLatin1String("changes"));
    if (!changesValue.isUndefined() && !changesValue.isArray())
        return fail(error, QStringLiteral("\"changes\" is no list"));
    const QJsonArray list = changesValue.toArray();
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject c = list.at(i).toObject();
        qint64 raceMs = 0, row = 0, driver = 0;
        if (!wholeNumber(c.value(QLatin1String("raceMs")), &raceMs) || !wholeNumber(c.value(QLatin1String("row")), &row)
            || !wholeNumber(c.value(QLatin1String("driver")), &driver) || row != int(row) || driver != int(driver))
            return fail(error, QStringLiteral("change %1 needs whole numbers \"raceMs\", \"row\" and \"driver\"").arg(i + 1));
        const TeamChange change{raceMs, int(row), int(driver)};
        // Changes are checked against the teams just read, so a change naming a missing row or
        // driver fails the whole read.
        const QString bad = changeProblem(read, change);
        if (!bad.isEmpty())
            return fail(error, QStringLiteral("change %1: %2").arg(i + 1).arg(bad));
        readChanges.append(change);
    }
    *setup = read;
    // *setup is written only after every check has passed; changes may be null when the caller
    // wants just the setup.
    if (changes)
        *changes = readChanges;
    return true;
}
}
}
