#pragma once
#include "clubnet/clubaddress.h"
#include "clubnet/clubstatus.h"
#include "race/raceevents.h"

#include <QMap>
#include <QObject>
#include <QThread>
#include <functional>
#include <mutex>

namespace zvt {
class ClubSender;
class RaceArchive;

// The race published to the club's MQTT broker, a listener of the race
// events: each event as the live page's event message to
// "zvt/CLUB/TRACK/events" (QoS 1, not retained), the newest snapshot to
// ".../snapshot" and "online"/"offline" to ".../state" (both retained;
// "offline" is also the broker's last will). Every event's `seq` is one
// more than the last one's for that track, across program runs and resumed
// races: with an archive, each event is kept in its outbox before it is
// sent and the numbers go on from there; a track with nothing kept starts
// from the clock (ms since 1970 times 1000), so it never goes back below
// an earlier run's either. What the broker has not confirmed goes out again,
// in order, after a reconnect or a restart: a subscriber drops a seq it
// already has.
//
// The race's thread only copies each event into a message for the
// publisher's thread; the network and the disk are never waited for.
class ClubPublisher : public QObject {
    Q_OBJECT
public:
    // archive: the outbox there (null: in memory, for this run only). Reads
    // the archive's backlog before it returns (made before the race).
    ClubPublisher(RaceEvents &events, const ClubLinkSettings &settings, RaceArchive *archive,
                  QObject *parent = nullptr);
    ~ClubPublisher() override;

    // The mode's text ("SINGLE RACE"); unset: the race's own word.
    std::function<QString(const RaceStart &)> modeText;
    const ClubLinkSettings &settings() const { return m_settings; }
    // From any thread.
    ClubLinkStatus status() const;
    // Waits up to ms for the broker to confirm every event kept (the end of
    // a tool's run); false when some are still waiting.
    bool waitConfirmed(int ms);

signals:
    // On this object's thread, when the link goes up or down or a new
    // problem is told.
    void statusChanged(const zvt::ClubLinkStatus &status);

private:
    void post(std::function<void(ClubSender &)> fn);
    void keepDrivers(const RaceStart &start);

    ClubLinkSettings m_settings;
    QThread m_thread;
    ClubSender *m_sender = nullptr;
    QMap<int, QString> m_drivers; // the race's, by row: the decisions are worded with them
    mutable std::mutex m_mutex;
    ClubLinkStatus m_status;
};
}
