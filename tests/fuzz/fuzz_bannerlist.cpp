// A banner list ("liste.inf") as any server may send it: only plain picture
// names inside the banner folder come through, their link files stay there
// too, and a link reaches the browser only as an http or https address.
#include "fuzzsupport.h"
#include "online/bannerrules.h"
#include "shell/textfile.h"

#include <QFileInfo>
#include <QUrl>
#include <cstring>

using namespace zvt;

namespace {
void checkInsideFolder(const QString &folder, const QString &name)
{
    ZVT_FUZZ_CHECK(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')));
    ZVT_FUZZ_CHECK(!name.contains(QLatin1Char(':')));
    ZVT_FUZZ_CHECK(name != QLatin1String(".") && name != QLatin1String(".."));
    ZVT_FUZZ_CHECK(QFileInfo(folder + QLatin1Char('/') + name).absolutePath() == folder);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = zvtfuzz::writeScratch(QStringLiteral("liste.inf"), data, size);
    const TextReadResult read = readTextLines(path);
    ZVT_FUZZ_CHECK(read.ok);
    const QString folder = QFileInfo(zvtfuzz::scratchFolder() + QStringLiteral("/WERBUNG")).absoluteFilePath();

    const QList<BannerEntry> entries = parseBannerList(read.lines, QStringLiteral("alle"));
    ZVT_FUZZ_CHECK(entries.size() <= read.lines.size());
    for (const BannerEntry &e : entries) {
        ZVT_FUZZ_CHECK(isPlainBannerName(e.file));
        const QString ext = e.file.right(4).toUpper();
        ZVT_FUZZ_CHECK(ext == QLatin1String(".GIF") || ext == QLatin1String(".JPG"));
        checkInsideFolder(folder, e.file);
        const QString web = linkFileName(e.file);
        ZVT_FUZZ_CHECK(web.endsWith(QLatin1String(".web")));
        checkInsideFolder(folder, web);
        ZVT_FUZZ_CHECK(!e.link.contains(QLatin1Char('\t')));
        if (isWebLink(e.link)) {
            const QUrl url(e.link.trimmed(), QUrl::StrictMode);
            ZVT_FUZZ_CHECK(url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
            ZVT_FUZZ_CHECK(!url.host().isEmpty());
        }
    }
    // Each line also as a server folder name.
    for (const QString &line : read.lines)
        if (isPlainServerFolder(line))
            checkInsideFolder(folder, line);

    // The random pick stays inside the list whatever the random number.
    if (size >= sizeof(double)) {
        double r = 0;
        std::memcpy(&r, data, sizeof r);
        const int count = int(entries.size());
        const int i = pickIndex(count, r);
        ZVT_FUZZ_CHECK(i >= 0 && (count == 0 || i < count));
    }
    return 0;
}
