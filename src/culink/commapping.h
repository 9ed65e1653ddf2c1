#pragma once
#include <QString>
#include <QStringList>

namespace zvt {

// What a COM number (1..16) stands for on this system.
//
// Windows: COM k is the device "COMk". Elsewhere: COM k is the k-th serial
// device that the system lists, in the order of orderSerialDevices (USB
// adapters first), so a single adapter is COM1 with no configuration.
// The environment overrides any COM number:
//   ZVT_COMk=/dev/ttyUSB3   a device path or name (a pseudo-terminal, a link)
//   ZVT_COMk=sim            the built-in simulated CU (cars 1 to 6)
//   ZVT_COMk=sim:FILE.json  a simulated CU playing that scenario file
//   ZVT_COMk=none           nothing: opening fails
// With ZVT_TRYIT=1 and no ZVT_COM1, COM1 is the built-in simulated CU.
struct ComTarget {
    enum class Kind { None, Device, Simulated };
    Kind kind = Kind::None;
    QString device;    // Device: the path or name to open
    QString scenario;  // Simulated: scenario file; empty for the built-in one
    QString reason;    // None: why there is no device
};

ComTarget resolveCom(int com);

// Serial device names (without folder) in COM number order: ttyUSB* first,
// then ttyACM* (and the macOS equivalents usbserial / usbmodem), then all
// others; within a group by the number in the name, then by name.
QStringList orderSerialDevices(const QStringList &names);

// True when the environment asks for the try-it mode (ZVT_TRYIT=1).
bool tryItMode();
// True when that COM number leads to the simulated CU.
bool comIsSimulated(int com);
// True when any of COM1..16 leads to the simulated CU (the screens then say so).
bool anyComSimulated();
}
