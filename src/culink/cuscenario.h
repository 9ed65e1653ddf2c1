#pragma once
#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

namespace zvt {

// One car of a simulated CU.
struct SimCar {
    int car = 1;             // 1..8
    qint32 lapMs = 5000;     // mean lap time
    qint32 jitterMs = 0;     // each lap is lapMs +- up to jitterMs
    int fuelPerLapMilli = 0; // fuel used per lap, in thousandths of a fuel unit (full = 15)
    qint32 firstMs = -1;     // first crossing after the start; -1: half a lap, staggered by car
    qint32 pitMs = 4000;     // extra time of the lap in which the car refuels
};

// Something that happens to the simulated CU at a given time.
struct SimEvent {
    enum class Type {
        Silence,      // no answers for durationMs
        StartLights,  // race stopped: light 1 for holdMs, then 2..6 every stepMs, then 0
        RestartClock, // the CU's own clock starts again from 0
        Noise,        // bytes sent unasked; with durationMs, a stream of bytesPerSecond
        Split,        // the next answer arrives in two parts, delayMs apart
        OtherDevice,  // answers as the other device type ("?#") for durationMs (0: to the end)
        Disconnect,   // the device goes away for good
        Unplug,       // the cable is out for durationMs, then back in
    };
    Type type = Type::Silence;
    qint64 atMs = 0;
    qint64 durationMs = 0;
    qint64 holdMs = 3000;
    qint64 stepMs = 1000;
    QByteArray bytes;
    int firstBytes = -1;   // Split: bytes in the first part; -1: half the answer
    bool lapOnly = false;  // Split: the next lap message, status answers pass whole
    qint64 delayMs = 60;   // Split: time between the two parts
    int bytesPerSecond = 1920; // Noise with durationMs: the rate (1920 fills a 19200 baud line)
};

// What a simulated CU does: its cars and a timeline of events. Read from a
// small JSON file (format in src/culink/README.md) or built in (try-it mode).
struct CuScenario {
    quint32 seed = 1;
    qint64 endMs = 0;          // the scenario ends here (0: never)
    qint32 clockStartMs = 0;   // the CU clock's reading when the scenario starts
    qint32 answerDelayMs = 10; // time from a poll to its answer
    QVector<SimCar> cars;
    QVector<SimEvent> events;  // ordered by time
    // The cars stand on the grid until drive() (try-it mode inside the
    // program, where the race tells the drivers when to go).
    bool startsOnGrid = false;

    static std::optional<CuScenario> fromJson(const QByteArray &json, QString *error);
    static std::optional<CuScenario> load(const QString &path, QString *error);
    // Cars 1 to 6 with laps of about 4 to 6 s, jitter and fuel use; no events, no end.
    static CuScenario tryIt(quint32 seed);
};
}
