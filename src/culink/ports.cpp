/*
 * Makes and owns the program's port objects. createPort uses the factory tests may set, otherwise
 * a ComPort, wrapped in a TracingPort when a trace recorder exists. installPorts replaces all nine
 * owned objects and points configform()'s MSComm1 and MSComm[1..8] at them, leaving MSComm[0]
 * null.
 */
#include "culink/ports.h"
#include "culink/comport.h"
#include "culink/trace.h"
#include "shell/holders.h"

#include <array>

namespace zvt {
namespace {
PortFactory &factory()
{
    static PortFactory f;
    return f;
}

std::array<std::unique_ptr<PortService>, 9> &ownedPorts()
{
    static std::array<std::unique_ptr<PortService>, 9> ports;
    return ports;
}
}

std::unique_ptr<PortService> createPort(int portIndex)
{
    // An empty std::function tests false, so setting an empty factory brings the default back.
    if (factory())
        return factory()(portIndex);
    std::unique_ptr<PortService> port = std::make_unique<ComPort>();
    if (TraceRecorder *recorder = traceRecorder())
        port = std::make_unique<TracingPort>(std::move(port), portIndex, recorder);
    return port;
}

void setPortFactory(PortFactory f)
{
    factory() = std::move(f);
}

void installPorts()
{
    auto &owned = ownedPorts();
    ConfigForm &cf = configform();
    // Slot 0 holds the search port; 1..8 the race ports.
    for (int i = 0; i <= 8; ++i) {
        // The old object is closed and then destroyed by the assignment, which is why
        // configform()'s raw pointers are reassigned right after the loop.
        if (owned[i])
            owned[i]->close();
        owned[i] = createPort(i);
    }
    cf.MSComm1 = owned[0].get();
    cf.MSComm[0] = nullptr;
    for (int i = 1; i <= 8; ++i)
        cf.MSComm[i] = owned[i].get();
}

void ensurePorts()
{
    // MSComm1 stands for all nine, since installPorts sets it together with the race ports.
    if (!configform().MSComm1)
        installPorts();
}
}
