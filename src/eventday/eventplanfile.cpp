/*
 * Turns a small JSON event plan into an EventPlanFile, or refuses it with a single reason. A
 * Reader wraps each JSON object, remembers every key it looks up and keeps only the first failure.
 * parse reads the top level, then the nested "finals" and "heat" objects, each with a Reader of
 * its own, and last asks each Reader for keys it never read. readDrivers, readMinutes and
 * readPoints handle the values that need more than a type and range check. read only loads the
 * file, caps its size and puts the path before parse's reason.
 */
#include "eventday/eventplanfile.h"
#include "race/racesettings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace zvt::eventplanfile {
namespace {

// Reads one object's keys, each at most once, and says which it did not know.
class Reader {
public:
    // `where` goes before every key name in messages: "driver 2:" gives driver 2: "car". It is
    // empty at the top level, where the key stands alone in quotes.
    Reader(const QJsonObject &o, QString where) : m_o(o), m_where(std::move(where)) {}

    // Asking also marks the key as read, so a key only tested with has is not reported by
    // noOthers.
    bool has(const QString &key) { return !seen(key).isUndefined(); }

    // An absent key leaves *out as it was and is an error only when needed. The text is trimmed,
    // so "   " for a needed key fails as empty.
    bool text(const QString &key, QString *out, bool needed = false)
    {
        const QJsonValue v = seen(key);
        if (v.isUndefined())
            return !needed || fail(QStringLiteral("%1 is needed").arg(name(key)));
        if (!v.isString())
            return fail(QStringLiteral("%1 must be text").arg(name(key)));
        *out = v.toString().trimmed();
        if (needed && out->isEmpty())
            return fail(QStringLiteral("%1 must not be empty").arg(name(key)));
        return true;
    }

    bool whole(const QString &key, qint64 *out, qint64 min, qint64 max)
    {
        const QJsonValue v = seen(key);
        if (v.isUndefined())
            return true;
        // A value that is not a JSON number gives NaN here, and NaN fails the floor test, so
        // strings and bools are refused as well. 2.5 fails because floor gives 2, and the range is
        // inclusive at both ends.
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || std::floor(d) != d || d < double(min) || d > double(max))
            return fail(QStringLiteral("%1 must be a whole number from %2 to %3").arg(name(key)).arg(min).arg(max));
        *out = qint64(d);
        return true;
    }

    bool whole(const QString &key, int *out, int min, int max)
    {
        // *out seeds v, so an absent key leaves the int untouched. The int range keeps the cast
        // back exact.
        qint64 v = *out;
        if (!whole(key, &v, min, max))
            return false;
        *out = int(v);
        return true;
    }

    bool flag(const QString &key, bool *out)
    {
        const QJsonValue v = seen(key);
        if (v.isUndefined())
            return true;
        if (!v.isBool())
            return fail(QStringLiteral("%1 must be true or false").arg(name(key)));
        *out = v.toBool();
        return true;
    }

    // One of the words; its index.
    bool choice(const QString &key, const QStringList &words, int *out)
    {
        // text refuses a value that is not text. An absent key then leaves *out at the caller's
        // default. A word outside the list is refused with all the choices named: "format" must be
        // rotation or groups. The match is exact after trimming, so "Groups" is refused.
        QString w;
        if (!text(key, &w))
            return false;
        if (!has(key))
            return true;
        const int i = int(words.indexOf(w));
        if (i < 0)
            return fail(QStringLiteral("%1 must be %2").arg(name(key), words.join(QStringLiteral(" or "))));
        *out = i;
        return true;
    }

    QJsonValue seen(const QString &key)
    {
        // Every key looked up is remembered, whether it is present or not, and noOthers depends on
        // that.
        m_known.insert(key);
        return m_o.value(key);
    }

    // False with the first key not read, once every key wanted was read.
    bool noOthers()
    {
        // This must follow every read of this object, since a key read afterwards would be
        // reported as unknown. The first unread key in the object's iteration order is the one
        // named.
        for (auto it = m_o.begin(); it != m_o.end(); ++it)
            if (!m_known.contains(it.key()))
                return fail(QStringLiteral("%1 is not known here").arg(name(it.key())));
        return true;
    }

