#pragma once
#include <QString>
#include <QStringList>

namespace zvt {
// The user's settings, held as text exactly as loaded or typed; index 0 is a
// placeholder. Readers convert to numbers where they need them, through the
// helpers below, which fall back to the setting's default on garbage.
constexpr int setupcount = 33;

// What each setting holds: its line in setup.dat.
namespace setting {
enum : int {
    RaceMinutes = 1,        // race time of the setup panel, minutes
    MaxLaps = 2,            // lap limit of the setup panel; 0: none
    KnockoutMinSeconds = 3, // knock-out window, "3,20"
    KnockoutMaxSeconds = 4,
    ResultLayout = 5,       // the result ceremony's layout choice
    SoundOff = 6,           // 1: no sounds
    PictureChangeOff = 7,   // 1: the background picture stays
    PictureInterval = 8,    // seconds between background pictures
    Knockout = 9,           // "X": knock-out race
    StartLight = 10,        // "X": races start with the start light
    Language = 11,          // 1 German, 2 English, 3 Spanish
    EndMode = 12,           // 2: the winner ends the race; otherwise all cars finish
    StartLightTransparent = 13, // "0": the start light screen lets the board show through
    ExportFolder = 14,      // where results are exported; empty: the data folder's EXPORT
    LiveTimingOff = 15,     // "0" live timing on, "1" off; empty: on in try-it mode only
    LivePort = 16,          // the live timing page's port
    LiveAddress = 17,       // the address it listens on; "0.0.0.0": every network of this PC
    SpeechOff = 18,         // "1": no spoken announcements
    SpeechVoice = 19,       // the voice's name; empty: the system's voice for the language
    SpeechRate = 20,        // -10..10, 0 normal
    SpeechVolume = 21,      // 0..100
    SpeechGroups = 22,      // "11111": race, laps, fuel, records, decisions announced ("0": not)
    SpeechPositions = 23,   // the positions said every 1, 2 or 5 minutes of race time; "0" (or anything else): never
    BoardLayout = 24,       // the race board: "1" by place; "0" (or anything else): classic
    DirectionRules = 25,    // "00": rules strike phantom laps, add missed laps ("1": on)
    JumpStartPenalty = 26,  // "": no jump start rule; "5", "10" seconds, "SG" stop-and-go, "L" a lap
    ReactionMs = 27,        // a first crossing this soon after the start is a jump start
    ClubOff = 28,           // "0": the race is published to the club's broker; "1" (or anything else): not
    ClubBroker = 29,        // the broker: HOST or HOST:PORT
    ClubName = 30,          // the club's name in the topics (zvt/CLUB/TRACK/...)
    ClubTrack = 31,         // this track's name in them
    ClubUser = 32,          // the broker's login; empty: none (the password is never kept here)
    ClubTlsOff = 33,        // "0": TLS to the broker; "1" (or anything else): none
};
}

class Settings {
public:
    Settings();

    QString &operator[](int k) { return m_values[k]; }
    const QString &operator[](int k) const { return m_values[k]; }
    const QStringList &values() const { return m_values; }

    static QString defaultValue(int k);
    void resetToDefaults();

    // Reads up to setupcount lines; missing lines keep their defaults.
    // A missing file is not an error (defaults apply).
    void load(const QString &path);
    // Writes exactly setupcount lines; the old file stays whole on failure.
    bool save(const QString &path, QString *error = nullptr) const;

    // Whole number of setting k; a text that is not a whole number gives the
    // default's value.
    int intValue(int k) const;
    // Decimal of setting k in seconds, comma or point; garbage gives the default.
    double decimalValue(int k) const;
    // Interval of the background rotation in seconds, clamped to 1..86400.
    int rotationIntervalSeconds() const;

private:
    QStringList m_values;
};

// Number parsing shared by everything that reads a text value.
// "3,20" and "3.20" both read as 3.2; surrounding blanks are ignored.
bool parseDecimal(const QString &text, double *out);
bool parseWhole(const QString &text, int *out);
}
