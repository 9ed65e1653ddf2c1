#pragma once
#include "race/raceevents.h"
#include "speech/announcementqueue.h"
#include "speech/positionscall.h"
#include "speech/speechsettings.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace zvt {
class SpeechEngine;

// Says the race as it happens: listens to the race events, words what is
// worth saying in the program's language (the language file's texts, the
// built-in ones where it has none), and hands the engine one text at a
// time by the queue's rules and budget. Sounds that take precedence (the
// start light countdown, the cheer) hold it: what it says is cut and it
// waits; the result waits for the cheer that follows the race's end.
// Nothing here waits for the engine; a listener call costs a few look-ups.
class Announcer : public QObject {
    Q_OBJECT
public:
    enum class Availability { Starting, Available, Unavailable };

    Announcer(RaceEvents &events, SpeechEngine *engine, QObject *parent = nullptr);

    void setSettings(const SpeechSettings &settings);
    const SpeechSettings &settings() const { return m_settings; }
    // Nothing is said for ms from now; what is being said stops.
    void holdFor(qint64 ms);
    // The hold the sounds at the race's end take (the result ceremony's
    // cheer, played right after it): the winner is said after them, not cut
    // by them. 0 when none plays.
    void setResultHoldMs(qint64 ms) { m_resultHoldMs = ms; }
    // The sample sentence of the sound setup screen, said before all else.
    void sample();
    // An event's call (a heat and its drivers, the event's leader): said in
    // its turn, never dropped as too old.
    void announceEvent(const QString &text);

    Availability availability() const { return m_availability; }
    QString unavailableReason() const { return m_reason; }
    QStringList voices() const { return m_voices; }
    int made() const { return m_made; }
    int dropped() const { return m_queue.dropped(); }
    int discarded() const { return m_queue.discarded(); }
    int waiting() const { return m_queue.waiting(); }

    static int priorityOf(Announcement::Kind kind);
    static SpeechSettings::Group groupOf(Announcement::Kind kind);

signals:
    // A text went to the engine.
    void announced(const zvt::Announcement &a);
    // Availability or the voices changed (for the setup screen).
    void statusChanged();

private:
    void onStarted(const RaceStart &start);
    void onResumed(const RaceStart &start);
    void onLap(const LapCount &lap);
    void onLeader(int row);
    void onFastest(int row, qint64 lapMs);
    void onRecord(int row, qint64 lapMs, RaceEvents::Record kind);
    void onOut(int row, RaceEvents::OutReason why);
    void onHold(RaceEvents::Hold why, qint64 raceMs);
    void onPaused(qint64 raceMs);
    void onHoldEnded(qint64 raceMs);
    void onRaceClock();
    void onEnded(const QVector<StandingLine> &standings);
    void onDecided(const Decision &d);
    void forgetRace();

    void add(Announcement::Kind kind, const QString &text);
    void queue(Announcement::Kind kind, const QString &text, int priority);
    void pump();
    void wakeAt(qint64 ms);
    void engineReady();
    void engineFailed(const QString &why);
    QString name(int row) const;
    int language() const;

    QPointer<SpeechEngine> m_engine;
    SpeechSettings m_settings;
    bool m_configured = false;
    int m_made = 0;
    AnnouncementQueue m_queue;
    Availability m_availability = Availability::Starting;
    QString m_reason;
    QStringList m_voices;
    bool m_engineReady = false;
    bool m_speaking = false;
    qint64 m_holdUntil = 0;
    qint64 m_resultHoldMs = 0;
    QTimer m_wakeTimer; // the hold or the quiet gap is over

    // The race as far as the announcements need it.
    QHash<int, RaceEntry> m_entries; // by board row
    QHash<int, bool> m_fuelTold;     // by board row: low fuel told for this tank
    int m_targetLaps = 0;
    int m_leaderLaps = 0;
    bool m_underWay = false;  // a car crossed the line: the race is under way
    PositionsCall m_positions;
    bool m_fastestSeen = false;
    int m_recordRow = 0;     // the last record told: its row and lap time
    qint64 m_recordMs = 0;
    bool m_linkLost = false;
};
}
