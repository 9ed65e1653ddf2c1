#pragma once
#include "culink/cufeed.h"
#include "culink/cuframer.h"

#include <QString>
#include <QVector>
#include <array>
#include <utility>
#include <functional>

namespace zvt {

// Polls the CU ports of the last search during a race and turns their
// answers into laps and fuel levels in whole values (feed()). It also
// watches the link: a CU that falls silent, a port that fails (a pulled
// cable) or a CU that stops the race itself puts the poller into a hold
// (hold()), in which the race activities are off and the start light screen
// has the CU, until that screen releases the race (releaseHold()) or the
// race is abandoned. Nothing here waits for a person: a pulled cable holds
// the race until the CU answers again, then it goes on.
class CuPoller {
public:
    // Why the race is held; None while it runs. CuOut: the CU fell silent;
    // LinkLost: its port failed; Chaos: the CU stopped the race (start light
    // state 1).
    enum class Hold { None, CuOut, LinkLost, Chaos };

    // How the poller reaches the race around it. Unset hooks do nothing.
    struct Hooks {
        std::function<void(const QString &)> showmenuitems;
        // Switches the four race activities (race clock, lap clocks, CU poll,
        // engine) off (false) or on (true).
        std::function<void(bool)> setRaceActivities;
        // A hold began: the start light screen must be opened.
        std::function<void()> openStartLight;
    };

    CuPoller();

    Hooks &hooks() { return m_hooks; }

    // One poll cycle over all CU ports (`cupoll`). Does nothing while held.
    void poll();
    // Bursts of polls until each port's answers settle (`flushcu`).
    void flush();

    Hold hold() const { return m_hold; }
    bool holding() const { return m_hold != Hold::None; }
    // The hold is the CU's absence (silent, or its port lost): only the CU's
    // next answer ends it, with no countdown.
    bool cuAway() const { return m_hold == Hold::CuOut || m_hold == Hold::LinkLost; }
    // The start light screen ended its sequence: the hold ends. After the
    // CU's stop the pause goes to every car's next lap on ports 1..4; after
    // its absence each car's next lap is marked as spanning the hold. The
    // race menu offers PAUSE again and the race activities go on. False if
    // nothing was held.
    bool releaseHold();
    // The race the hold belonged to is gone (RACE MENU, ABORT): the hold ends
    // without resuming anything.
    void abandonHold();
    // The race is paused (PAUSE) and goes on (CONTINUE): the pause is taken
    // off each car's next lap on ports 1..4, as after the CU's own stop.
    void pauseRace();
    void continueRace();
    // A read the start light screen took from a port while the CU was away:
    // the CU's first answer may be a lap it kept, so it waits here for the
    // next cycle instead of being lost.
    void keepRead(int port, const QByteArray &raw);
    // Cars that crossed the line while the CU's start light counted down
    // (the start light screen reads the CU then): they jumped the start.
    // Their crossings are no laps. Taken once by the race when it goes on.
    void noteEarlyCrossing(int car) { m_earlyCrossings.append(car); }
    QVector<int> takeEarlyCrossings() { return std::exchange(m_earlyCrossings, {}); }

    // Pause still to be taken off a car's next lap, in ms (ports 1..4).
    qint64 pausesum(int port, int car) const;
    // CU timer value of the car's previous crossing on a port; 0 for none.
    qint64 lasttimer(int port, int car) const;
    // A resumed race: the car's previous crossing was at this CU timer
    // value, so its next lap is measured from there. overAGap: the program
    // was away meanwhile, and that lap is marked afterResume. pauseMs: the
    // pauses since that crossing, still to be taken off that lap.
    void resumeCar(int port, int car, qint64 cuTimerMs, bool overAGap, qint64 pauseMs = 0);
    int failcount(int port) const;
    // Characters of a port held back for later cycles.
    static constexpr int maxBacklog = cu::Framer::maxBacklog;
    int backlogSize(int port) const;

    // The laps and fuel levels for the race engine.
    CuFeed &feed() { return m_feed; }

private:
    QVector<int> m_earlyCrossings;
    struct Port {
        cu::Framer framer;
        int failcount = 0;
        bool failureHeld = false; // this outage already holds the race
        std::array<qint64, 9> lasttimer{};
        std::array<bool, 9> afterResume{};
        std::array<bool, 9> acrossHold{}; // the car's next lap spans the CU's absence
    };

    bool pollPort(int r);
    void portFailed(int r);
    void beginHold(Hold why);
    void processLap(int r, const QString &m);
    void processFuel(int r, const QString &m);
    void menu(const QString &command);
    void activities(bool on);
    void addPause(qint64 ms);

    Hooks m_hooks;
    CuFeed m_feed;
    std::array<Port, 9> m_ports{};
    std::array<std::array<qint64, 9>, 5> m_pausesum{};
    qint64 m_pausestart = 0;
    bool m_paused = false; // PAUSE, until CONTINUE
    Hold m_hold = Hold::None;
    bool m_busy = false;
};

// The poller the screens work with (the start light, the race screens):
// the race session's once it is installed; where no session runs (the
// screens' own tests), a stand-alone one made on first use.
CuPoller &cupoller();
// The session's poller becomes the screens' (nullptr: the stand-alone one).
void installCuPoller(CuPoller *poller);
// The stand-alone poller afresh (tests), in place: a race control made on
// it keeps its reference.
void resetCuPoller();

// Short forms on the stand-alone or installed poller (the tests use them).
void cupoll();
void flushcu();

// Number of CU ports of the last search, 0..8.
int cuPortCount();
}
