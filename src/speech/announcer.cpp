/*
 * Turns race events into spoken sentences and feeds them one at a time to a speech engine. Each
 * race event reaches a handler that builds a sentence from the language file texts and the entries
 * kept per board row. The handler calls add, which filters by the on switch, the kind's group and
 * availability; queue then stamps the time and priority into the announcement queue. pump is the
 * one place a text goes to the engine; it runs after each queueing, each engine ready and each
 * wake timer, and waits out holds and the queue's quiet gaps. Per-race state is reset by
 * forgetRace on each raceStarted, raceResumed, raceAbandoned and raceCutOff event.
 */
#include "speech/announcer.h"
#include "shell/clock.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "speech/speechengine.h"
#include "speech/spokennumbers.h"

namespace zvt {
namespace {
using Kind = Announcement::Kind;

// Text numbers of the language files.
enum Text : int {
    Sample = 162, Training = 163, SingleRace = 164, SerialRace = 165, Laps = 166, OneLap = 167, Minutes = 168,
    OneMinute = 169, Seconds = 170, Leads = 171, Fastest = 172, PersonalRecord = 173, TrackRecord = 174,
    LastLap = 175, LapsToGo = 176, FuelLow = 177, IsOut = 178, LinkLost = 179, LinkBack = 180, Paused = 181,
    Resumed = 182, Wins = 183, Second = 184, Third = 185, PlaceSecond = 213, PlaceThird = 214,
    SaidTimePenalty = 292, SaidLapPenalty = 293, SaidStopAndGo = 294, SaidWarning = 295, SaidDisqualified = 296,
    SaidReinstated = 297, SaidStruck = 298, SaidAdded = 299, SaidWithdrawn = 300
};

constexpr int kLowFuel = 3;    // of 15
constexpr int kLapsStep = 10;  // laps to go told every so many
constexpr qint64 kWakeStepMs = 250;
}

// The value goes to the queue as the announcement's priority. Leader and Positions share 40,
// Paused and Resumed share 70, and Finish holds the top race value of 100; sample uses 100 plus
// one, so the sample sentence carries the highest value of all. The final return 0 is reached only
// by a value outside the listed enumerators.
int Announcer::priorityOf(Announcement::Kind kind)
{
    switch (kind) {
    case Kind::Finish: return 100;
    case Kind::Podium: return 90;
    case Kind::CuLost: return 80;
    case Kind::CuBack: return 75;
    case Kind::Paused:
    case Kind::Resumed: return 70;
    case Kind::Start: return 60;
    case Kind::CarOut: return 55;
    case Kind::Decision: return 52;
    case Kind::LeaderLap: return 50;
    case Kind::Fuel: return 48;
    case Kind::Record: return 45;
    case Kind::Leader:
    case Kind::Positions: return 40;
    case Kind::FastestLap: return 35;
    case Kind::LapsToGo: return 30;
    }
    return 0;
}

// Gives the settings group whose switch add checks. Every kind not listed here (start, finish,
// podium, link, pause, resume, car out, leader, positions) falls in Race, so turning that group
// off silences all of them.
SpeechSettings::Group Announcer::groupOf(Announcement::Kind kind)
{
    switch (kind) {
    case Kind::LeaderLap:
    case Kind::LapsToGo: return SpeechSettings::Laps;
    case Kind::Fuel: return SpeechSettings::Fuel;
    case Kind::Record:
    case Kind::FastestLap: return SpeechSettings::Records;
    case Kind::Decision: return SpeechSettings::Decisions;
    default: return SpeechSettings::Race;
    }
}

// m_engine is a QPointer, so it turns null once the engine object is destroyed; that is why later
// code checks it before each use. The wake timer is single-shot, and wakeAt starts it only when it
// is idle, so waits never stack.
Announcer::Announcer(RaceEvents &events, SpeechEngine *engine, QObject *parent)
    : QObject(parent), m_engine(engine)
{
    m_wakeTimer.setSingleShot(true);
    connect(&m_wakeTimer, &QTimer::timeout, this, &Announcer::pump);
    connect(engine, &SpeechEngine::ready, this, &Announcer::engineReady);
    connect(engine, &SpeechEngine::failed, this, &Announcer::engineFailed);
    connect(engine, &SpeechEngine::voicesFound, this, [this](const QStringList &voices) {
        m_voices = voices;
        emit statusChanged();
    });

    connect(&events, &RaceEvents::raceStarted, this, &Announcer::onStarted);
    // A race picked up again: onResumed reloads the entries, and the positions clock restarts from
    // the race time already run rather than from zero. The race counts as under way, so a later CU
    // stop is told as a pause.
    connect(&events, &RaceEvents::raceResumed, this, [this](const RaceStart &start, qint64 raceMs) {
        onResumed(start);
        m_positions.startRace(raceMs, clock().nowMs());
        m_underWay = true;
        add(Kind::Resumed, langtext(Resumed));
    });
    // A crossing marks the race under way, so a later CU stop is told as a pause rather than taken
    // as the start light.
    connect(&events, &RaceEvents::carStarted, this, [this] { m_underWay = true; });
    connect(&events, &RaceEvents::lapCounted, this, &Announcer::onLap);
    connect(&events, &RaceEvents::leaderChanged, this, &Announcer::onLeader);
    connect(&events, &RaceEvents::fastestLap, this, [this](int row, qint64 ms, int) { onFastest(row, ms); });
    connect(&events, &RaceEvents::recordLap, this,
            [this](int row, qint64 ms, RaceEvents::Record kind, qint64) { onRecord(row, ms, kind); });
    connect(&events, &RaceEvents::carOut, this, [this](int row, RaceEvents::OutReason why, qint64) { onOut(row, why); });
    connect(&events, &RaceEvents::paused, this, [this](qint64 raceMs) {
        onPaused(raceMs);
        add(Kind::Paused, langtext(Paused));
    });
    // Unlike raceResumed, this keeps the entries and the car order and only lets the positions
    // clock run again from raceMs.
    connect(&events, &RaceEvents::resumed, this, [this](qint64 raceMs) {
        m_positions.runs(raceMs, clock().nowMs());
        add(Kind::Resumed, langtext(Resumed));
    });
    connect(&events, &RaceEvents::holdBegan, this, &Announcer::onHold);
    connect(&events, &RaceEvents::holdEnded, this, &Announcer::onHoldEnded);
    connect(&events, &RaceEvents::raceClockChanged, this, &Announcer::onRaceClock);
    connect(&events, &RaceEvents::decided, this, &Announcer::onDecided);
    connect(&events, &RaceEvents::raceEnded, this,
            [this](const QVector<StandingLine> &standings, qint64) { onEnded(standings); });
    // A race left before its end says nothing more about it.
    connect(&events, &RaceEvents::raceAbandoned, this, &Announcer::forgetRace);
    connect(&events, &RaceEvents::raceCutOff, this, &Announcer::forgetRace);
}

// The voice goes to the engine on the first call and on each change, but never while the engine
// has failed. m_configured is set only when configure is really sent, so a call made while
// Unavailable leaves it unchanged.
void Announcer::setSettings(const SpeechSettings &settings)
{
    const bool voiceChanged = !m_configured || settings.voice != m_settings.voice;
    m_settings = settings;
    // setEveryMinutes returns at once when the period is the same, so reapplying unchanged
    // settings keeps the next positions time.
    m_positions.setEveryMinutes(settings.positionsEveryMinutes, clock().nowMs());
    // Turning speech off empties the queue and cuts the current text; the engine's ready that
    // follows clears m_speaking.
    if (!m_settings.on) {
        m_queue.clear();
        if (m_speaking && m_engine)
            m_engine->stop();
    }
    if (voiceChanged && m_engine && m_availability != Availability::Unavailable) {
        m_configured = true;
        m_engine->configure(settings.voice);
    }
}

void Announcer::holdFor(qint64 ms)
{
    // The hold only grows. Example: with a hold until 12000 at now 10000, holdFor(1000) gives
    // 11000, so 12000 stays.
    m_holdUntil = std::max(m_holdUntil, clock().nowMs() + ms);
    if (m_speaking && m_engine)
        m_engine->stop(); // its ready() follows and finds the hold
    // While a cut text is still ending, m_speaking is true and pump returns; otherwise pump finds
    // the hold and arms the wake timer.
    pump();
}

void Announcer::wakeAt(qint64 ms)
{
    // Looked at again in a while: short steps, as the clock says.
    const qint64 wait = ms - clock().nowMs();
    // When the timer fires, pump calls wakeAt again until the target passes. Example: a target 900
    // ms ahead wakes after 250, 250, 250 and then 150 ms. A target at or before now, or a timer
    // already running, starts nothing.
    if (wait > 0 && !m_wakeTimer.isActive())
        m_wakeTimer.start(int(std::min<qint64>(wait, kWakeStepMs)));
}

void Announcer::sample()
{
    // Said whatever the switch and the groups, before all else, however long
    // it waits.
    if (m_availability != Availability::Unavailable)
        queue(Kind::Finish, langtext(Sample), priorityOf(Kind::Finish) + 1);
}

void Announcer::add(Announcement::Kind kind, const QString &text)
{
    // The single gate for race announcements. The off switch, a disabled group, a failed engine or
    // an empty text drop the call before it is counted, so made() reports only what passed.
    if (!m_settings.on || !m_settings.groups[groupOf(kind)] || m_availability == Availability::Unavailable
        || text.isEmpty())
        return;
    ++m_made;
    queue(kind, text, priorityOf(kind));
}

void Announcer::queue(Announcement::Kind kind, const QString &text, int priority)
{
    Announcement a;
    a.kind = kind;
    a.text = text;
    // The time it was made is stamped here; then pump gets an immediate chance to send it.
    a.madeMs = clock().nowMs();
    a.priority = priority;
    m_queue.add(a);
    pump();
}

void Announcer::pump()
{
    // At most one text is sent per call, and only while nothing is being said and the engine has
    // reported ready. m_speaking stays true until engineReady, so calls from queue or the timer
    // meanwhile return at once.
    if (m_speaking || !m_engineReady || !m_engine)
        return;
    const qint64 now = clock().nowMs();
    if (now < m_holdUntil) {
        wakeAt(m_holdUntil);
        return;
    }
    // When nothing is due, nextTurnMs gives the time the queue expects its next turn, and the wake
    // timer is aimed at it.
    const std::optional<Announcement> a = m_queue.next(now);
    if (!a) {
        wakeAt(m_queue.nextTurnMs());
        return;
    }
    m_speaking = true;
    emit announced(*a);
    m_engine->say(a->text);
}

void Announcer::engineReady()
{
    // ready comes both after a text ends or is cut and when the engine is configured. Only the
    // first case tells the queue a text was spoken; the exchange also clears the flag for the next
    // pump.
    if (std::exchange(m_speaking, false))
        m_queue.spoken(clock().nowMs());
    m_engineReady = true;
    // The first ready turns Starting into Available, and the setup screen is told.
    if (m_availability != Availability::Available) {
        m_availability = Availability::Available;
        emit statusChanged();
    }
    pump();
}

void Announcer::engineFailed(const QString &why)
{
    m_speaking = false;
    m_engineReady = false;
    // After a failure, pump stays stopped because m_engineReady is false until a later ready.
    // Unavailable also makes add and sample drop their texts. Repeated failures keep the first
    // reason and do not signal again.
    m_queue.clear();
    if (m_availability == Availability::Unavailable)
        return;
    m_availability = Availability::Unavailable;
    m_reason = why;
    emit statusChanged();
}

int Announcer::language() const
{
    const int l = configform().setupdata.intValue(setting::Language);
    // Any value other than 1 or 3 becomes 2, so the spoken numbers always get one of those three.
    return l == 1 || l == 3 ? l : 2;
}

QString Announcer::name(int row) const
{
    // A row not in m_entries gives a default-constructed entry. The name falls back from driver to
    // car name to id, each one trimmed.
    const RaceEntry e = m_entries.value(row);
    if (!e.driver.trimmed().isEmpty())
        return e.driver.trimmed();
    if (!e.carName.trimmed().isEmpty())
        return e.carName.trimmed();
    return e.id.trimmed();
}

void Announcer::onStarted(const RaceStart &start)
{
    // onResumed resets the race and loads the entries before the sentence is built.
    onResumed(start);
    // modeEntry 1 is worded as training, 4 as a serial race, and any other value as a single race.
    const int mode = start.modeEntry == 1 ? Training : start.modeEntry == 4 ? SerialRace : SingleRace;
    const QString what = langtext(mode);
    QString text = what;
    const int lang = language();
    // A lap target takes precedence over a time. A time in whole minutes is said in minutes, any
    // other time in whole seconds. Example: 120000 ms gives two minutes, and 90000 ms is not a
    // multiple of 60000, so it is said as 90 seconds. One lap and one minute take their own
    // singular texts.
    if (start.targetLaps > 0) {
        text = start.targetLaps == 1 ? langtext(OneLap).arg(what)
                                     : langtext(Laps).arg(what, spoken::number(start.targetLaps, lang));
    } else if (start.raceTimeMs > 0 && start.raceTimeMs % 60000 == 0) {
        const int minutes = int(start.raceTimeMs / 60000);
        text = minutes == 1 ? langtext(OneMinute).arg(what) : langtext(Minutes).arg(what, spoken::number(minutes, lang));
    } else if (start.raceTimeMs > 0) {
        text = langtext(Seconds).arg(what, spoken::number(int(start.raceTimeMs / 1000), lang));
    }
    // The positions clock starts from race time zero, so its first call is aimed one full period
    // in.
    m_positions.startRace(0, clock().nowMs());
    add(Kind::Start, text);
}

void Announcer::onResumed(const RaceStart &start)
{
    // Shared by start and resume: forgetRace drops queued speech and all earlier per-race state
    // before the entries are keyed by board row. A duplicate row keeps the last entry.
    forgetRace();
    for (const RaceEntry &e : start.entries)
        m_entries.insert(e.row, e);
    m_targetLaps = start.targetLaps;
}

void Announcer::onDecided(const Decision &d)
{
    // "Penalty, ten seconds, Anna, jump start".
    QString who = name(d.row);
    // The reason is lower-cased so it reads on within the sentence. When it is present, it follows
    // the name inside who.
    const QString reason = decisionReasonText(d.reason).toLower();
    if (!reason.isEmpty())
        who += QStringLiteral(", ") + reason;
    const int lang = language();
    QString text;
    switch (d.kind) {
    case Decision::Kind::TimePenalty:
        // Whole seconds are said as a number and anything else as a lap time: 10000 ms gives ten,
        // while 10500 ms goes through spoken::lapTime.
        text = langtext(SaidTimePenalty)
                   .arg(d.ms % 1000 == 0 ? spoken::number(int(d.ms / 1000), lang) : spoken::lapTime(d.ms, lang), who);
        break;
    case Decision::Kind::LapPenalty: text = langtext(SaidLapPenalty).arg(spoken::number(d.laps, lang), who); break;
    case Decision::Kind::StopAndGo: text = langtext(SaidStopAndGo).arg(who); break;
    case Decision::Kind::Warning: text = langtext(SaidWarning).arg(who); break;
    case Decision::Kind::Disqualify:
        // "Ben is disqualified, shortcut": the reason after the sentence.
        text = langtext(SaidDisqualified).arg(name(d.row)) + (reason.isEmpty() ? QString() : QStringLiteral(", ") + reason);
        break;
    // Reinstatement, struck and added laps and withdrawals name the driver only; the reason is
    // left out.
    case Decision::Kind::Reinstate: text = langtext(SaidReinstated).arg(name(d.row)); break;
    case Decision::Kind::StrikeLap: text = langtext(SaidStruck).arg(name(d.row)); break;
    case Decision::Kind::AddLap: text = langtext(SaidAdded).arg(name(d.row)); break;
    case Decision::Kind::Undo: text = langtext(SaidWithdrawn).arg(name(d.row)); break;
    }
    add(Kind::Decision, text);
}

void Announcer::forgetRace()
{
    // Along with the per-race state, the queue is emptied and the current text is cut.
    // m_fastestSeen goes back to false, so the next race's first fastest lap is again kept quiet.
    m_queue.clear();
    if (m_speaking && m_engine)
        m_engine->stop();
    m_entries.clear();
    m_fuelTold.clear();
    m_targetLaps = 0;
    m_leaderLaps = 0;
    m_underWay = false;
    m_positions.endRace();
    m_fastestSeen = false;
    m_recordRow = 0;
    m_recordMs = 0;
    m_linkLost = false;
}

void Announcer::onLap(const LapCount &lap)
{
    m_underWay = true;
    // Each counted lap re-anchors the positions clock to the race time it carries, which also
    // restarts a clock that was standing.
    m_positions.runs(lap.raceMs, clock().nowMs());
    // A place of 0 or less leaves the order as it was.
    if (lap.place > 0)
        m_positions.placeCar(lap.row, lap.place);
    // Fuel above the low mark re-arms the warning for that row. At or below it, with a level that
    // is not negative and a car still in, the warning is told once per tank. Example: fuel 3
    // warns, 2 stays quiet, 8 re-arms, then 3 warns again.
    if (lap.fuel > kLowFuel) {
        m_fuelTold.remove(lap.row); // a new tank
    } else if (lap.fuel >= 0 && !lap.out && !m_fuelTold.value(lap.row)) {
        m_fuelTold.insert(lap.row, true);
        add(Kind::Fuel, langtext(FuelLow).arg(name(lap.row)));
    }
    // The laps to go follow the race's leading lap count, once each.
    if (lap.lap <= m_leaderLaps)
        return;
    m_leaderLaps = lap.lap;
    // Example: with target 30, lap 20 leaves 10 and is told, and lap 29 leaves 1 and is told as
    // the last lap. Lap 30, or a race without a lap target, returns quietly.
    const int left = m_targetLaps - lap.lap;
    if (m_targetLaps <= 0 || left <= 0)
        return;
    if (left == 1)
        add(Kind::LeaderLap, langtext(LastLap));
    else if (left % kLapsStep == 0)
        add(Kind::LapsToGo, langtext(LapsToGo).arg(spoken::number(left, language())));
}

void Announcer::onLeader(int row)
{
    add(Kind::Leader, langtext(Leads).arg(name(row)));
}

void Announcer::onFastest(int row, qint64 lapMs)
{
    // The race's first lap is its fastest by default: nothing to tell yet.
    if (!std::exchange(m_fastestSeen, true))
        return;
    // A record told for this very lap said more (the record watch may tell
    // it before the race core tells the fastest lap).
    if (row == m_recordRow && lapMs == m_recordMs)
        return;
    add(Kind::FastestLap, langtext(Fastest).arg(name(row), spoken::lapTime(lapMs, language())));
}

void Announcer::onRecord(int row, qint64 lapMs, RaceEvents::Record kind)
{
    // The record says more than the fastest lap it may also be.
    m_queue.removeKind(Kind::FastestLap);
    // Remembered so that onFastest stays quiet when the same row and time arrive afterwards.
    m_recordRow = row;
    m_recordMs = lapMs;
    const QString time = spoken::lapTime(lapMs, language());
    // AllTime records take the track record text; every other record kind takes the personal
    // record text.
    add(Kind::Record, kind == RaceEvents::Record::AllTime ? langtext(TrackRecord).arg(name(row), time)
                                                          : langtext(PersonalRecord).arg(name(row), time));
}

void Announcer::onOut(int row, RaceEvents::OutReason why)
{
    // A finished car is not called out here; onEnded names the winner and podium.
    if (why != RaceEvents::OutReason::Finished)
        add(Kind::CarOut, langtext(IsOut).arg(name(row)));
}

void Announcer::onPaused(qint64 raceMs)
{
    // The positions are for a race that runs.
    m_positions.stands(raceMs);
    // Freezing the clock keeps due false during the stop, and a positions call already waiting
    // goes with it.
    m_queue.removeKind(Kind::Positions);
}

void Announcer::onHold(RaceEvents::Hold why, qint64 raceMs)
{
    // Every hold freezes the positions the same way a pause does.
    onPaused(raceMs);
    if (why == RaceEvents::Hold::CuStopped) {
        // Before any car crossed the line the CU's start light is the
        // start, not a pause: its countdown speaks.
        if (m_underWay)
            add(Kind::Paused, langtext(Paused));
        return;
    }
    // Every other hold reason is a lost link. The flag makes the hold's end tell that the link is
    // back instead of a resume.
    m_linkLost = true;
    add(Kind::CuLost, langtext(LinkLost));
}

void Announcer::onHoldEnded(qint64 raceMs)
{
    // The flag is consumed here, so one hold end tells one thing: the link is back after a lost
    // link, otherwise a resume, and that only if the race was under way.
    m_positions.runs(raceMs, clock().nowMs());
    if (std::exchange(m_linkLost, false))
        add(Kind::CuBack, langtext(LinkBack));
    else if (m_underWay)
        add(Kind::Resumed, langtext(Resumed));
}

void Announcer::onRaceClock()
{
    // due also moves the next call time on, so this passes at most once per period of race time.
    if (!m_positions.due(clock().nowMs()))
        return;
    // "Anna leads, Ben second, Cleo third": the places the laps told.
    const QVector<int> rows = m_positions.leaders(3);
    if (rows.isEmpty())
        return;
    // leaders(3) gives at most three rows, so each index has its text. Fewer ordered cars give a
    // shorter sentence.
    const int texts[] = {Leads, PlaceSecond, PlaceThird};
    QStringList parts;
    for (int i = 0; i < rows.size(); ++i)
        parts << langtext(texts[i]).arg(name(rows.at(i)));
    add(Kind::Positions, parts.join(QStringLiteral(", ")));
}

void Announcer::announceEvent(const QString &text)
{
    // Podium belongs to the Race group in groupOf, so that switch gates event calls too.
    if (!text.isEmpty())
        add(Kind::Podium, text);
}

void Announcer::onEnded(const QVector<StandingLine> &standings)
{
    m_queue.clear(); // the result says it all
    m_positions.endRace();
    // The hold covers the cheer after the race, so the winner queued below waits for it instead of
    // being cut.
    if (m_resultHoldMs > 0)
        holdFor(m_resultHoldMs);
    QStringList podium;
    for (const StandingLine &line : standings) {
        // Lines with no lap and no best time are skipped.
        if (line.laps <= 0 && line.bestMs <= 0)
            continue;
        // A row from this race's entries gets its usual name; any other row uses the standing
        // line's driver text.
        const QString who = m_entries.contains(line.row) ? name(line.row) : line.driver.trimmed();
        // The winner gets its own Finish sentence. Second and third are joined into one Podium
        // sentence, separated by full stops, and places past third are not said.
        if (line.place == 1)
            add(Kind::Finish, langtext(Wins).arg(who));
        else if (line.place == 2)
            podium << langtext(Second).arg(who);
        else if (line.place == 3)
            podium << langtext(Third).arg(who);
    }
    if (!podium.isEmpty())
        add(Kind::Podium, podium.join(QStringLiteral(". ")));
}
}
