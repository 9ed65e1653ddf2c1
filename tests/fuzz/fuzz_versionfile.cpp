// A version file ("zvt.ver", "zvt.out") as any server may send it: it reads
// as a version or as none, a version read writes back to the same version,
// and the update result follows from the comparison.
#include "fuzzsupport.h"
#include "online/versioncheck.h"

using namespace zvt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = zvtfuzz::writeScratch(QStringLiteral("zvt.ver"), data, size);
    const std::optional<Version> v = readVersionFile(path);
    if (v) {
        ZVT_FUZZ_CHECK(v->major >= 0 && v->minor >= 0 && v->revision >= 0);
        const std::optional<Version> back = parseVersionLine(v->text());
        ZVT_FUZZ_CHECK(back && *back == *v);
    }
    const Version running = runningVersion();
    const QString result = updateResult(v, v, running);
    const bool newer = v && running < *v;
    const bool outdated = v && !(*v < running);
    ZVT_FUZZ_CHECK(result.isEmpty() == (!newer && !outdated));
    if (!result.isEmpty())
        ZVT_FUZZ_CHECK(result == QLatin1String(outdated ? "1" : "0") + QLatin1Char('\t') + QLatin1String(newer ? "1" : "0"));
    return 0;
}
