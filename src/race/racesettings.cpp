/*
 * Reads the stored settings into the race settings the engine uses and writes the director's rules
 * back. Maps race menu entries to their mode words and text numbers, and checks the setup panel's
 * race-time and laps boxes. chooseRaceMode checks the entry, then the time box, then the laps box,
 * and writes the handover and parameters only when all three pass.
 */
#include "race/racesettings.h"
#include "shell/numbertext.h"
#include "culink/laptime.h"
#include "shell/holders.h"
#include "shell/settings.h"

namespace zvt {
namespace {
// A seconds setting in milliseconds. A text that does not parse falls back to the setting's
// default, and to 0 when even that does not parse.
qint64 secondsSetting(const Settings &s, int k)
{
    if (auto v = secondsTextToMs(s[k]))
        return *v;
    return secondsTextToMs(Settings::defaultValue(k)).value_or(0);
}

// The leading whole number of a text ("12abc" -> 12); 0 when it has none.
qint64 leadingNumber(const QString &text, bool *found = nullptr)
{
    const LeadingNumber n = leadingWholeNumber(text);
    if (found)
        *found = n.found;
    return n.value;
}
}

RaceSettings RaceSettings::fromSettings(const Settings &s)
{
    RaceSettings r;
    // Only an exact "X" turns knock-out on; "x" leaves it off.
    r.knockout = s[setting::Knockout] == QLatin1String("X");
    r.knockoutMinMs = secondsSetting(s, setting::KnockoutMinSeconds);
    r.knockoutMaxMs = secondsSetting(s, setting::KnockoutMaxSeconds);
    // Only "2" ends the race with the winner; anything else (a hand-edited
    // file) runs end mode 1, which is what the setup panel shows for it.
    bool found = false;
    const qint64 mode = leadingNumber(s[setting::EndMode], &found);
    r.endMode = (found && mode == 2) ? 2 : 1;
    const QString rules = s[setting::DirectionRules];
    // One digit per rule: the first character is phantom striking, the second is missed-lap
    // adding. A shorter text leaves the rest off, so "1" turns striking on and adding off.
    r.strikePhantoms = rules.size() > 0 && rules.at(0) == QLatin1Char('1');
    r.addMissed = rules.size() > 1 && rules.at(1) == QLatin1Char('1');
    const QString penalty = s[setting::JumpStartPenalty].trimmed().toUpper();
    // Trimmed and upper-cased first, so " sg" is kept as "SG"; any other value gives an empty
    // text, which means off.
    r.jumpStartPenalty = QStringList{"5", "10", "SG", "L"}.contains(penalty) ? penalty : QString();
    const qint64 reaction = leadingNumber(s[setting::ReactionMs], &found);
    // Clamped to 0..5000 ms ("9000" gives 5000); a text without a leading number gives 150.
    r.reactionMs = found ? qBound(qint64(0), reaction, qint64(5000)) : 150;
    r.startLight = s[setting::StartLight] == QLatin1String("X");
    return r;
}

void RaceSettings::writeRules(Settings &s) const
{
    s[setting::DirectionRules] = QString(strikePhantoms ? QLatin1Char('1') : QLatin1Char('0'))
        + (addMissed ? QLatin1Char('1') : QLatin1Char('0'));
    s[setting::JumpStartPenalty] = jumpStartPenalty;
    s[setting::ReactionMs] = QString::number(reactionMs);
}

RaceMode raceModeOf(const QString &raceWord)
{
    // Only the race's spelling ("SINGLE RACE") matches; the panel's "SINGLERACE" gives None.
    switch (raceModeEntryOf(raceWord)) {
    case 1: return RaceMode::Training;
    case 3: return RaceMode::SingleRace;
    case 4: return RaceMode::SerialRace;
    default: return RaceMode::None;
    }
}

bool isRaceModeEntry(int entry)
{
    return entry == 1 || entry == 3 || entry == 4;
}

QString panelModeWord(int entry)
{
    switch (entry) {
    case 1: return QStringLiteral("TRAINING");
    case 3: return QStringLiteral("SINGLERACE");
    case 4: return QStringLiteral("SERIALRACE");
    default: return QString();
    }
}

QString raceModeWord(int entry)
{
    switch (entry) {
    case 1: return QStringLiteral("TRAINING");
    case 3: return QStringLiteral("SINGLE RACE");
    case 4: return QStringLiteral("SERIAL RACE");
    default: return QString();
    }
}

int raceModeTextNumber(int entry)
{
    switch (entry) {
    case 1: return 61;
    case 3: return 62;
    case 4: return 63;
    default: return 0;
    }
}

int raceModeEntryOf(const QString &raceWord)
{
    for (int entry : {1, 3, 4})
        if (raceWord == raceModeWord(entry))
            return entry;
    return 0;
}

bool raceMsOfBox(const QString &box, qint64 *ms)
{
    // Minutes in thousandths, exactly: x 60 gives milliseconds.
    const auto milliMinutes = secondsTextToMs(box);
    // "2,5" gives 2500 thousandths, so 150000 ms. Zero or less is refused, and so is anything
    // above a million minutes, which keeps the product at 6e10 ms or less.
    if (!milliMinutes || *milliMinutes <= 0 || *milliMinutes > qint64(1000) * 1000 * 1000)
        return false;
    *ms = *milliMinutes * 60;
    return true;
}

bool raceSecondsOfBox(const QString &box, qint64 *seconds)
{
    // Rounded up: the race clock counts whole seconds, and it may show the
    // time a little late but never before the time typed.
    qint64 ms = 0;
    if (!raceMsOfBox(box, &ms))
        return false;
    *seconds = (ms + 999) / 1000;
    return true;
}

bool isValidLapsBox(const QString &box)
{
    bool ok = false;
    const int laps = box.trimmed().toInt(&ok);
    // " 0 " passes; "-1", "" and "2.5" fail.
    return ok && laps >= 0;
}

QString raceHandover(int entry, const QString &lapsBox, const QString &timeBox)
{
    return raceModeWord(entry) + QLatin1Char('\t') + lapsBox + QLatin1Char('\t') + timeBox;
}

RaceModeChoice chooseRaceMode(int entry, const QString &timeBox, const QString &lapsBox,
                              RaceParameters *params)
{
    if (!isRaceModeEntry(entry))
        return RaceModeChoice::NotAMode;
    qint64 ms = 0;
    if (!raceMsOfBox(timeBox, &ms))
        return RaceModeChoice::BadRaceTime;
    const qint64 seconds = (ms + 999) / 1000;
    if (!isValidLapsBox(lapsBox))
        return RaceModeChoice::BadLaps;
    // Nothing is written before all three checks pass, so a refused choice leaves tempform and
    // params as they were.
    tempform().raceHandover = raceHandover(entry, lapsBox, timeBox);
    params->arcemode = panelModeWord(entry);
    params->sollrunden = lapsBox;
    params->restzeit = QString::number(seconds);
    // A 2,5-minute box gives restzeit "150" and sollrennzeit "151".
    params->sollrennzeit = QString::number(seconds + 1);
    params->raceTimeMs = ms;
    return RaceModeChoice::Started;
}

void raceOptionClick(int n, Settings &s)
{
    // "X" becomes empty; anything else, "x" included, becomes "X".
    auto toggle = [](QString &v) { v = v == QLatin1String("X") ? QString() : QStringLiteral("X"); };
    switch (n) {
    case 0: toggle(s[setting::Knockout]); break;
    case 3: toggle(s[setting::StartLight]); break;
    // Labels 1 and 4 set end mode 1, labels 2 and 5 set end mode 2; other labels change nothing.
    case 1:
    case 4: s[setting::EndMode] = QStringLiteral("1"); break;
    case 2:
    case 5: s[setting::EndMode] = QStringLiteral("2"); break;
    default: break;
    }
}

QString raceOptionMark(int box, const Settings &s)
{
    switch (box) {
    case 0: return s[setting::Knockout] == QLatin1String("X") ? QStringLiteral("X") : QString();
    case 3: return s[setting::StartLight] == QLatin1String("X") ? QStringLiteral("X") : QString();
    case 1:
    // The mark follows what fromSettings reads, so a stored "7" marks box 1.
    case 2: return RaceSettings::fromSettings(s).endMode == box ? QStringLiteral("O") : QString();
    default: return QString();
    }
}

QString stepBoxText(const QString &box, int step)
{
    const qint64 v = leadingNumber(box) + step;
    // "1" with step -1 stays "1". "12abc" with step +1 gives "13", so a step in the other
    // direction loses the trailing text.
    if (step < 0 && v <= 0)
        return box;
    return QString::number(v);
}

void raceBoxesChanged(const QString &timeBox, const QString &lapsBox, bool filling, Settings &s)
{
    // Filling the boxes stores nothing, so loading the panel does not write its values back.
    if (filling)
        return;
    s[setting::RaceMinutes] = timeBox;
    s[setting::MaxLaps] = lapsBox;
}
}
