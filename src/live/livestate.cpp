/*
 * Keeps the live page's picture of the race. Each race event method updates the per-car lines, the
 * phase and the race clock, reranks where the order can change, and returns a numbered event
 * message, or an empty object when it ignores the event. Numbering is shared: message() advances
 * m_seq once per event, while snapshot() reports m_seq without advancing it, so a snapshot carries
 * the number of the last event it includes. Lines exist only after started() or resumed() builds
 * them from the grid, so events before that, or after leftRace(), find no line or a Waiting phase
 * and change nothing.
 */
#include "live/livestate.h"
#include "culink/laptime.h"
#include "race/ranking.h"

#include <QJsonArray>

#include <algorithm>

namespace zvt {
namespace {
// The word each phase is sent as; the final return covers a value outside the enum.
const char *phaseName(LiveState::Phase p)
{
    switch (p) {
    case LiveState::Phase::Waiting: return "waiting";
    case LiveState::Phase::Running: return "running";
    case LiveState::Phase::Paused: return "paused";
    case LiveState::Phase::Held: return "held";
    case LiveState::Phase::Ended: return "ended";
    }
    return "waiting";
}

// Copies only what ranking looks at; a car counts as having a best lap once bestLap is above zero,
// so a bestMs of 0 before any best is never compared as a time.
RankEntry rankOf(const LiveState::Line &l)
{
    RankEntry e;
    e.row = l.row;
    e.laps = l.laps;
    e.totalMs = l.totalMs;
    e.hasBest = l.bestLap > 0;
    e.bestMs = l.bestMs;
    e.disqualified = l.disqualified;
    return e;
}

// The word for each out reason in "out" messages; the final return covers a value outside the
// enum.
const char *outName(RaceEvents::OutReason why)
{
    switch (why) {
    case RaceEvents::OutReason::Finished: return "finished";
    case RaceEvents::OutReason::TooSlow: return "tooSlow";
    case RaceEvents::OutReason::TooFast: return "tooFast";
    case RaceEvents::OutReason::NoCrossing: return "noCrossing";
    }
    return "finished";
}
}

// Every event message is numbered here: the counter is incremented first, so the first message is
// seq 1, or the value given to continueAfter plus one. "type" and "seq" overwrite any same-named
// field passed in.
QJsonObject LiveState::message(const QString &type, QJsonObject fields)
{
    fields.insert(QStringLiteral("type"), type);
    fields.insert(QStringLiteral("seq"), qint64(++m_seq));
    return fields;
}

// Linear search by board row; null for a row not on the grid, which every caller takes as "ignore
// the event".
LiveState::Line *LiveState::lineOf(int row)
{
    for (Line &l : m_lines)
        if (l.row == row)
            return &l;
    return nullptr;
}

// The leader is matched by address, not by row. Example: leader on 10 laps, car on 8 gives "+2 L";
// both on 10 with totals 61000 and 62234 gives "+" and msToSecondsText(1234). A car with no laps,
// or level on laps and not behind in time, gets an empty gap.
QString LiveState::gapText(const Line &leader, const Line &line)
{
    if (&leader == &line || line.laps == 0)
        return QString();
    if (line.laps < leader.laps)
        return QStringLiteral("+%1 L").arg(leader.laps - line.laps);
    return line.totalMs > leader.totalMs ? QLatin1Char('+') + msToSecondsText(line.totalMs - leader.totalMs) : QString();
}

// A stable sort, so cars that tie keep their previous order, which after started() is row order;
// places are then renumbered from 1.
void LiveState::rank()
{
    // As the board ranks: one rule for the board, the page and the results.
    std::stable_sort(m_lines.begin(), m_lines.end(), [this](const Line &a, const Line &b) {
        return ranksAhead(rankOf(a), rankOf(b), m_training);
    });
    for (int i = 0; i < m_lines.size(); ++i)
        m_lines[i].place = i + 1;
}

// Throws away the previous race's lines, podium and decisions; each new Line starts with no laps,
// unknown fuel and no record or mark. Lines are sorted by row before the first ranking so ties
// settle in row order.
QJsonObject LiveState::started(const RaceStart &start, const QString &modeText, qint64 raceMs, bool resumed)
{
    m_lines.clear();
    m_podium.clear();
    m_decisions.clear();
    for (const RaceEntry &e : start.entries) {
        Line l;
        l.row = e.row;
        l.driver = e.driver;
        l.car = e.carName;
        l.controller = e.id;
        l.hasFlag = !e.flagPath.isEmpty();
        m_lines.append(l);
    }
    std::sort(m_lines.begin(), m_lines.end(), [](const Line &a, const Line &b) { return a.row < b.row; });
    // Training changes how rankOf entries compare and hides every gap in the snapshot.
    m_training = start.modeEntry == 1;
    m_mode = modeText.isEmpty() ? start.modeWord : modeText;
    m_targetLaps = start.targetLaps;
    m_raceTimeMs = start.raceTimeMs;
    m_raceMs = raceMs;
    m_phase = Phase::Running;
    // A new race number changes each flag URL's query, so pages fetch the pictures again.
    ++m_raceNumber;
    rank();
    return message(resumed ? QStringLiteral("resumed") : QStringLiteral("started"),
                   {{QStringLiteral("mode"), m_mode}, {QStringLiteral("raceMs"), raceMs}});
}

QJsonObject LiveState::resumed(const RaceStart &start, const QString &modeText, qint64 raceMs, const QVector<Line> &atCut)
{
    // started() resets everything and numbers the "resumed" message; the cut values are then laid
    // over the fresh lines, cut lines whose row is not on the grid are skipped, and the grid is
    // ranked again because the order changed. Driver, car, controller and flag come from the grid,
    // not from atCut.
    const QJsonObject event = started(start, modeText, raceMs, true);
    for (const Line &c : atCut)
        if (Line *l = lineOf(c.row)) {
            l->laps = c.laps;
            l->lastMs = c.lastMs;
            l->bestMs = c.bestMs;
            l->bestLap = c.bestLap;
            l->totalMs = c.totalMs;
            l->fuel = c.fuel;
            l->out = c.out;
            l->finished = c.finished;
            l->mark = c.mark;
            l->disqualified = c.disqualified;
            l->directed = c.directed;
        }
    rank();
    return event;
}

QJsonObject LiveState::lap(const LapCount &lap)
{
    Line *l = lineOf(lap.row);
    // Ignores laps before a start or after leftRace, and rows not on the grid.
    if (!l || m_phase == Phase::Waiting)
        return {};
    // A car with decisions in force is told corrected right after this:
    // its counted values would show for a moment only.
    if (!l->directed) {
        // A directed car keeps its corrected laps, times and best; only fuel and the race clock
        // move, though the message below still carries the counted values.
        l->laps = lap.lap;
        l->lastMs = lap.lapMs;
        l->totalMs = lap.totalMs;
        if (lap.personalBest) {
            l->bestMs = lap.lapMs;
            l->bestLap = lap.lap;
        }
    }
    // A negative fuel reading means unknown and keeps the last known value.
    if (lap.fuel >= 0)
        l->fuel = lap.fuel;
    // The race clock only moves forward: an event with an earlier raceMs leaves it where it is.
    m_raceMs = std::max(m_raceMs, lap.raceMs);
    rank();
    return message(QStringLiteral("lap"), {{QStringLiteral("row"), lap.row},
                                           {QStringLiteral("car"), lap.car},
                                           {QStringLiteral("lap"), lap.lap},
                                           {QStringLiteral("lapMs"), lap.lapMs},
                                           {QStringLiteral("totalMs"), lap.totalMs},
                                           {QStringLiteral("raceMs"), lap.raceMs},
                                           {QStringLiteral("personalBest"), lap.personalBest},
                                           {QStringLiteral("driver"), l->driver}});
}

// Not gated on phase and not reranked, because laps and times do not change.
QJsonObject LiveState::out(int row, RaceEvents::OutReason why, qint64 raceMs)
{
    Line *l = lineOf(row);
    if (!l)
        return {};
    // Struck out only when eliminated: a car that finished is not out.
    l->out = why != RaceEvents::OutReason::Finished;
    l->finished = why == RaceEvents::OutReason::Finished;
    m_raceMs = std::max(m_raceMs, raceMs);
    return message(QStringLiteral("out"), {{QStringLiteral("row"), row},
                                           {QStringLiteral("reason"), QLatin1String(outName(why))},
                                           {QStringLiteral("raceMs"), raceMs}});
}

// Ignored before a start and after the end, so a late pause or hold cannot move the race out of
// Ended.
QJsonObject LiveState::phase(Phase phase, qint64 raceMs, const QString &why)
{
    if (m_phase == Phase::Waiting || m_phase == Phase::Ended)
        return {};
    m_phase = phase;
    m_raceMs = std::max(m_raceMs, raceMs);
    QJsonObject fields{{QStringLiteral("phase"), QLatin1String(phaseName(phase))}, {QStringLiteral("raceMs"), raceMs}};
    // "why" appears only for holds that give a reason.
    if (!why.isEmpty())
        fields.insert(QStringLiteral("why"), why);
    return message(QStringLiteral("phase"), fields);
}

QJsonObject LiveState::ended(const QVector<StandingLine> &standings, qint64 raceMs)
{
    if (m_phase == Phase::Waiting)
        return {};
    m_phase = Phase::Ended;
    m_raceMs = std::max(m_raceMs, raceMs);
    // The whole standings are kept; the snapshot shows only places 1 to 3.
    m_podium = standings;
    // The race's own final order.
    for (const StandingLine &s : standings)
        if (Line *l = lineOf(s.row)) {
            l->place = s.place;
            l->laps = s.laps;
            l->totalMs = s.totalMs;
            l->bestMs = s.bestMs;
            l->bestLap = s.bestLap;
        }
    std::stable_sort(m_lines.begin(), m_lines.end(), [](const Line &a, const Line &b) {
        return (a.place > 0 ? a.place : 99) < (b.place > 0 ? b.place : 99);
    });
    // "order" lists rows exactly as the standings give them.
    QJsonArray order;
    for (const StandingLine &s : standings)
        order.append(s.row);
    return message(QStringLiteral("ended"), {{QStringLiteral("raceMs"), raceMs}, {QStringLiteral("order"), order}});
}

QJsonObject LiveState::record(int row, qint64 lapMs, RaceEvents::Record kind)
{
    Line *l = lineOf(row);
    if (!l)
        return {};
    // An all-time record demotes any other all-time holder to "driver"; a driver record never
    // overwrites all-time on this line. Example: row 3 holds allTime, row 5 sets allTime, so row 3
    // becomes driver and row 5 allTime; a later driver record by row 5 leaves it allTime.
    const QString name = kind == RaceEvents::Record::AllTime ? QStringLiteral("allTime") : QStringLiteral("driver");
    if (kind == RaceEvents::Record::AllTime)
        for (Line &other : m_lines)
            if (other.record == QLatin1String("allTime"))
                other.record = QStringLiteral("driver");
    if (l->record != QLatin1String("allTime") || kind == RaceEvents::Record::AllTime)
        l->record = name;
    return message(QStringLiteral("record"),
                   {{QStringLiteral("row"), row}, {QStringLiteral("lapMs"), lapMs}, {QStringLiteral("kind"), name}});
}

QJsonObject LiveState::corrected(const CorrectedCar &car)
{
    Line *l = lineOf(car.row);
    if (!l || m_phase == Phase::Waiting)
        return {};
    l->laps = car.laps;
    l->totalMs = car.totalMs;
    l->lastMs = car.lastMs;
    l->bestMs = car.bestMs;
    l->bestLap = car.bestLap;
    l->mark = car.mark;
    l->disqualified = car.disqualified;
    // Directed stays set until the next start rebuilds the lines, so every later lap() leaves this
    // car's counted values alone.
    l->directed = true;
    rank();
    return message(QStringLiteral("corrected"), {{QStringLiteral("row"), car.row},
                                                 {QStringLiteral("laps"), car.laps},
                                                 {QStringLiteral("totalMs"), car.totalMs},
                                                 {QStringLiteral("mark"), car.mark}});
}

QJsonObject LiveState::decided(const Decision &d, const QString &line)
{
    if (m_phase == Phase::Waiting)
        return {};
    // Newest first, capped at decisionsShown: the sixth decision pushes out the oldest.
    m_decisions.prepend(line);
    while (m_decisions.size() > decisionsShown)
        m_decisions.removeLast();
    return message(QStringLiteral("decision"), {{QStringLiteral("id"), d.id},
                                                {QStringLiteral("kind"), decisionKindWord(d.kind)},
                                                {QStringLiteral("row"), d.row},
                                                {QStringLiteral("ms"), d.ms},
                                                {QStringLiteral("laps"), d.laps},
                                                {QStringLiteral("lap"), d.lap},
                                                {QStringLiteral("reason"), d.reason},
                                                {QStringLiteral("by"), decisionByWord(d.by)},
                                                {QStringLiteral("undoes"), d.undoes},
                                                {QStringLiteral("raceMs"), d.raceMs},
                                                {QStringLiteral("text"), line}});
}

QJsonObject LiveState::leftRace(qint64 raceMs)
{
    if (m_phase == Phase::Waiting)
        return {};
    // Back to Waiting, so later events are dropped until the next start; decisions, mode and race
    // clock stay until then.
    m_phase = Phase::Waiting;
    m_lines.clear();
    m_podium.clear();
    return message(QStringLiteral("left"), {{QStringLiteral("raceMs"), raceMs}});
}

void LiveState::setPart(const QString &key, const QJsonObject &part)
{
    // An empty part removes its key, so the snapshot stops carrying it.
    if (part.isEmpty())
        m_parts.remove(key);
    else
        m_parts.insert(key, part);
}

void LiveState::setWords(const LiveWords &words)
{
    // Language and words are always replaced; the waiting text only when the words bring one.
    m_words.lang = words.lang;
    m_words.words = words.words;
    if (!words.waitingText.isEmpty())
        m_waitingText = words.waitingText;
}

QJsonObject LiveState::snapshot() const
{
    QJsonArray lines;
    // The leader is whatever line is first in the current order: the ranked order while running,
    // the race's places once ended.
    const Line *leader = m_lines.isEmpty() ? nullptr : &m_lines.first();
    // Each flag URL carries the race number; in training no line gets a gap.
    for (const Line &l : m_lines)
        lines.append(QJsonObject{{QStringLiteral("place"), l.place},
                                 {QStringLiteral("row"), l.row},
                                 {QStringLiteral("driver"), l.driver},
                                 {QStringLiteral("car"), l.car},
                                 {QStringLiteral("controller"), l.controller},
                                 {QStringLiteral("flag"), l.hasFlag ? QStringLiteral("/flag/%1?race=%2").arg(l.row).arg(m_raceNumber)
                                                                    : QString()},
                                 {QStringLiteral("laps"), l.laps},
                                 {QStringLiteral("lastMs"), l.lastMs},
                                 {QStringLiteral("bestMs"), l.bestMs},
                                 {QStringLiteral("bestLap"), l.bestLap},
                                 {QStringLiteral("totalMs"), l.totalMs},
                                 {QStringLiteral("gap"), leader && !m_training ? gapText(*leader, l) : QString()},
                                 {QStringLiteral("fuel"), l.fuel},
                                 {QStringLiteral("out"), l.out},
                                 {QStringLiteral("finished"), l.finished},
                                 {QStringLiteral("record"), l.record},
                                 {QStringLiteral("mark"), l.mark},
                                 {QStringLiteral("disqualified"), l.disqualified}});
    QJsonArray podium;
    // Only podium places 1 to 3 go out, however many standings were kept.
    for (const StandingLine &s : m_podium)
        if (s.place >= 1 && s.place <= 3)
            podium.append(QJsonObject{{QStringLiteral("place"), s.place},
                                      {QStringLiteral("row"), s.row},
                                      {QStringLiteral("driver"), s.driver},
                                      {QStringLiteral("car"), s.carName}});
    // With no lines, leaderLaps is 0.
    const int leaderLaps = leader ? leader->laps : 0;
    QJsonObject out{{QStringLiteral("type"), QStringLiteral("snapshot")},
                       {QStringLiteral("seq"), qint64(m_seq)},
                       {QStringLiteral("phase"), QLatin1String(phaseName(m_phase))},
                       {QStringLiteral("waitingText"), m_waitingText},
                       {QStringLiteral("mode"), m_mode},
                       {QStringLiteral("training"), m_training},
                       {QStringLiteral("targetLaps"), m_targetLaps},
                       {QStringLiteral("raceTimeMs"), m_raceTimeMs},
                       {QStringLiteral("leaderLaps"), leaderLaps},
                       {QStringLiteral("raceMs"), m_raceMs},
                       {QStringLiteral("clockRunning"), m_phase == Phase::Running},
                       {QStringLiteral("lines"), lines},
                       {QStringLiteral("podium"), podium},
                       {QStringLiteral("decisions"), QJsonArray::fromStringList(m_decisions)},
                       {QStringLiteral("lang"), m_words.lang},
                       {QStringLiteral("words"), m_words.words}};
    // Parts are added last, so a part whose key equals a built-in field such as "phase" replaces
    // that field.
    for (auto it = m_parts.constBegin(); it != m_parts.constEnd(); ++it)
        out.insert(it.key(), it.value());
    return out;
}
}
