#pragma once
// A race run the way the race control screen runs it, by a loop of the
// test's own: the program's port objects (their reads written down), the
// poller, the start light sequence and the race engine at their intervals.
// The loop is handed the time and a way to wait for it, so the same race
// runs on a manual clock (simulated time) or on the real one.
#include "culink/comport.h"
#include "culink/cupoll.h"
#include "culink/ports.h"
#include "culink/startlight.h"
#include "race/activityschedule.h"
#include "race/racecontrol.h"
#include "race/replay.h"
#include "shell/holders.h"

#include <QVector>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace zvttest {

// A single race long enough to outlast the test (10 minutes, 999 laps, no
// knock-out) for the six demo drivers, chosen as the setup panel does.
inline zvt::RaceModeChoice chooseLongDemoRace()
{
    QStringList &drivers = zvt::tempform().fahrerlist;
    const QStringList demo = zvt::demoDrivers();
    for (int i = 0; i < drivers.size(); ++i)
        drivers[i] = demo.value(i);
    zvt::configform().setupdata[zvt::setting::Knockout].clear();
    return zvt::chooseRaceMode(3, QStringLiteral("10"), QStringLiteral("999"), &zvt::racecontrol().parameters());
}

// Who read from the port: only the poller's own cycles turn reads into
// laps; the start light sequence and the flushes read too.
enum class Reader { Other, Poll, StartLight };

struct PortRead {
    Reader reader = Reader::Other;
    QByteArray bytes;
    qint64 atMs = 0;
};

// A lap the poller handed the race engine: its car and CU timer value.
struct TakenLap {
    int car = 0;
    qint32 timerMs = 0;
    qint64 atMs = 0;
};

struct CountedLap {
    zvt::LapCount lap;
    qint64 atMs = 0;
    bool whileHeld = false; // the CU link held the race
};

// A hold by the CU link: when it began, the start light step that released
// it and when the race went on (after that step's flush), and the race
// clock at both ends.
struct HoldSeen {
    zvt::CuPoller::Hold kind = zvt::CuPoller::Hold::None;
    qint64 atMs = 0;
    qint64 raceMsAtStart = 0;
    qint64 releasedByStepAt = -1;
    qint64 endMs = -1;
    qint64 raceMsAtEnd = -1;
};

// Everything the loop saw, in the loop's own time.
struct RaceRecord {
    qint64 startedAt = -1;       // the race started (after the flush)
    QVector<PortRead> reads;     // every read of the program's ports
    QVector<qint64> polls;       // the poller's cycles
    QVector<qint64> lightSteps;  // the start light sequence's steps
    QVector<TakenLap> taken;
    QVector<CountedLap> counted;
    QVector<HoldSeen> holds;
};

class LinkedRace {
public:
    using Now = std::function<qint64()>;
    using WaitUntil = std::function<void(qint64)>;

    LinkedRace(Now now, WaitUntil waitUntil) : m_now(std::move(now)), m_waitUntil(std::move(waitUntil)) {}
    ~LinkedRace()
    {
        // The race control first: its signals reach this object.
        m_light.reset();
        zvt::resetRaceControl();
        zvt::resetCuPoller();
        zvt::setPortFactory(nullptr);
        zvt::installPorts();
    }
    LinkedRace(const LinkedRace &) = delete;
    LinkedRace &operator=(const LinkedRace &) = delete;

    // The program's port objects, each read written down.
    void installPorts()
    {
        zvt::setPortFactory([this](int) -> std::unique_ptr<zvt::PortService> {
            return std::make_unique<RecordingPort>(this);
        });
        zvt::installPorts();
        zvt::resetCuPoller();
        zvt::resetRaceControl();
    }

