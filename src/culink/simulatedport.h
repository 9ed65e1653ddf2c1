#pragma once
#include "culink/cumodel.h"
#include "culink/portservice.h"

#include <memory>

namespace zvt {

// A simulated CU plugged in at one COM number: the model, the moment it was
// switched on (on the program's clock), and whether a port holds it.
struct SimulatedCu {
    explicit SimulatedCu(const CuScenario &s);
    qint64 now() const;   // scenario time
    CuModel model;
    qint64 switchedOnMs;
    bool inUse = false;
    bool startsOnGrid = false; // its drivers follow the race (try-it mode)
};

// The simulated CU of a COM number, switched on at its first use and kept
// for the rest of the run, so the search port and the race port reach the
// same CU. scenarioFile empty: the built-in try-it scenario. Null with an
// error text when the scenario cannot be read.
std::shared_ptr<SimulatedCu> simulatedCu(int com, const QString &scenarioFile, QString *error);
// Switches every simulated CU off (tests).
void forgetSimulatedCus();

// Try-it mode: the drivers of the built-in simulated CU follow the race, as
// people would: on the grid until a race starts, driving while it runs,
// stopping where they are for a pause, back to the grid when it is over.
enum class SimulatedDrivers { OnGrid, Driving, Paused };
void setSimulatedDrivers(SimulatedDrivers drivers);
// Presses the start button of the built-in simulated CU (the screen tour
// shows the start light sequence with it).
void pressSimulatedStartButton(qint64 holdMs, qint64 stepMs);

// The port object's view of a simulated CU: the in-process counterpart of a
// serial device. Like a real port it is exclusive, and it closes itself
// when the device goes away.
class SimulatedPort : public PortService {
public:
    SimulatedPort(int com, const QString &scenarioFile);
    ~SimulatedPort() override;

    void setComNumber(int com) override { m_com = com; }
    int comNumber() const override { return m_com; }
    bool open() override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    QByteArray awaitAnswer(int waitMs) override;
    Error lastError() const override { return m_error; }

private:
    void lose();
    int m_com;
    QString m_scenario;
    std::shared_ptr<SimulatedCu> m_cu;
    Error m_error;
};
}
