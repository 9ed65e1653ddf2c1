/*
 * Turns a JSON description of a simulated CU into a CuScenario, strictly: unknown keys, numbers
 * with a fraction, values out of range, wrong JSON types and a car listed twice each fail with a
 * message that names the entry and the key. A Reader keeps the first error message and a failed
 * flag. After a failure the remaining fields of the current entry are still read, but the car and
 * event loops stop, and fromJson then returns nullopt. Events that pass are stably sorted by atMs,
 * so events at the same time keep their file order. load adds file reading and puts the path in
 * front of the message; tryIt builds a fixed six-car scenario without JSON.
 */
#include "culink/cuscenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace zvt {
namespace {

// Reads JSON numbers strictly: whole numbers in range, or an error naming
// the field. Hand-written files get a clear message instead of a guess.
class Reader {
public:
    explicit Reader(QString *error) : m_error(error) {}
    bool failed() const { return m_failed; }

    // Only the first message is written; later failures set the flag but leave *m_error as it was,
    // so the report names the earliest problem found.
    void fail(const QString &message)
    {
        if (!m_failed && m_error)
            *m_error = message;
        m_failed = true;
    }

    // Stops at the first key not in the allowed list, so a file with several unknown keys reports
    // one of them.
    bool onlyKeys(const QJsonObject &o, const QStringList &allowed, const QString &where)
    {
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!allowed.contains(it.key())) {
                fail(QStringLiteral("%1: unknown key \"%2\"").arg(where, it.key()));
                return false;
            }
        }
        return true;
    }

    // A missing key returns fallback and fails only if required. A present value must be a JSON
    // number with no fraction, within [min, max]: 3.0 gives 3, while 2.5 or the string "3" fails.
    // On a failure fallback is still returned, so the caller always stores a value.
    qint64 whole(const QJsonObject &o, const QString &key, qint64 fallback, qint64 min, qint64 max,
                 const QString &where, bool required = false)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined()) {
            if (required)
                fail(QStringLiteral("%1: \"%2\" is missing").arg(where, key));
            return fallback;
        }
        // For a value that is not a number, d is NaN; the isDouble test rejects it in any case.
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || std::floor(d) != d || d < double(min) || d > double(max)) {
            fail(QStringLiteral("%1: \"%2\" must be a whole number from %3 to %4")
                     .arg(where, key).arg(min).arg(max));
            return fallback;
        }
        return static_cast<qint64>(d);
    }

    // A decimal number stored in thousandths.
    int milli(const QJsonObject &o, const QString &key, int fallback, double max, const QString &where)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined())
            return fallback;
        // Negative values, values above max and non-numbers fail; for example 0.45 with max 15.0
        // becomes lround(450.0) = 450 thousandths.
        const double d = v.toDouble(-1);
        if (!v.isDouble() || d < 0 || d > max) {
            fail(QStringLiteral("%1: \"%2\" must be a number from 0 to %3").arg(where, key).arg(max));
            return fallback;
        }
        return static_cast<int>(std::lround(d * 1000.0));
    }

private:
    QString *m_error;
    bool m_failed = false;
};

// Spaces are dropped first, so "0d 0a" and "0d0a" give the same two bytes; an odd digit count or
// any pair that is not hexadecimal gives nullopt.
std::optional<QByteArray> parseHex(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    if (digits.size() % 2 != 0)
        return std::nullopt;
    QByteArray out;
    for (int i = 0; i < digits.size(); i += 2) {
        bool ok = false;
        const int v = digits.mid(i, 2).toInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        out.append(static_cast<char>(v));
    }
    return out;
}

// One year in milliseconds, the upper bound for every time field of the file.
const qint64 kMaxMs = 365LL * 24 * 3600 * 1000;

// Maps the file's event names to SimEvent::Type; any other name gives nullopt, which fromJson
// reports as an unknown type.
std::optional<SimEvent::Type> eventType(const QString &name)
{
    using T = SimEvent::Type;
    if (name == QLatin1String("silence")) return T::Silence;
    if (name == QLatin1String("start_lights")) return T::StartLights;
    if (name == QLatin1String("restart_clock")) return T::RestartClock;
    if (name == QLatin1String("noise")) return T::Noise;
    if (name == QLatin1String("split")) return T::Split;
    if (name == QLatin1String("other_device")) return T::OtherDevice;
    if (name == QLatin1String("disconnect")) return T::Disconnect;
    if (name == QLatin1String("unplug")) return T::Unplug;
    return std::nullopt;
}
}