    bool fail(const QString &why)
    {
        // Only the first reason is kept, so a later failure in the same Reader cannot hide the one
        // that stopped the parse.
        if (m_error.isEmpty())
            m_error = why;
        return false;
    }
    QString name(const QString &key) const
    {
        return m_where.isEmpty() ? QStringLiteral("\"%1\"").arg(key) : QStringLiteral("%1 \"%2\"").arg(m_where, key);
    }
    const QString &error() const { return m_error; }

private:
    QJsonObject m_o;
    QString m_where;
    QSet<QString> m_known;
    QString m_error;
};

// error may be null, as parse and read allow, and the plan is then refused without a reason.
std::optional<EventPlanFile> refuse(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

// Drivers get ids 1, 2, … in the file's order, as EventPlanFile::entrants promises. error must not
// be null. Names are compared case-folded, so "Anna" and "ANNA" are the same driver and the second
// is refused.
bool readDrivers(const QJsonValue &value, QVector<EventEntrant> *out, QString *error)
{
    // A missing "drivers" key arrives as an undefined value and fails here like an empty list, so
    // at least one driver is always needed.
    if (!value.isArray() || value.toArray().isEmpty()) {
        *error = QStringLiteral("\"drivers\" must be a list of drivers");
        return false;
    }
    QSet<QString> names;
    const QJsonArray all = value.toArray();
    for (int i = 0; i < all.size(); ++i) {
        const QString where = QStringLiteral("driver %1:").arg(i + 1);
        if (!all.at(i).isObject()) {
            *error = QStringLiteral("%1 must be an object").arg(where);
            return false;
        }
        Reader r(all.at(i).toObject(), where);
        EventEntrant e;
        e.id = i + 1;
        const bool ok = r.text(QStringLiteral("name"), &e.name, true) && r.text(QStringLiteral("car"), &e.car)
            && r.whole(QStringLiteral("number"), &e.number, 0, 9999)
            && r.whole(QStringLiteral("seeding"), &e.seeding, 0, 9999) && r.noOthers();
        if (!ok) {
            *error = r.error();
            return false;
        }
        if (names.contains(e.name.toCaseFolded())) {
            *error = QStringLiteral("%1 \"%2\" is entered twice").arg(where, e.name);
            return false;
        }
        names.insert(e.name.toCaseFolded());
        out->append(e);
    }
    return true;
}

// Minutes as a number (2.5) or as the race setup's box takes them ("2,5").
bool readMinutes(Reader &r, QString *box)
{
    const QJsonValue v = r.seen(QStringLiteral("minutes"));
    if (v.isUndefined())
        return true;
    // A number is written back as text, so 2.5 becomes "2.5" and the box holds the same kind of
    // string either way. raceMsOfBox decides whether the text is a usable time. An absent key
    // leaves the box as it was.
    const QString text = v.isDouble() ? QString::number(v.toDouble(), 'g', 12) : v.toString();
    qint64 ms = 0;
    if (!(v.isDouble() || v.isString()) || !raceMsOfBox(text, &ms))
        return r.fail(QStringLiteral("%1 must be a time above 0 (5, 2.5 or \"2,5\")").arg(r.name(QStringLiteral("minutes"))));
    *box = text;
    return true;
}

bool readPoints(Reader &r, EventScoring *scoring)
{
    // An array becomes the same comma text a string would give: [10, 8, 6] turns into "10,8,6". An
    // entry that is not a whole number from 0 to below a million becomes "x" rather than being
    // dropped, so byPoints is handed it in its place. Anything else, including a missing key,
    // passes empty text.
    const QJsonValue v = r.seen(QStringLiteral("points"));
    QString text;
    if (v.isString()) {
        text = v.toString();
    } else if (v.isArray()) {
        QStringList parts;
        for (const QJsonValue &p : v.toArray())
            parts << (p.isDouble() && std::floor(p.toDouble()) == p.toDouble() && p.toDouble() >= 0 && p.toDouble() < 1e6
                          ? QString::number(qint64(p.toDouble()))
                          : QStringLiteral("x"));
        text = parts.join(QLatin1Char(','));
    }
    const std::optional<EventScoring> s = EventScoring::byPoints(text);
    if (!s)
        return r.fail(QStringLiteral("\"points\" must list the points by place, for example [10, 8, 6, 5, 4, 3]"));
    *scoring = *s;
    return true;
}
}

