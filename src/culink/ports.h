#pragma once
#include "culink/portservice.h"

#include <functional>
#include <memory>

namespace zvt {

// Creates the port object for a CU port index (1..8 the race ports, 0 the
// search port): a COM-number port (comport.h), recording its traffic when
// ZVT_CU_TRACE is set.
std::unique_ptr<PortService> createPort(int portIndex);

// Tests may replace how port objects are made; an empty function restores
// the default.
using PortFactory = std::function<std::unique_ptr<PortService>(int portIndex)>;
void setPortFactory(PortFactory factory);

// Creates the nine port objects (owned here, for the whole run) and puts
// them on configform(): MSComm 1..8 and MSComm1. The old ones are closed.
void installPorts();
// installPorts() unless configform() already has its search port.
void ensurePorts();
}
