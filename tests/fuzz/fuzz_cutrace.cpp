// A CU trace file as a user may hand it to the replay tool: it reads or is
// rejected with the number of the line at fault, and whatever it read writes
// back to a trace that reads the same.
#include "culink/tracereader.h"
#include "fuzzsupport.h"

using namespace zvt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = zvtfuzz::bytesOf(data, size);
    const CuTrace trace = parseCuTrace(text);
    if (!trace.ok())
        ZVT_FUZZ_CHECK(trace.errorLine >= 1 && trace.errorLine <= text.count('\n') + 1);

    QByteArray again = cuTraceHeader().toLatin1() + '\n';
    for (const CuTraceEvent &ev : trace.events) {
        ZVT_FUZZ_CHECK(ev.ms >= 0 && ev.port >= 0 && ev.port <= 8);
        const QByteArray escaped = escapeTraceBytes(ev.bytes);
        ZVT_FUZZ_CHECK(!escaped.contains('\t') && !escaped.contains('\n') && !escaped.contains('\r'));
        QByteArray back;
        ZVT_FUZZ_CHECK(unescapeTraceBytes(escaped, &back) && back == ev.bytes);
        again += QByteArray::number(ev.ms) + '\t' + QByteArray::number(ev.port) + '\t' + (ev.isRead ? "R" : "W")
            + '\t' + escaped + '\n';
    }
    const CuTrace reread = parseCuTrace(again);
    ZVT_FUZZ_CHECK(reread.ok());
    ZVT_FUZZ_CHECK(reread.events.size() == trace.events.size());
    for (int i = 0; i < trace.events.size(); ++i) {
        const CuTraceEvent &a = trace.events.at(i);
        const CuTraceEvent &b = reread.events.at(i);
        ZVT_FUZZ_CHECK(a.ms == b.ms && a.port == b.port && a.isRead == b.isRead && a.bytes == b.bytes);
    }
    return 0;
}
