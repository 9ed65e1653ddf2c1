/*
 * Puts simulated CUs behind the port interface. A registry keyed by COM number and scenario file
 * keeps one SimulatedCu per pair until forgetSimulatedCus, so a reopened port finds the same model
 * with its time and state; each model's time counts from its creation on the clock service.
 * SimulatedPort opens by fetching that CU and refuses when the CU is gone, unplugged or held by
 * another port. Writes go to the model, and reads take its output. The free functions press the
 * start button or move the drivers of each registered CU that starts on the grid.
 */
#include "culink/simulatedport.h"
#include "shell/clock.h"

#include <QDateTime>
#include <QMap>
#include <QSerialPort>

namespace zvt {
namespace {
QMap<QString, std::shared_ptr<SimulatedCu>> &registry()
{
    static QMap<QString, std::shared_ptr<SimulatedCu>> cus;
    return cus;
}
}

SimulatedCu::SimulatedCu(const CuScenario &s) : model(s), switchedOnMs(clock().nowMs()), startsOnGrid(s.startsOnGrid)
{
}

qint64 SimulatedCu::now() const
{
    return clock().nowMs() - switchedOnMs;
}

std::shared_ptr<SimulatedCu> simulatedCu(int com, const QString &scenarioFile, QString *error)
{
    // COM 3 with scenario file s gives the key "3|s".
    const QString key = QString::number(com) + QLatin1Char('|') + scenarioFile;
    auto it = registry().find(key);
    // An existing CU is returned without touching error.
    if (it != registry().end())
        return *it;
    CuScenario scenario;
    if (scenarioFile.isEmpty()) {
        // A new set of lap times every run; the drivers wait for a race.
        scenario = CuScenario::tryIt(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
        scenario.startsOnGrid = true;
    } else {
        const auto loaded = CuScenario::load(scenarioFile, error);
        // A scenario that fails to load is not registered, so each open tries to load it again;
        // error holds the reason.
        if (!loaded)
            return nullptr;
        scenario = *loaded;
    }
    auto cu = std::make_shared<SimulatedCu>(scenario);
    registry().insert(key, cu);
    return cu;
}

void forgetSimulatedCus()
{
    registry().clear();
}

void pressSimulatedStartButton(qint64 holdMs, qint64 stepMs)
{
    // std::as_const keeps the range-for from detaching the QMap.
    for (const auto &cu : std::as_const(registry()))
        if (cu->startsOnGrid)
            cu->model.pressStartButton(cu->now(), holdMs, stepMs);
}

void setSimulatedDrivers(SimulatedDrivers drivers)
{
    for (const auto &cu : std::as_const(registry())) {
        if (!cu->startsOnGrid)
            continue;
        if (drivers == SimulatedDrivers::Driving)
            cu->model.drive(cu->now());
        else
            cu->model.park(cu->now(), drivers == SimulatedDrivers::OnGrid);
    }
}

SimulatedPort::SimulatedPort(int com, const QString &scenarioFile) : m_com(com), m_scenario(scenarioFile)
{
}

SimulatedPort::~SimulatedPort()
{
    close();
}

bool SimulatedPort::open()
{
    const QString name = QStringLiteral("simulated CU on COM%1").arg(m_com);
    // m_cu is set only while this port is open.
    if (m_cu) {
        m_error = {QSerialPort::OpenError, name + QStringLiteral(": the port is already open")};
        return false;
    }
    QString why;
    auto cu = simulatedCu(m_com, m_scenario, &why);
    if (!cu) {
        m_error = {QSerialPort::DeviceNotFoundError, name + QStringLiteral(": ") + why};
        return false;
    }
    // Both checks use the model's time now, which counts from the CU's creation.
    if (cu->model.isGoneAt(cu->now()) || cu->model.isUnpluggedAt(cu->now())) {
        m_error = {QSerialPort::DeviceNotFoundError, name + QStringLiteral(": disconnected")};
        return false;
    }
    if (cu->inUse) {
        m_error = {QSerialPort::PermissionError, name + QStringLiteral(": in use by another port")};
        return false;
    }
    // Marks the CU as held by this port until close() releases it.
    cu->inUse = true;
    // What the CU sent while nobody listened is lost, as on a real line.
    cu->model.takeOutput(cu->now());
    m_cu = cu;
    m_error = {};
    return true;
}

void SimulatedPort::close()
{
    if (m_cu)
        m_cu->inUse = false;
    m_cu.reset();
}

bool SimulatedPort::isOpen() const
{
    // A CU that goes away at the model's time makes this false without closing the port; the next
    // write or read then calls lose().
    return m_cu && !m_cu->model.isGoneAt(m_cu->now()) && !m_cu->model.isUnpluggedAt(m_cu->now());
}

void SimulatedPort::lose()
{
    // The disconnect is kept as the port's error before close() releases the CU, so lastError()
    // reports it afterwards.
    m_error = {QSerialPort::ResourceError,
               QStringLiteral("simulated CU on COM%1: disconnected").arg(m_com)};
    close();
}

bool SimulatedPort::write(const QByteArray &bytes)
{
    if (!isOpen()) {
        // A port still holding a vanished CU is lost; a port never opened reports not open.
        if (m_cu)
            lose();
        else
            m_error = {QSerialPort::NotOpenError,
                       QStringLiteral("simulated CU on COM%1: the port is not open").arg(m_com)};
        return false;
    }
    m_cu->model.receive(bytes, m_cu->now());
    return true;
}

QByteArray SimulatedPort::awaitAnswer(int waitMs)
{
    // The simulated CU answers by the clock service's time: a wait lets it.
    QByteArray data = readAll();
    // Waits in 1 ms steps of the clock service until a '$' arrives, the port is lost, or waitMs
    // have passed.
    const qint64 until = clock().nowMs() + waitMs;
    while (!data.contains('$') && isOpen() && clock().nowMs() < until) {
        clock().sleepMs(1);
        data += readAll();
    }
    return data;
}

QByteArray SimulatedPort::readAll()
{
    if (!m_cu)
        return QByteArray();
    // Output is taken before the open check, so bytes the model gives here are returned even when
    // the CU has just gone.
    const QByteArray data = m_cu->model.takeOutput(m_cu->now());
    if (!isOpen())
        lose();
    return data;
}
}
