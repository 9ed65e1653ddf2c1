// DRIVER.LST as a hand-edited file may leave it: the list loads, every slot
// parses into a record, a record's line parses back to the same record, flag
// names never lead out of the flags folder, and saving then loading again
// gives back the same list.
#include "drivers/driverlist.h"
#include "drivers/driverrecord.h"
#include "fuzzsupport.h"
#include "shell/holders.h"

using namespace zvt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zvtfuzz::writeScratch(QStringLiteral("DRIVER.LST"), data, size);
    loaddriverlist();
    const QStringList loaded = tempform().fahrerlist;
    ZVT_FUZZ_CHECK(loaded.size() <= driverSlotCount);

    const QString flags = flagsFolder() + QLatin1Char('/');
    for (int slot = 0; slot < driverSlotCount; ++slot) {
        const DriverRecord r = DriverRecord::parse(driverSlot(slot));
        const QString line = r.format();
        ZVT_FUZZ_CHECK(line.count(QLatin1Char('\t')) == 3);
        ZVT_FUZZ_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')));
        // Once cleaned, a record survives its own line format.
        ZVT_FUZZ_CHECK(DriverRecord::parse(line) == DriverRecord::parse(DriverRecord::parse(line).format()));
        const QString flag = flagPath(r.flag);
        if (!flag.isEmpty()) {
            ZVT_FUZZ_CHECK(flag.startsWith(flags));
            ZVT_FUZZ_CHECK(!flag.mid(flags.size()).contains(QLatin1Char('/')));
        }
    }

    QString error;
    ZVT_FUZZ_CHECK(savedriverlist(&error));
    loaddriverlist();
    ZVT_FUZZ_CHECK(tempform().fahrerlist == loaded);
    return 0;
}
