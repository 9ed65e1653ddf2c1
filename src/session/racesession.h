#pragma once
#include "clubnet/clubaddress.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace zvt {
class Announcer;
class ClubPublisher;
class CuPoller;
class EventDay;
class LiveTiming;
class RaceArchive;
class RaceController;
class RaceEvents;
class RecordWatch;
class SpeechEngine;
class TeamRace;

// What a race session is made with: which listeners it has.
struct RaceSessionSetup {
    // The race archive's file (races.db); empty: no archive, no record
    // marks, and live timing without past races.
    QString archivePath;
    // The archive's clock; unset: the clock service's.
    std::function<qint64()> archiveClock;
    // Laps that beat a kept record are marked (with an archive). The
    // records are read on a thread of their own as a race starts: a replay
    // on simulated time would get them at no set point of its trace.
    bool recordMarks = true;
    // Live timing is made (the caller starts it on an address and a port).
    bool liveTiming = false;
    // The race published to the club's broker (the outbox in the archive
    // where there is one); unset: not published.
    std::optional<ClubLinkSettings> club;
    // The announcer's engine; none: no announcer.
    std::unique_ptr<SpeechEngine> speech;
    // Runs at each race start and resume before any listener hears of it
    // (the listeners' settings taken as they are then).
    std::function<void()> atRaceStart;
};

// One race from the CU to every listener, made and wired in one place: the
// CU poller, the race control on it (engine, race events, crossing sounds),
// and the listeners on its race events, each given what it needs when it is
// made: the race archive and its record watch, the event day, the team
// race, live timing, the club publisher, the announcer.
// The program, zvt-replay and the screen tour each make one; nothing on the
// race path reaches these objects any other way.
class RaceSession {
public:
    explicit RaceSession(RaceSessionSetup setup);
    ~RaceSession();
    RaceSession(const RaceSession &) = delete;
    RaceSession &operator=(const RaceSession &) = delete;

    CuPoller &poller() { return *m_poller; }
    RaceController &race() { return *m_race; }
    RaceEvents &events();
    // The listeners; null where the setup left them out.
    RaceArchive *archive() { return m_archive.get(); }
    RecordWatch *records() { return m_records.get(); }
    LiveTiming *live() { return m_live.get(); }
    ClubPublisher *club() { return m_club.get(); }
    // Publishes to the club's broker from now on with these settings (the
    // publisher before leaves first, saying so); none: no more.
    void setClub(const std::optional<ClubLinkSettings> &settings);
    SpeechEngine *speech() { return m_speech.get(); }
    Announcer *announcer() { return m_announcer.get(); }
    // The event tonight (heats onto this race's board); always there.
    EventDay &eventDay() { return *m_eventDay; }
    // The team race (teams, driver changes, their standings); always there.
    TeamRace &teams() { return *m_teams; }

    // The screens (race board, control strip, start light) show this
    // session's race and poller, until the session ends.
    void showOnScreens();

private:
    // Made in this order, ended in the reverse: listeners before the race
    // they listen to, the race before its poller.
    std::unique_ptr<CuPoller> m_poller;
    std::unique_ptr<RaceController> m_race;
    std::unique_ptr<RaceArchive> m_archive;
    std::unique_ptr<RecordWatch> m_records;
    std::unique_ptr<EventDay> m_eventDay;
    std::unique_ptr<TeamRace> m_teams;
    std::unique_ptr<LiveTiming> m_live;
    std::unique_ptr<ClubPublisher> m_club;
    std::unique_ptr<SpeechEngine> m_speech;
    std::unique_ptr<Announcer> m_announcer;
    std::unique_ptr<QTimer> m_teamsToPage; // the team race to the live page, a second at most
    bool m_onScreens = false;
};
}