    // Starts the race the setup handed over, with the screens' timers.
    void start()
    {
        zvt::RaceController &race = zvt::racecontrol();
        QObject::connect(&race, &zvt::RaceController::activitiesChanged,
                         [this](int activities) { m_schedule.follow(activities, m_now()); });
        QObject::connect(&race, &zvt::RaceController::startLightNeeded, [this, &race] {
            m_light.emplace(race.poller());
            m_light->open();
            m_lightDue = m_now() + zvt::StartLightSequence::fadeInMs() + zvt::StartLightSequence::stepIntervalMs();
        });
        QObject::connect(&race, &zvt::RaceController::startLightCloseRequested, [this] {
            m_light.reset();
            m_lightDue = -1;
        });
        QObject::connect(&race.events(), &zvt::RaceEvents::raceStarted,
                         [this](const zvt::RaceStart &) { m_record.startedAt = m_now(); });
        QObject::connect(&race.events(), &zvt::RaceEvents::lapCounted,
                         [this](const zvt::LapCount &l) {
                             m_record.counted.append({l, m_now(), zvt::cupoller().holding()});
                         });
        QObject::connect(&race.events(), &zvt::RaceEvents::holdBegan, [this](zvt::RaceEvents::Hold, qint64 raceMs) {
            HoldSeen h;
            h.kind = zvt::cupoller().hold();
            h.atMs = m_now();
            h.raceMsAtStart = raceMs;
            m_record.holds.append(h);
        });
        QObject::connect(&race.events(), &zvt::RaceEvents::holdEnded, [this](qint64 raceMs) {
            if (m_record.holds.isEmpty() || m_record.holds.last().endMs >= 0)
                return;
            HoldSeen &h = m_record.holds.last();
            h.releasedByStepAt = m_stepAt;
            h.endMs = m_now();
            h.raceMsAtEnd = raceMs;
        });
        race.startFromHandover();
        m_schedule.follow(race.activities(), m_now());
    }

    // Runs the race until done() says so; false when nothing was left to
    // run (the race ended).
    bool runUntil(const std::function<bool()> &done)
    {
        zvt::RaceController &race = zvt::racecontrol();
        while (!done()) {
            qint64 next = m_schedule.nextDueMs();
            if (m_lightDue >= 0 && (next < 0 || m_lightDue < next))
                next = m_lightDue;
            if (next < 0)
                return false;
            m_waitUntil(next);
            const qint64 now = m_now();
            if (m_lightDue >= 0 && m_lightDue <= now)
                stepLight(now);
            m_schedule.runDue(m_now(), race, [this, &race](zvt::RaceController::Activity a) {
                if (a == zvt::RaceController::CuPoll)
                    poll(race);
                else if (a == zvt::RaceController::Engine)
                    race.processlaps();
                else
                    race.updateraceclock();
            });
        }
        return true;
    }

    const RaceRecord &record() const { return m_record; }

private:
    // The race port as the program makes it, with its reads written down.
    class RecordingPort : public zvt::ComPort {
    public:
        explicit RecordingPort(LinkedRace *race) : m_race(race) {}
        QByteArray readAll() override
        {
            const QByteArray b = zvt::ComPort::readAll();
            // A copy of its own size: what a serial port hands out may hold
            // a read chunk of many kB, and the record keeps every read.
            m_race->m_record.reads.append({m_race->m_reader, QByteArray(b.constData(), b.size()), m_race->m_now()});
            return b;
        }

    private:
        LinkedRace *m_race;
    };

    void stepLight(qint64 now)
    {
        m_record.lightSteps.append(now);
        m_stepAt = now;
        m_reader = Reader::StartLight;
        m_light->step();
        m_reader = Reader::Other;
        m_stepAt = -1;
        m_lightDue = m_light->finished() ? -1 : now + zvt::StartLightSequence::stepIntervalMs();
    }

    void poll(zvt::RaceController &race)
    {
        // What the poller took: the CU timer value of each lap it handed
        // the engine this cycle.
        zvt::CuPoller &poller = zvt::cupoller();
        const quint64 before = poller.feed().revision();
        std::array<qint64, 9> timers{};
        for (int c = 1; c <= 8; ++c)
            timers[size_t(c)] = poller.lasttimer(1, c);
        m_record.polls.append(m_now());
        m_reader = Reader::Poll;
        race.cupoll();
        m_reader = Reader::Other;
        for (int c = 1; before != poller.feed().revision() && c <= 8; ++c)
            if (poller.feed().hasLap(1, c) && poller.lasttimer(1, c) != timers[size_t(c)])
                m_record.taken.append({c, qint32(poller.lasttimer(1, c)), m_now()});
    }

    Now m_now;
    WaitUntil m_waitUntil;
    RaceRecord m_record;
    Reader m_reader = Reader::Other;
    zvt::ActivitySchedule m_schedule;
    std::optional<zvt::StartLightSequence> m_light;
    qint64 m_lightDue = -1;
    qint64 m_stepAt = -1; // the start light step running, if any
};
}
