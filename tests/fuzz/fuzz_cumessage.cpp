// The CU message decoder on arbitrary reads: classification, lap and status
// decoding and the start light field never fail, and a decoded lap timer
// encodes back to the very characters it came from.
#include "culink/cumessage.h"
#include "fuzzsupport.h"

using namespace zvt;

namespace {
void checkMessage(const QString &m)
{
    const cu::MessageKind kind = cu::classify(m);
    ZVT_FUZZ_CHECK((kind == cu::MessageKind::Lap) == cu::isLapShaped(m));

    if (const auto lap = cu::decodeLap(m)) {
        ZVT_FUZZ_CHECK(kind == cu::MessageKind::Lap);
        ZVT_FUZZ_CHECK(lap->car >= 1 && lap->car <= 8);
        ZVT_FUZZ_CHECK(m.at(1).unicode() == '0' + lap->car);
        // Four bytes, most significant first, each low nibble first.
        const quint32 v = static_cast<quint32>(lap->timerMs);
        for (int b = 0; b < 4; ++b) {
            const quint32 byte = (v >> (24 - 8 * b)) & 0xFF;
            ZVT_FUZZ_CHECK(m.at(2 + 2 * b).unicode() == '0' + (byte & 15));
            ZVT_FUZZ_CHECK(m.at(3 + 2 * b).unicode() == '0' + (byte >> 4));
        }
    }
    if (const auto status = cu::decodeStatus(m)) {
        ZVT_FUZZ_CHECK(m.startsWith(QLatin1String("?:")));
        if (status->fuel) {
            ZVT_FUZZ_CHECK(m.size() > 13);
            for (int f : *status->fuel)
                ZVT_FUZZ_CHECK(f >= 0 && f <= 15);
        }
        ZVT_FUZZ_CHECK(status->startLight.has_value() == (m.size() == 17));
        if (status->startLight)
            ZVT_FUZZ_CHECK(*status->startLight >= 0 && *status->startLight <= 9);
    }
    const int light = cu::startLightOf(m);
    ZVT_FUZZ_CHECK(light >= 0 && light <= 9);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw = zvtfuzz::bytesOf(data, size);
    const QString text = cu::fromBytes(raw);
    // One character per byte, NUL bytes included.
    ZVT_FUZZ_CHECK(text.size() == raw.size());
    ZVT_FUZZ_CHECK(cu::isNoAnswer(raw) == (raw.isEmpty() || raw.contains('\0')));
    checkMessage(text);
    // Each message of a read, cut at "$" as the poller's reassembly does.
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype dollar = text.indexOf(QLatin1Char('$'), from);
        const qsizetype end = dollar < 0 ? text.size() : dollar + 1;
        checkMessage(text.mid(from, end - from));
        from = end;
    }
    return 0;
}
