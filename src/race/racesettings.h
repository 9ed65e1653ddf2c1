#pragma once
#include <QString>

namespace zvt {
class Settings;

// The race settings the engine reads, taken from `setupdata` when a race
// starts (the option screens cannot be reached while it runs).
struct RaceSettings {
    bool knockout = false;        // setting 9 is "X"
    qint64 knockoutMinMs = 3200;  // setting 3
    qint64 knockoutMaxMs = 4800;  // setting 4
    int endMode = 1;              // setting 12: 2 the winner ends it, anything else 1 (all cars finish)
    // The race director's rules (settings 25-27); a suspicious lap is only
    // flagged unless its rule is on.
    bool strikePhantoms = false;
    bool addMissed = false;
    QString jumpStartPenalty;     // "": off; "5", "10" seconds, "SG" stop-and-go, "L" a lap
    qint64 reactionMs = 150;
    bool startLight = false;      // setting 10: the race starts with the start light

    // A time that is not a number reads as the setting's default.
    static RaceSettings fromSettings(const Settings &s);
    // The rules only, to setting 25-27's texts.
    void writeRules(Settings &s) const;
};

// Race parameters, set by the setup panel when a race mode is chosen and
// held with the race board.
struct RaceParameters {
    QString arcemode;      // mode word: "TRAINING", "SINGLERACE", "SERIALRACE"
    QString sollrunden;    // target laps as typed; a number <= 0 means no limit
    QString restzeit;      // race minutes x 60
    QString sollrennzeit;  // race minutes x 60 + 1
    qint64 raceTimeMs = 0; // the race time as typed, to the millisecond
};

// The kind of race, as the engine and its listeners tell it apart.
enum class RaceMode { None, Training, SingleRace, SerialRace };
// Of a mode word as used during the race ("SINGLE RACE"); None for anything else.
RaceMode raceModeOf(const QString &raceWord);

// The race menu entries that start a race, and their words and texts.
bool isRaceModeEntry(int entry);           // 1, 3, 4
QString panelModeWord(int entry);          // "TRAINING", "SINGLERACE", "SERIALRACE"
QString raceModeWord(int entry);           // "TRAINING", "SINGLE RACE", "SERIAL RACE"
int raceModeTextNumber(int entry);         // 61, 62, 63
// Entry of a mode word as used during the race; 0 for anything else.
int raceModeEntryOf(const QString &raceWord);

// The race time of a race-time box ("5", "2,5" minutes) in milliseconds,
// exactly, and in whole seconds rounded up (the race clock's). False when
// the box is not a number above 0.
bool raceMsOfBox(const QString &box, qint64 *ms);
bool raceSecondsOfBox(const QString &box, qint64 *seconds);
// The laps box must hold a whole number of 0 or more (0: no lap limit).
bool isValidLapsBox(const QString &box);

// The race handover left in tempform().raceHandover: race mode word, TAB, laps box,
// TAB, race-time box.
QString raceHandover(int entry, const QString &lapsBox, const QString &timeBox);

enum class RaceModeChoice { Started, NotAMode, BadRaceTime, BadLaps };
// Choosing TRAINING, SINGLE RACE or SERIAL RACE on the setup panel (which
// saves the settings first, whatever the entry, with savesettings()): checks
// the boxes, writes the handover and sets the parameters. A box
// that cannot be raced with refuses the choice and changes nothing.
RaceModeChoice chooseRaceMode(int entry, const QString &timeBox, const QString &lapsBox,
                              RaceParameters *params);

// The setup panel's option rows: caption label n (0 KNOCK OUT RACE, 1 RACE
// TIME, 2 MAXIMUM LAPS, 3 START LIGHT, 4 ALLE FAHREN ZU ENDE, 5 WENN SIEGER
// IM ZIEL) toggles or sets settings 9, 10 and 12.
void raceOptionClick(int n, Settings &s);
// Check box marks: box 0 knock-out, 3 start light ("X" or ""), boxes 1 and
// 2 the end mode: "O" on box 2 for "2", on box 1 for anything else (the end
// mode the race then runs).
QString raceOptionMark(int box, const Settings &s);

// A step button on a box: the box's leading number plus step; a minus step
// that would give 0 or less leaves the text unchanged.
QString stepBoxText(const QString &box, int step);
// Both boxes go into settings 1 and 2, unless the panel is only filling them.
void raceBoxesChanged(const QString &timeBox, const QString &lapsBox, bool filling, Settings &s);
}
