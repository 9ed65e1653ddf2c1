/*
 * Simulates a Control Unit on a clock the caller passes in. advanceTo walks the scenario's events,
 * start-light steps and car crossings in time order, and each crossing queues that car's lap in
 * m_laps, replacing an unsent one. receive hands each heard poll to answerPoll, which takes a
 * queued lap first, else the other-device reply or a status. send queues that answer in m_out with
 * a due time never before what already waits, and takeOutput hands over what is due. receive,
 * takeOutput, park, drive and pressStartButton call advanceTo first, so the state is current
 * before they act.
 */
#include "culink/cumodel.h"
#include "culink/cumessage.h"

#include <limits>

namespace zvt {
namespace {
const qint64 kNever = std::numeric_limits<qint64>::max();

}

CuModel::CuModel(const CuScenario &scenario)
    : m_s(scenario), m_rng(scenario.seed), m_noiseRng(scenario.seed ^ 0x9E3779B9u)
{
    m_clockValueAtZero = m_s.clockStartMs;
    for (const SimCar &c : m_s.cars) {
        // Car numbers outside 1..8 are skipped; a car listed twice takes the later entry's
        // settings.
        if (c.car < 1 || c.car > 8)
            continue;
        CarState &st = m_cars[c.car];
        st.cfg = c;
        st.present = true;
        st.nextCross = gridDelay(c);
        // parkedLeft equals the grid delay, so in a scenario that starts on the grid the first
        // crossings come that long after the first drive().
        st.parkedLeft = st.nextCross;
    }
    m_parked = m_s.startsOnGrid;
    if (m_s.endMs > 0)
        m_goneAt = m_s.endMs;
    for (const SimEvent &e : m_s.events) {
        // Only the first Disconnect, in list order, that comes before the end time (or any
        // Disconnect when there is no end time) sets the gone time.
        if (e.type == SimEvent::Type::Disconnect && (m_goneAt < 0 || e.atMs < m_goneAt)) {
            m_goneAt = e.atMs;
            break;
        }
    }
    for (const SimEvent &e : m_s.events)
        if (e.type == SimEvent::Type::Unplug)
            m_unplugged.append({e.atMs, e.atMs + e.durationMs});
}

bool CuModel::isUnpluggedAt(qint64 nowMs) const
{
    for (const auto &u : m_unplugged)
        if (nowMs >= u.first && nowMs < u.second)
            return true;
    return false;
}

qint64 CuModel::nextPlugChangeMs(qint64 afterMs) const
{
    qint64 next = -1;
    for (const auto &u : m_unplugged) {
        for (qint64 t : {u.first, u.second})
            if (t > afterMs && (next < 0 || t < next))
                next = t;
    }
    return next;
}

void CuModel::runNoise(qint64 until)
{
    // A stream sends its bytes in slices every 10 ms, as a busy line would.
    constexpr qint64 kSliceMs = 10;
    for (NoiseStream &n : m_noise) {
        while (n.nextMs <= until && n.nextMs < n.untilMs) {
            const qint64 from = n.nextMs;
            n.nextMs += kSliceMs;
            // Bytes due in [from, from + slice): rounded so the rate holds overall.
            const qint64 count = (from + kSliceMs) * n.bytesPerSecond / 1000 - from * n.bytesPerSecond / 1000;
            QByteArray bytes;
            for (qint64 i = 0; i < count; ++i) {
                if (n.pattern.isEmpty()) {
                    bytes.append(static_cast<char>(m_noiseRng.bounded(256)));
                } else {
                    bytes.append(n.pattern.at(n.patternPos));
                    n.patternPos = (n.patternPos + 1) % int(n.pattern.size());
                }
            }
            if (!bytes.isEmpty())
                send(from, bytes);
        }
    }
}

qint64 CuModel::gridDelay(const SimCar &c)
{
    // Without a set first crossing, the car comes half a lap plus 150 ms per car number from the
    // start: a 6000 ms lap for car 2 gives 3300 ms.
    return c.firstMs >= 0 ? c.firstMs : c.lapMs / 2 + 150 * c.car;
}

void CuModel::park(qint64 nowMs, bool toGrid)
{
    advanceTo(nowMs);
    if (!m_parked)
        m_parkedAt = nowMs;
    // A pause saves each car's time left to its next crossing, but only when not yet parked. A
    // grid park resets that time to the grid delay, fills the tank and clears the pit stop.
    for (CarState &c : m_cars) {
        if (!c.present)
            continue;
        if (toGrid) {
            // Back on the grid for the next race: tanks filled, no pit stop due.
            c.parkedLeft = gridDelay(c.cfg);
            c.fuelMilli = 15000;
            c.pitUntil = -1;
        }
        else if (!m_parked)
            c.parkedLeft = qMax<qint64>(0, c.nextCross - nowMs);
    }
    m_parked = true;
}

void CuModel::drive(qint64 nowMs)
{
    advanceTo(nowMs);
    if (!m_parked)
        return;
    m_parked = false;
    for (CarState &c : m_cars) {
        if (!c.present)
            continue;
        c.nextCross = nowMs + c.parkedLeft;
        c.pausedSinceLast += nowMs - m_parkedAt;
        if (c.pitUntil >= 0)
            c.pitUntil += nowMs - m_parkedAt;
    }
}

qint32 CuModel::cuClock(qint64 atMs) const
{
    // The CU's clock is a 32-bit counter; it wraps like one.
    const quint32 v = static_cast<quint32>(m_clockValueAtZero) + static_cast<quint32>(atMs - m_clockZero);
    return static_cast<qint32>(v);
}

int CuModel::fuelLevel(int car) const
{
    if (car < 1 || car > 8 || !m_cars[car].present)
        return 15;
    return qBound(0, m_cars[car].fuelMilli / 1000, 15);
}

QByteArray CuModel::lapMessage(int car, qint32 timerMs)
{
    return cu::encodeLap(car, timerMs);
}

QByteArray CuModel::statusMessage(const std::array<int, 8> &fuel, int light, int flagBits)
{
    return cu::encodeStatus(fuel, light, flagBits);
}

qint32 CuModel::nextLapMs(const SimCar &c)
{
    qint32 lap = c.lapMs;
    if (c.jitterMs > 0)
        lap += static_cast<qint32>(m_rng.bounded(2 * c.jitterMs + 1)) - c.jitterMs;
    return qMax<qint32>(lap, 1);
}

void CuModel::send(qint64 due, const QByteArray &bytes)
{
    // A serial line keeps the order of bytes: nothing overtakes what waits.
    if (!m_out.isEmpty())
        due = qMax(due, m_out.last().due);
    m_out.append({due, bytes});
}

void CuModel::cross(CarState &c, qint64 at)
{
    const qint32 timer = cuClock(at);
    if (onCrossing)
        onCrossing({at, c.cfg.car, timer, at - c.lastCross - c.pausedSinceLast});
    c.lastCross = at;
    c.pausedSinceLast = 0;

    // The CU reports the newest crossing of each car; an unsent older one is replaced.
    for (int i = 0; i < m_laps.size(); ++i) {
        if (m_laps.at(i).first == c.cfg.car) {
            m_laps.removeAt(i);
            break;
        }
    }
    // The replacing lap goes to the back of the queue, behind other cars' laps.
    m_laps.append({c.cfg.car, timer});

    qint64 lap = nextLapMs(c.cfg);
    c.fuelMilli -= c.cfg.fuelPerLapMilli;
    // The check comes after this lap's fuel is taken off. At 2000 per lap, 3000 left drops to
    // 1000, which is below 2000, so the tank is refilled and pitMs is added to the time to the
    // next crossing. A car with no fuel per lap never pits.
    if (c.cfg.fuelPerLapMilli > 0 && c.fuelMilli < c.cfg.fuelPerLapMilli) {
        // Not enough for another lap: this lap includes a pit stop.
        c.fuelMilli = 15000;
        c.pitUntil = at + c.cfg.pitMs;
        lap += c.cfg.pitMs;
    }
    c.nextCross = at + lap;
}

void CuModel::applyEvent(const SimEvent &e)
{
    using T = SimEvent::Type;
    switch (e.type) {
    case T::Silence:
        m_silentUntil = qMax(m_silentUntil, e.atMs + e.durationMs);
        break;
    case T::StartLights:
        beginStartLights(e.atMs, e.holdMs, e.stepMs);
        break;
    case T::RestartClock:
        m_clockZero = e.atMs;
        m_clockValueAtZero = 0;
        break;
    case T::Noise:
        if (e.durationMs > 0)
            m_noise.append({e.atMs, e.atMs + e.durationMs, e.bytesPerSecond, e.bytes});
        else
            send(e.atMs, e.bytes);
        break;
    case T::Split:
        m_splitNext = true;
        m_splitLapOnly = e.lapOnly;
        m_splitFirst = e.firstBytes;
        m_splitDelay = e.delayMs;
        break;
    case T::OtherDevice:
        m_otherUntil = e.durationMs > 0 ? e.atMs + e.durationMs : kNever;
        break;
    case T::Disconnect:
    case T::Unplug:
        break; // handled through goneAtMs() and isUnpluggedAt()
    }
}

void CuModel::beginStartLights(qint64 at, qint64 holdMs, qint64 stepMs)
{
    // Pressing again during a countdown keeps the first start time, so the whole stop counts as
    // pause.
    if (m_light == 0)
        m_stopStart = at;
    m_light = 1;
    m_holdMs = holdMs;
    m_stepMs = stepMs;
    m_nextLightStep = at + holdMs;
}

void CuModel::pressStartButton(qint64 nowMs, qint64 holdMs, qint64 stepMs)
{
    advanceTo(nowMs);
    beginStartLights(nowMs, holdMs, stepMs);
}

void CuModel::stepLight(qint64 at)
{
    if (m_light >= 1 && m_light <= 5) {
        ++m_light;
        m_nextLightStep = at + m_stepMs;
        return;
    }
    // After 6 the race goes on: the cars stood still for the whole stop.
    m_light = 0;
    m_nextLightStep = -1;
    // Press at 1000 with hold 2000 and step 1000: lights 2..6 come at 3000..7000, the race resumes
    // at 8000, and every car's next crossing moves 7000 ms later.
    const qint64 pause = at - m_stopStart;
    for (CarState &c : m_cars) {
        if (!c.present)
            continue;
        c.nextCross += pause;
        c.pausedSinceLast += pause;
        if (c.pitUntil > m_stopStart)
            c.pitUntil += pause;
    }
}

void CuModel::advanceTo(qint64 nowMs)
{
    while (true) {
        const qint64 limit = m_goneAt >= 0 ? qMin(nowMs, m_goneAt - 1) : nowMs;
        qint64 best = kNever;
        int kind = -1; // 0 event, 1 light, 2 car
        CarState *car = nullptr;
        if (m_nextEvent < m_s.events.size() && m_s.events.at(m_nextEvent).atMs < best) {
            best = m_s.events.at(m_nextEvent).atMs;
            kind = 0;
        }
        if (m_nextLightStep >= 0 && m_nextLightStep < best) {
            best = m_nextLightStep;
            kind = 1;
        }
        if (m_light == 0 && !m_parked) {
            for (CarState &c : m_cars) {
                if (c.present && c.nextCross < best) {
                    best = c.nextCross;
                    kind = 2;
                    car = &c;
                }
            }
        }
        // Strict comparisons break ties: an event comes before a light step, a light step before a
        // car, and a lower car number first.
        if (kind < 0 || best > limit)
            break;
        // Noise due before the next event goes out first: the line keeps order.
        runNoise(best - 1);
        if (kind == 0)
            applyEvent(m_s.events.at(m_nextEvent++));
        else if (kind == 1)
            stepLight(best);
        else
            cross(*car, best);
    }
    runNoise(m_goneAt >= 0 ? qMin(nowMs, m_goneAt - 1) : nowMs);
    m_now = qMax(m_now, nowMs);
}

void CuModel::answerPoll(qint64 now)
{
    // A poll that is not heard gets no answer at all, not even a late one.
    if (isGoneAt(now) || isUnpluggedAt(now) || now < m_silentUntil)
        return;
    QByteArray answer;
    const bool isLap = !m_laps.isEmpty();
    if (isLap) {
        const auto lap = m_laps.takeFirst();
        answer = lapMessage(lap.first, lap.second);
    } else if (now < m_otherUntil) {
        answer = QByteArrayLiteral("?#$");
    } else {
        std::array<int, 8> fuel{};
        int flags = 0;
        for (int car = 1; car <= 8; ++car) {
            fuel[car - 1] = fuelLevel(car);
            if (car <= 6 && m_cars[car].present && now < m_cars[car].pitUntil)
                flags |= 1 << (car - 1);
        }
        answer = statusMessage(fuel, m_light, flags);
    }
    const qint64 due = now + m_s.answerDelayMs;
    if (m_splitNext && (isLap || !m_splitLapOnly)) {
        m_splitNext = false;
        // Without a given split point, a 13-byte lap goes out as 6 bytes, then 7 after the delay.
        const int first = m_splitFirst >= 0 ? qMin<int>(m_splitFirst, answer.size()) : answer.size() / 2;
        send(due, answer.left(first));
        send(due + m_splitDelay, answer.mid(first));
    } else {
        send(due, answer);
    }
}

void CuModel::receive(const QByteArray &bytes, qint64 nowMs)
{
    advanceTo(nowMs);
    m_in.append(bytes);
    // A quotation mark not followed by '?' is skipped alone. For the bytes x"?" one poll is
    // answered and the final quotation mark is kept.
    int i = 0;
    while (i + 1 < m_in.size()) {
        if (m_in.at(i) == '"' && m_in.at(i + 1) == '?') {
            answerPoll(nowMs);
            i += 2;
        } else {
            ++i; // anything else is not for this CU
        }
    }
    // Keep a lone quotation mark: the question mark may follow in the next write.
    m_in = (i < m_in.size() && m_in.at(i) == '"') ? QByteArray(1, '"') : QByteArray();
}

QByteArray CuModel::takeOutput(qint64 nowMs)
{
    advanceTo(nowMs);
    QByteArray out;
    const qint64 until = m_goneAt >= 0 ? qMin(nowMs, m_goneAt - 1) : nowMs;
    int n = 0;
    while (n < m_out.size() && m_out.at(n).due <= until) {
        // Sent while the cable was out: lost on the way.
        if (!isUnpluggedAt(m_out.at(n).due))
            out.append(m_out.at(n).bytes);
        ++n;
    }
    m_out.remove(0, n);
    if (isGoneAt(nowMs))
        m_out.clear();
    return out;
}

qint64 CuModel::nextOutputMs() const
{
    return m_out.isEmpty() ? -1 : m_out.first().due;
}
}
