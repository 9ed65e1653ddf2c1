// setup.dat as a hand-edited file may leave it: loading never fails, every
// reader of a setting gets a usable value, and saving then loading again
// gives back exactly what was loaded.
#include "fuzzsupport.h"
#include "shell/settings.h"

#include <cmath>

using namespace zvt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = zvtfuzz::writeScratch(QStringLiteral("setup.dat"), data, size);
    Settings s;
    s.load(path);
    ZVT_FUZZ_CHECK(s.values().size() == setupcount + 1);
    for (int k = 0; k <= setupcount + 1; ++k) {
        s.intValue(k);
        ZVT_FUZZ_CHECK(std::isfinite(s.decimalValue(k)));
    }
    const int rotation = s.rotationIntervalSeconds();
    ZVT_FUZZ_CHECK(rotation >= 1 && rotation <= 86400);

    const QString copy = zvtfuzz::scratchFolder() + QStringLiteral("/setup2.dat");
    ZVT_FUZZ_CHECK(s.save(copy));
    Settings again;
    again.load(copy);
    ZVT_FUZZ_CHECK(again.values() == s.values());
    return 0;
}