std::optional<CuScenario> CuScenario::fromJson(const QByteArray &json, QString *error)
{
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &perr);
    // Text that is not JSON, or a top-level value that is not an object, fails before the Reader
    // exists; a parse error carries the parser's offset.
    if (perr.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = perr.error != QJsonParseError::NoError
                ? QStringLiteral("not valid JSON at offset %1: %2").arg(perr.offset).arg(perr.errorString())
                : QStringLiteral("the scenario must be a JSON object");
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    Reader r(error);
    CuScenario s;
    // The result is not checked here: the Reader's flag, once set, makes fromJson return nullopt
    // at the end.
    r.onlyKeys(root, {"seed", "end_ms", "clock_start_ms", "answer_delay_ms", "cars", "events"},
               QStringLiteral("scenario"));
    s.seed = static_cast<quint32>(r.whole(root, "seed", 1, 0, 0xFFFFFFFFLL, "scenario"));
    s.endMs = r.whole(root, "end_ms", 0, 0, kMaxMs, "scenario");
    s.clockStartMs = static_cast<qint32>(r.whole(root, "clock_start_ms", 0, -2147483648LL, 2147483647LL, "scenario"));
    s.answerDelayMs = static_cast<qint32>(r.whole(root, "answer_delay_ms", 10, 0, 10000, "scenario"));

    const QJsonValue carsValue = root.value("cars");
    // A "cars" value that is not a list fails; its toArray() is empty, so no car is read.
    if (!carsValue.isUndefined() && !carsValue.isArray())
        r.fail(QStringLiteral("scenario: \"cars\" must be a list"));
    QSet<int> seen;
    const QJsonArray cars = carsValue.toArray();
    for (int i = 0; i < cars.size() && !r.failed(); ++i) {
        const QString where = QStringLiteral("car entry %1").arg(i + 1);
        if (!cars.at(i).isObject()) {
            r.fail(where + QStringLiteral(": must be an object"));
            break;
        }
        const QJsonObject o = cars.at(i).toObject();
        r.onlyKeys(o, {"car", "lap_ms", "jitter_ms", "fuel_per_lap", "first_ms", "pit_ms"}, where);
        SimCar c;
        c.car = static_cast<int>(r.whole(o, "car", 0, 1, 8, where, true));
        c.lapMs = static_cast<qint32>(r.whole(o, "lap_ms", 0, 100, 3600000, where, true));
        // The jitter limit depends on the lap just read: lap_ms 4000 allows jitter_ms up to 2000.
        c.jitterMs = static_cast<qint32>(r.whole(o, "jitter_ms", 0, 0, c.lapMs / 2, where));
        c.fuelPerLapMilli = r.milli(o, "fuel_per_lap", 0, 15.0, where);
        c.firstMs = static_cast<qint32>(r.whole(o, "first_ms", -1, -1, 3600000, where));
        c.pitMs = static_cast<qint32>(r.whole(o, "pit_ms", 4000, 0, 600000, where));
        // Checked only while nothing has failed, so an earlier error stays the one reported.
        if (!r.failed() && seen.contains(c.car))
            r.fail(QStringLiteral("%1: car %2 appears twice").arg(where).arg(c.car));
        seen.insert(c.car);
        s.cars.append(c);
    }

    const QJsonValue eventsValue = root.value("events");
    if (!eventsValue.isUndefined() && !eventsValue.isArray())
        r.fail(QStringLiteral("scenario: \"events\" must be a list"));
    const QJsonArray events = eventsValue.toArray();
    for (int i = 0; i < events.size() && !r.failed(); ++i) {
        const QString where = QStringLiteral("event %1").arg(i + 1);
        if (!events.at(i).isObject()) {
            r.fail(where + QStringLiteral(": must be an object"));
            break;
        }
        const QJsonObject o = events.at(i).toObject();
        const QString typeName = o.value("type").toString();
        const auto type = eventType(typeName);
        // An unknown type stops the loop before the key check, so only the type is named in the
        // message.
        if (!type) {
            r.fail(QStringLiteral("%1: unknown type \"%2\"").arg(where, typeName));
            break;
        }
        r.onlyKeys(o, {"type", "at_ms", "duration_ms", "hold_ms", "step_ms", "text", "hex",
                       "first_bytes", "delay_ms", "bytes_per_s", "lap"}, where);
        SimEvent e;
        e.type = *type;
        e.atMs = r.whole(o, "at_ms", 0, 0, kMaxMs, where, true);
        e.durationMs = r.whole(o, "duration_ms", 0, 0, kMaxMs, where);
        e.holdMs = r.whole(o, "hold_ms", 3000, 0, kMaxMs, where);
        e.stepMs = r.whole(o, "step_ms", 1000, 1, kMaxMs, where);
        e.firstBytes = static_cast<int>(r.whole(o, "first_bytes", -1, -1, 1000, where));
        e.delayMs = r.whole(o, "delay_ms", 60, 0, kMaxMs, where);
        e.bytesPerSecond = static_cast<int>(r.whole(o, "bytes_per_s", 1920, 1, 100000, where));
        if (o.contains("lap") && !o.value("lap").isBool())
            r.fail(where + QStringLiteral(": \"lap\" must be true or false"));
        // A missing "lap" reads as false.
        e.lapOnly = o.value("lap").toBool();
        if (e.type == SimEvent::Type::Noise) {
            if (o.contains("hex")) {
                const auto bytes = parseHex(o.value("hex").toString());
                if (!bytes)
                    r.fail(where + QStringLiteral(": \"hex\" must be pairs of hexadecimal digits"));
                else
                    e.bytes = *bytes;
            }
            // Bytes from "text" are appended after those from "hex", so one event can carry both.
            e.bytes.append(o.value("text").toString().toLatin1());
            // A stream (with a duration) without bytes of its own is random.
            if (!r.failed() && e.bytes.isEmpty() && e.durationMs <= 0)
                r.fail(where + QStringLiteral(": noise needs \"text\", \"hex\" or \"duration_ms\""));
        }
        // Silence and unplug last for durationMs, so they need a positive duration; an unknown
        // event type never reaches this check.
        if ((e.type == SimEvent::Type::Silence || e.type == SimEvent::Type::Unplug) && !r.failed()
            && e.durationMs <= 0)
            r.fail(QStringLiteral("%1: %2 needs \"duration_ms\"").arg(where, typeName));
        s.events.append(e);
    }
    if (r.failed())
        return std::nullopt;
    // Sorting happens only after the whole file has passed, because a failure returns before this
    // point.
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const SimEvent &a, const SimEvent &b) { return a.atMs < b.atMs; });
    return s;
}

