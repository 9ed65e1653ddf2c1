/*
 * Checks the names, folders and links in a server's banner list before any of them becomes a local
 * path, a request address or a browser address, and picks one entry at random. The file-name rules
 * combine a character filter, an extension test and a test for Windows device names.
 * parseBannerList applies these rules to each list line.
 */
#include "online/bannerrules.h"

#include <QDir>

namespace zvt {

namespace {
bool hasBannerExtension(const QString &name)
{
    // Compares the last four characters without case, so "logo.Jpg" gives ".JPG".
    const QString ext = name.right(4).toUpper();
    return ext == QLatin1String(".GIF") || ext == QLatin1String(".JPG");
}

// Device names that Windows opens instead of a file, whatever the extension.
bool isReservedWindowsName(const QString &name)
{
    // Only the part before the first dot counts, trimmed and upper-cased, so "con.gif" and "
    // Nul.x.jpg" both give a reserved stem.
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList fixed = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                      QStringLiteral("AUX"), QStringLiteral("NUL"),
                                      QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (fixed.contains(stem))
        return true;
    if (stem.size() != 4 || !(stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))))
        return false;
    // Windows also takes the superscript digits one to three as port numbers.
    const QChar n = stem.at(3);
    // "COM1.gif" is reserved, but "COMX.gif" and "COM10.gif" are not; the last fails because its
    // stem has five characters.
    return n.isDigit() || n == QChar(0x00B9) || n == QChar(0x00B2) || n == QChar(0x00B3);
}

bool hasOnlySafeCharacters(const QString &name)
{
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == QLatin1Char(0x7f))
            return false;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return false;
        // Characters Windows does not allow in file names.
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"')
            || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('|'))
            return false;
    }
    return true;
}
}

bool isPlainBannerName(const QString &name)
{
    // Five characters is the least that leaves one character before a four-character extension, as
    // in "a.gif".
    if (name.size() < 5 || name.size() > 200)
        return false;
    if (!hasOnlySafeCharacters(name) || !hasBannerExtension(name))
        return false;
    // Windows drops trailing dots and blanks and reads leading blanks oddly.
    if (name.startsWith(QLatin1Char(' ')) || name.startsWith(QLatin1Char('.')))
        return false;
    return !isReservedWindowsName(name);
}

bool isPlainServerFolder(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.size() > 100 || !hasOnlySafeCharacters(name))
        return false;
    // In an address '%' starts an escape and '#' starts a fragment, and either would change which
    // path is requested.
    return !name.contains(QLatin1Char('%')) && !name.contains(QLatin1Char('#'));
}

bool isWebLink(const QString &link)
{
    const QString t = link.trimmed();
    if (t.isEmpty())
        return false;
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QList<BannerEntry> parseBannerList(const QStringList &lines, const QString &folder)
{
    QList<BannerEntry> out;
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() < 2)
            continue;
        const QString file = parts.at(0);
        if (!isPlainBannerName(file))
            continue;
        // Fields after a second TAB are dropped, so neither the file name nor the link holds a
        // TAB.
        out.append({folder, file, parts.at(1)});
    }
    return out;
}

QString linkFileName(const QString &bannerFile)
{
    return bannerFile.left(bannerFile.size() - 4) + QLatin1String(".web");
}

int pickIndex(int count, double r)
{
    if (count <= 0)
        return 0;
    // With 3 entries, r = 0.5 gives 1.5 and index 1, r = 1.0 gives 3 and is clamped to 2, and a
    // negative r gives 0.
    const double x = count * r;
    if (!(x >= 0.0)) // also NaN
        return 0;
    if (x >= count)
        return count - 1;
    return static_cast<int>(x);
}

QStringList localBannerFiles(const QString &folder)
{
    QStringList out;
    const QDir dir(folder);
    const QStringList files = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &f : files)
        if (hasBannerExtension(f))
            out.append(f);
    return out;
}
}
