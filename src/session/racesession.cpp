#include "session/racesession.h"

#include "archive/racearchive.h"
#include "clubnet/clubpublisher.h"
#include "culink/cupoll.h"
#include "eventday/eventday.h"
#include "eventday/eventspeech.h"
#include "eventday/eventtables.h"
#include "live/livetiming.h"
#include "race/racecontrol.h"
#include "results/recordwatch.h"
#include "shell/clock.h"
#include "speech/announcer.h"
#include "speech/speechengine.h"
#include "teams/teamlive.h"
#include "teams/teamrace.h"

#include <QTimer>

#include <limits>
#include <memory>

namespace zvt {

RaceSession::RaceSession(RaceSessionSetup setup)
    : m_poller(std::make_unique<CuPoller>()), m_race(std::make_unique<RaceController>(*m_poller))
{
    RaceEvents &events = m_race->events();
    if (setup.atRaceStart) {
        QObject::connect(&events, &RaceEvents::raceStarted, m_race.get(), [f = setup.atRaceStart] { f(); });
        QObject::connect(&events, &RaceEvents::raceResumed, m_race.get(), [f = setup.atRaceStart] { f(); });
    }
    if (!setup.archivePath.isEmpty()) {
        auto archiveClock = setup.archiveClock ? setup.archiveClock : [] { return clock().nowMs(); };
        m_archive = std::make_unique<RaceArchive>(setup.archivePath, events, std::move(archiveClock));
        if (setup.recordMarks)
            m_records = std::make_unique<RecordWatch>(events, setup.archivePath);
    }
    m_eventDay = std::make_unique<EventDay>(events, m_archive.get(), setup.archivePath,
                                            [race = m_race.get()](const std::optional<QVector<RaceEntry>> &grid) {
                                                race->setHeatGrid(grid);
                                            });
    m_teams = std::make_unique<TeamRace>(events, m_archive.get(),
                                         [race = m_race.get()] { return race->engine().raceMs(); });
    if (setup.liveTiming) {
        m_live = std::make_unique<LiveTiming>(events, setup.archivePath);
        // The event tonight on the page: its standings and heats as they change.
        EventDay *day = m_eventDay.get();
        LiveTiming *live = m_live.get();
        QObject::connect(day, &EventDay::changed, live, [day, live] {
            live->setPart(QStringLiteral("event"),
                          day->run() ? eventtables::liveJson(*day->run(), day->calledHeat()) : QJsonObject());
        });
        // A team race: its teams by place, the driver in each car, at most
        // once a second (a change comes with every lap; the standings are
        // worked out over the race's laps).
        // The second is the program's clock (a replay's runs on the trace);
        // what came within it goes out with the next change or, at the
        // latest, when the timer comes round.
        TeamRace *teams = m_teams.get();
        m_teamsToPage = std::make_unique<QTimer>();
        m_teamsToPage->setSingleShot(true);
        m_teamsToPage->setInterval(1000);
        auto lastSent = std::make_shared<qint64>(std::numeric_limits<qint64>::min() / 2);
        auto send = [teams, live, lastSent] {
            *lastSent = clock().nowMs();
            live->setPart(QStringLiteral("teams"), teams->hasTeams() ? teamLiveJson(*teams) : QJsonObject());
        };
        QObject::connect(m_teamsToPage.get(), &QTimer::timeout, live, send);
        QObject::connect(teams, &TeamRace::changed, m_teamsToPage.get(), [timer = m_teamsToPage.get(), send, lastSent] {
            if (clock().nowMs() - *lastSent >= 1000) {
                timer->stop();
                send();
            } else if (!timer->isActive()) {
                timer->start();
            }
        });
    }
    if (setup.club)
        m_club = std::make_unique<ClubPublisher>(events, *setup.club, m_archive.get());
    m_speech = std::move(setup.speech);
    if (m_speech) {
        m_announcer = std::make_unique<Announcer>(events, m_speech.get());
        // After the race's own calls (its result first), the event's.
        EventDay *day = m_eventDay.get();
        Announcer *announcer = m_announcer.get();
        QObject::connect(day, &EventDay::heatDone, announcer,
                         [day, announcer] {
                             announcer->announceEvent(eventspeech::leader(*day));
                             announcer->announceEvent(eventspeech::nextHeatIn(*day));
                         },
                         Qt::QueuedConnection);
        QObject::connect(day, &EventDay::heatCalled, announcer,
                         [day, announcer](int heat) { announcer->announceEvent(eventspeech::heatCall(*day, heat)); },
                         Qt::QueuedConnection);
    }
}

RaceSession::~RaceSession()
{
    if (m_onScreens) {
        installEventDay(nullptr);
        installTeamRace(nullptr);
        installRaceControl(nullptr);
        installCuPoller(nullptr);
    }
    // The members end in the reverse of their order (racesession.h).
}

void RaceSession::setClub(const std::optional<ClubLinkSettings> &settings)
{
    m_club.reset();
    if (settings)
        m_club = std::make_unique<ClubPublisher>(events(), *settings, m_archive.get());
}

RaceEvents &RaceSession::events()
{
    return m_race->events();
}

void RaceSession::showOnScreens()
{
    installCuPoller(m_poller.get());
    installRaceControl(m_race.get());
    installEventDay(m_eventDay.get());
    installTeamRace(m_teams.get());
    m_onScreens = true;
}
}
