// The framer on arbitrary reads: whatever comes down the line, a message
// taken as a lap is lap-shaped, the text held back stays bounded, and every
// character of a message came from the line (or is the "$" that keeps a
// short lap apart).
//
// Input: reads separated by 0xFE; a read starting with 0xFD is a read kept
// during a hold (keep) instead of a cycle's read; a read starting with 0xFC
// is thrown away by a flush (discard); the first byte's low bit makes the
// device a lap counter.
#include "culink/cuframer.h"
#include "culink/cumessage.h"
#include "fuzzsupport.h"

#include <QSet>

using namespace zvt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw = zvtfuzz::bytesOf(data, size);
    cu::Framer framer(!raw.isEmpty() && (raw.at(0) & 1));
    QSet<QChar> seen{QLatin1Char('$')};
    for (const QByteArray &piece : raw.split(char(0xFE))) {
        for (char ch : piece)
            seen.insert(QLatin1Char(ch));
        if (piece.startsWith(char(0xFD))) {
            framer.keep(piece.mid(1));
        } else if (piece.startsWith(char(0xFC))) {
            framer.discard(piece.mid(1));
        } else {
            const cu::Framer::Cycle c = framer.next(piece);
            if (c.lap)
                ZVT_FUZZ_CHECK(cu::isLapShaped(c.message));
            for (QChar ch : c.message)
                ZVT_FUZZ_CHECK(seen.contains(ch));
            if (const auto lap = cu::decodeLap(c.message))
                ZVT_FUZZ_CHECK(lap->car >= 1 && lap->car <= 8);
        }
        ZVT_FUZZ_CHECK(framer.backlogSize() <= cu::Framer::maxBacklog);
    }
    // What waits drains, one message per cycle, and never grows.
    for (int i = 0; i < 2 * cu::Framer::maxBacklog && framer.backlogSize() > 0; ++i) {
        const int before = framer.backlogSize();
        framer.next(QByteArray());
        ZVT_FUZZ_CHECK(framer.backlogSize() <= before);
    }
    return 0;
}
