#pragma once
#include "culink/cuscenario.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QVector>
#include <array>
#include <functional>

namespace zvt {

// One crossing of the line, as the simulated CU saw it.
struct SimCrossing {
    qint64 atMs = 0;      // scenario time
    int car = 0;
    qint32 cuTimerMs = 0; // the CU clock reading sent in the lap message
    qint64 drivenMs = 0;  // time since the car's previous crossing, stops left out
};

// A Control Unit of our own, free of any I/O: it answers each poll with one
// message, a lap message for a car that crossed the line since the last
// answer, else a status message with fuel levels and the start light state.
// Time is passed in by the caller as milliseconds since the scenario started,
// so the same model runs behind an in-process port, a pseudo-terminal or a
// test with a manual clock.
class CuModel {
public:
    explicit CuModel(const CuScenario &scenario);

    // Bytes from the program; every poll (0x22 0x3F) in them gets one answer.
    void receive(const QByteArray &bytes, qint64 nowMs);
    // Everything the CU has sent up to nowMs, removed from its output.
    QByteArray takeOutput(qint64 nowMs);
    // When the next output not yet sent becomes due; -1 when none waits.
    qint64 nextOutputMs() const;
    // Runs the cars, the events and the start light up to nowMs.
    void advanceTo(qint64 nowMs);

    // The time at which the device goes away (a disconnect event or the end
    // of the scenario); -1 when it never does.
    qint64 goneAtMs() const { return m_goneAt; }
    bool isGoneAt(qint64 nowMs) const { return m_goneAt >= 0 && nowMs >= m_goneAt; }
    // The cable is out (an unplug event): polls are not heard, nothing sent
    // arrives; the cars and the clock go on.
    bool isUnpluggedAt(qint64 nowMs) const;
    // The next moment at which the cable goes out or comes back; -1: none.
    qint64 nextPlugChangeMs(qint64 afterMs) const;

    int startLight() const { return m_light; }
    qint32 cuClock(qint64 atMs) const;

    // Drivers that stop and go: park() stops every car, on the grid (its
    // first crossing comes shortly after the next drive(), as at a start)
    // or where it is (a pause: it goes on with the rest of its lap).
    void park(qint64 nowMs, bool toGrid);
    void drive(qint64 nowMs);
    bool parked() const { return m_parked; }
    // The CU's start button during a race: the race stops, light 1 for
    // holdMs, then the red pairs every stepMs, then it goes on.
    void pressStartButton(qint64 nowMs, qint64 holdMs, qint64 stepMs);
    int fuelLevel(int car) const; // 0..15; 15 for a car without a track slot

    // Called at every crossing (the simulator's crossing log).
    std::function<void(const SimCrossing &)> onCrossing;

    // The message forms, as the CU sends them.
    static QByteArray lapMessage(int car, qint32 timerMs);
    static QByteArray statusMessage(const std::array<int, 8> &fuel, int light, int flagBits);

private:
    struct CarState {
        SimCar cfg;
        bool present = false;
        qint64 nextCross = 0;
        qint64 lastCross = 0;
        qint64 pausedSinceLast = 0;
        int fuelMilli = 15000;
        qint64 pitUntil = -1;
        qint64 parkedLeft = 0; // time to the next crossing once it drives again
    };
    struct Chunk {
        qint64 due;
        QByteArray bytes;
    };

    static qint64 gridDelay(const SimCar &c);
    void beginStartLights(qint64 at, qint64 holdMs, qint64 stepMs);
    void applyEvent(const SimEvent &e);
    void stepLight(qint64 at);
    void cross(CarState &c, qint64 at);
    void answerPoll(qint64 now);
    void send(qint64 due, const QByteArray &bytes);
    qint32 nextLapMs(const SimCar &c);

    CuScenario m_s;
    QRandomGenerator m_rng;
    std::array<CarState, 9> m_cars{};
    int m_nextEvent = 0;
    qint64 m_now = 0;
    bool m_parked = false;
    qint64 m_parkedAt = 0;
    qint64 m_goneAt = -1;

    int m_light = 0;
    qint64 m_nextLightStep = -1;
    qint64 m_stopStart = 0;
    qint64 m_holdMs = 0;
    qint64 m_stepMs = 0;

    qint64 m_clockZero = 0;
    qint32 m_clockValueAtZero = 0;

    struct NoiseStream {
        qint64 nextMs;
        qint64 untilMs;
        int bytesPerSecond;
        QByteArray pattern; // empty: random bytes
        int patternPos = 0;
    };
    void runNoise(qint64 until);

    QRandomGenerator m_noiseRng;
    QVector<NoiseStream> m_noise;
    QVector<QPair<qint64, qint64>> m_unplugged; // [from, to)

    qint64 m_silentUntil = -1;
    qint64 m_otherUntil = -1;
    bool m_splitNext = false;
    bool m_splitLapOnly = false;
    int m_splitFirst = -1;
    qint64 m_splitDelay = 0;

    QVector<QPair<int, qint32>> m_laps; // unsent lap messages: car, timer
    QVector<Chunk> m_out;
    QByteArray m_in;
};
}