// The top-level keys are read in a fixed order: name, drivers, the plan's options, points, finals,
// heat. The first failure stops the parse, and only after all of them are read are unknown keys
// looked for.
std::optional<EventPlanFile> parse(const QByteArray &json, QString *error)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return refuse(error, QStringLiteral("no JSON at byte %1: %2").arg(parseError.offset).arg(parseError.errorString()));
    if (!doc.isObject())
        return refuse(error, QStringLiteral("the plan must be a JSON object"));

    EventPlanFile f;
    Reader r(doc.object(), QString());
    QString why;
    if (!r.text(QStringLiteral("name"), &f.name, true))
        return refuse(error, r.error());
    if (!readDrivers(r.seen(QStringLiteral("drivers")), &f.entrants, &why))
        return refuse(error, why);

    // Choices come back as indexes into their word lists and are mapped to the enums below. An
    // absent key leaves index 0, the first word, so rotation, random and distance are the
    // defaults.
    int format = 0;
    int order = 0;
    int scoring = 0;
    qint64 seed = 0;
    bool ok = r.choice(QStringLiteral("format"), {QStringLiteral("rotation"), QStringLiteral("groups")}, &format)
        && r.whole(QStringLiteral("lanes"), &f.plan.lanes, 1, 6) && r.whole(QStringLiteral("rounds"), &f.plan.rounds, 0, 20)
        && r.choice(QStringLiteral("order"), {QStringLiteral("random"), QStringLiteral("seeding"), QStringLiteral("number")},
                    &order)
        && r.choice(QStringLiteral("scoring"), {QStringLiteral("distance"), QStringLiteral("points")}, &scoring)
        && r.whole(QStringLiteral("seed"), &seed, 0, 0xFFFFFFFFLL);
    if (!ok)
        return refuse(error, r.error());
    f.plan.format = format == 1 ? HeatFormat::Groups : HeatFormat::Rotation;
    f.plan.order = order == 1 ? GroupOrder::BySeed : order == 2 ? GroupOrder::ByNumber : GroupOrder::Random;
    // The range check above keeps the seed within 32 bits.
    f.plan.seed = quint32(seed);
    // "points" is read only with points scoring. Given with any other scoring it is refused rather
    // than ignored.
    if (scoring == 1) {
        if (!readPoints(r, &f.scoring))
            return refuse(error, r.error());
    } else if (r.has(QStringLiteral("points"))) {
        return refuse(error, QStringLiteral("\"points\" go with \"scoring\": \"points\""));
    }

    const QJsonValue finals = r.seen(QStringLiteral("finals"));
    if (!finals.isUndefined()) {
        if (!finals.isObject())
            return refuse(error, QStringLiteral("\"finals\" must be an object: {\"count\": 2, \"promote\": true}"));
        // The prefix names nested keys in messages, as in finals: "count".
        Reader fr(finals.toObject(), QStringLiteral("finals:"));
        if (!fr.whole(QStringLiteral("count"), &f.finals.count, 0, 3) || !fr.flag(QStringLiteral("promote"), &f.finals.promote)
            || !fr.noOthers())
            return refuse(error, fr.error());
    }

    const QJsonValue heat = r.seen(QStringLiteral("heat"));
    if (!heat.isUndefined()) {
        if (!heat.isObject())
            return refuse(error, QStringLiteral("\"heat\" must be an object: {\"minutes\": 5, \"laps\": 0}"));
        Reader hr(heat.toObject(), QStringLiteral("heat:"));
        int laps = 0;
        if (!readMinutes(hr, &f.length.minutes) || !hr.whole(QStringLiteral("laps"), &laps, 0, 9999) || !hr.noOthers())
            return refuse(error, hr.error());
        // Laps are kept as text, like the minutes. A "heat" object without "laps" gives "0", which
        // means racing on time.
        f.length.laps = QString::number(laps);
    }
    // This comes last, after every top-level key has been read.
    if (!r.noOthers())
        return refuse(error, r.error());
    return f;
}

std::optional<EventPlanFile> read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(error, QStringLiteral("%1: cannot read it: %2").arg(path, file.errorString()));
    // An event plan is a page of text; more is no plan.
    const QByteArray json = file.read(1 << 20);
    // At most 1 MiB is read. Anything left after that refuses the file, so a larger file is never
    // parsed in part.
    if (!file.atEnd())
        return refuse(error, QStringLiteral("%1: too long for an event plan").arg(path));
    QString why;
    // parse's reason goes into a local so the path can be put in front of it.
    std::optional<EventPlanFile> f = parse(json, &why);
    if (!f)
        return refuse(error, QStringLiteral("%1: %2").arg(path, why));
    return f;
}
}
