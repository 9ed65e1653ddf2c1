// The CU poller fed arbitrary sequences of reads through fake ports, with
// holds, start light steps, flushes and the engine taking lap times in
// between. Nothing may crash, hang or grow without bound, and the feed must
// only ever hold what the engine and the board can read.
//
// Input: one configuration byte (number of ports 1..3, port 2 of the other
// device type), then operations of one byte each:
//   op % 8 == 0: a read for port 1 + (op / 8) % ports; next byte = length,
//                then that many bytes
//   1: a poll cycle, 50 ms later     2: a start light step, 100 ms later
//   3: the engine takes row 1        4: flush
//   5: RACE MENU (the hold is abandoned)
//   6: time passes (next byte x 100 ms)
//   7: port failures toggle (bit 3: open fails, bit 4: write fails)
#include "culink/cupoll.h"
#include "culink/portservice.h"
#include "culink/startlight.h"
#include "fuzzsupport.h"
#include "shell/clock.h"
#include "shell/holders.h"

#include <QList>
#include <array>
#include <optional>

using namespace zvt;

namespace {
class FuzzPort : public PortService {
public:
    QList<QByteArray> reads;
    bool failOpen = false;
    bool failWrite = false;

    void setComNumber(int com) override { m_com = com; }
    int comNumber() const override { return m_com; }
    bool open() override { return m_open = !failOpen; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray &) override { return m_open && !failWrite; }
    QByteArray readAll() override { return reads.isEmpty() ? QByteArray() : reads.takeFirst(); }
    Error lastError() const override { return {}; }

private:
    int m_com = 0;
    bool m_open = false;
};

// Laps only of the ports polled; fuel 0..15 of cars 1..6 of those ports,
// -1 where no status said any.
void checkFeed(int ports)
{
    const CuFeed &feed = cupoller().feed();
    for (int r = 1; r <= 8; ++r) {
        for (int c = 1; c <= 8; ++c) {
            ZVT_FUZZ_CHECK(r <= ports || !feed.hasLap(r, c));
            const int fuel = feed.fuel(r, c);
            ZVT_FUZZ_CHECK(fuel == -1 || (r <= ports && c <= 6 && fuel >= 0 && fuel <= 15));
        }
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    ManualClock clock;
    setClock(&clock);
    resetHolders();
    resetCuPoller();

    const int ports = 1 + data[0] % 3;
    std::array<FuzzPort, 4> port;
    ConfigForm &cf = configform();
    cf.cuports = QString::number(ports);
    cf.portlist = QStringList{QString()};
    for (int r = 1; r <= ports; ++r) {
        cf.portlist << QString::number(r);
        cf.MSComm[size_t(r)] = &port[size_t(r)];
        const bool rz = r == 2 && (data[0] & 4);
        cf.cuslots[size_t(r)].cust.caption = QStringLiteral("PORT 0%1  %2").arg(r).arg(rz ? "RZ" : "CU");
    }
    std::optional<StartLightSequence> light;
    auto &hooks = cupoller().hooks();
    hooks.openStartLight = [&] {
        light.emplace(cupoller());
        light->open();
    };

    size_t i = 1;
    auto next = [&]() -> int { return i < size ? data[i++] : 0; };
    while (i < size) {
        const int op = next();
        switch (op % 8) {
        case 0: {
            const int r = 1 + (op / 8) % ports;
            const size_t n = qMin<size_t>(size_t(next()), size - i);
            port[size_t(r)].reads.append(zvtfuzz::bytesOf(data + i, n));
            i += n;
            break;
        }
        case 1:
            clock.advance(50);
            cupoll();
            break;
        case 2:
            clock.advance(100);
            if (light && !light->finished())
                light->step();
            break;
        case 3:
            // The engine takes the first port's laps: each is the car's
            // newest crossing, of its port and car, and never above the cap.
            for (int c = 1; c <= 8; ++c) {
                if (const auto lap = cupoller().feed().takeLap(1, c)) {
                    ZVT_FUZZ_CHECK(lap->port == 1 && lap->car == c);
                    ZVT_FUZZ_CHECK(lap->lapMs >= 0 && lap->lapMs <= 9999999);
                    ZVT_FUZZ_CHECK(lap->cuTimerMs == cupoller().lasttimer(1, c));
                    ZVT_FUZZ_CHECK(!lap->afterClockRestart || lap->lapMs <= lap->cuTimerMs);
                }
            }
            break;
        case 4:
            flushcu();
            break;
        case 5:
            cupoller().abandonHold();
            light.reset();
            break;
        case 6:
            clock.advance(100 * next());
            break;
        default:
            for (int r = 1; r <= ports; ++r) {
                port[size_t(r)].failOpen = (op & 8) != 0;
                port[size_t(r)].failWrite = (op & 16) != 0;
            }
            break;
        }
        checkFeed(ports);
        for (int r = 1; r <= ports; ++r)
            ZVT_FUZZ_CHECK(cupoller().failcount(r) >= 0 && cupoller().failcount(r) <= 10);
        // A hold and a running start light go together: the light opens
        // with the hold, and only its end (or RACE MENU) ends the hold.
        ZVT_FUZZ_CHECK(cupoller().holding() == (light && !light->finished()));
        for (int p = 1; p <= 4; ++p)
            for (int c = 1; c <= 8; ++c)
                ZVT_FUZZ_CHECK(cupoller().pausesum(p, c) >= 0);
    }
    // Held-back message text stays within a bounded backlog.
    for (int r = 1; r <= ports; ++r)
        ZVT_FUZZ_CHECK(cupoller().backlogSize(r) <= CuPoller::maxBacklog);

    light.reset();
    hooks = {};
    cf.MSComm.fill(nullptr);
    setClock(nullptr);
    return 0;
}
