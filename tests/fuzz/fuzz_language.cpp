// A language file as an editor may leave it: it loads (an empty file is
// reported, not crashed on), every text number answers, and texts never hold
// a TAB or a line end.
#include "fuzzsupport.h"
#include "shell/fatalerror.h"
#include "shell/holders.h"
#include "shell/language.h"

using namespace zvt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zvtfuzz::writeScratch(QStringLiteral("english.lan"), data, size);
    bool fatal = false;
    setFatalHandler([&](const QString &, const QString &) { fatal = true; });
    configform().setupdata[11] = QStringLiteral("2");
    loadlanguage();
    setFatalHandler(nullptr);

    const QStringList &texts = configform().langlist;
    ZVT_FUZZ_CHECK(!texts.isEmpty());
    ZVT_FUZZ_CHECK(fatal == (size == 0));
    for (int n = -1; n <= texts.size() + 1; ++n) {
        const QString t = langtext(n);
        ZVT_FUZZ_CHECK(!t.contains(QLatin1Char('\t')) && !t.contains(QLatin1Char('\n')));
    }
    return 0;
}