std::optional<CuScenario> CuScenario::load(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    QString inner;
    // The inner message gets the path in front of it, for example "file.json: car entry 2: ...".
    auto s = fromJson(f.readAll(), &inner);
    if (!s && error)
        *error = path + QStringLiteral(": ") + inner;
    return s;
}

CuScenario CuScenario::tryIt(quint32 seed)
{
    // Only the seed comes from the caller; endMs stays 0, there are no events, and firstMs stays
    // -1 for each car.
    CuScenario s;
    s.seed = seed;
    // Six cars between about 3.4 and 4.6 s a lap, inside the default
    // knock-out window (3,20 to 4,80 s), so a first knock-out race is not
    // over after a lap; each needs a refuel now and then, so the fuel
    // gauges move during a race.
    const qint32 laps[6] = {3650, 3800, 3950, 4050, 4150, 4300};
    const qint32 jitter[6] = {250, 250, 250, 300, 300, 300};
    const int fuel[6] = {400, 450, 500, 350, 450, 400};
    for (int i = 0; i < 6; ++i) {
        SimCar c;
        c.car = i + 1;
        c.lapMs = laps[i];
        c.jitterMs = jitter[i];
        c.fuelPerLapMilli = fuel[i];
        c.pitMs = 3500;
        s.cars.append(c);
    }
    return s;
}
}
