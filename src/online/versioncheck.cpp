/*
 * Parses and compares three-part program versions and turns the server's two version files into
 * the update result. readVersionFile passes a file's first line to parseVersionLine. unsupported
 * and newerAvailable compare the parsed versions with runningVersion, and updateResult packs both
 * flags into one string.
 */
#include "online/versioncheck.h"

#include <QFile>
#include <QStringList>
#include <tuple>

#ifndef ZVT_VERSION_MAJOR
#error "ZVT_VERSION_MAJOR, ZVT_VERSION_MINOR and ZVT_VERSION_PATCH come from the build"
#endif

namespace zvt {

QString Version::text() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

bool operator<(const Version &a, const Version &b)
{
    // Compares part by part: 1.10.0 is newer than 1.9.5 because 10 > 9 decides before the revision
    // is looked at.
    return std::tie(a.major, a.minor, a.revision) < std::tie(b.major, b.minor, b.revision);
}

bool operator==(const Version &a, const Version &b)
{
    return std::tie(a.major, a.minor, a.revision) == std::tie(b.major, b.minor, b.revision);
}

Version runningVersion()
{
    return {ZVT_VERSION_MAJOR, ZVT_VERSION_MINOR, ZVT_VERSION_PATCH};
}

namespace {
bool parseNumber(const QString &part, int *out)
{
    const QString t = part.trimmed();
    // At most nine digits: 999999999 still fits an int, so toInt cannot overflow.
    if (t.isEmpty() || t.size() > 9)
        return false;
    // Only ASCII digits pass, which also rules out a leading sign that toInt would accept.
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    *out = t.toInt();
    return true;
}
}

std::optional<Version> parseVersionLine(const QString &line)
{
    const QStringList parts = line.split(QLatin1Char('.'));
    if (parts.size() < 3)
        return std::nullopt;
    Version v;
    if (!parseNumber(parts.at(0), &v.major) || !parseNumber(parts.at(1), &v.minor)
        || !parseNumber(parts.at(2), &v.revision))
        return std::nullopt;
    return v;
}

std::optional<Version> readVersionFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only the first line counts; a long line is no version anyway.
    QByteArray first = f.readLine(256);
    if (first.startsWith("\xEF\xBB\xBF")) // a byte order mark from an editor
        first.remove(0, 3);
    while (first.endsWith('\n') || first.endsWith('\r'))
        first.chop(1);
    return parseVersionLine(QString::fromLatin1(first));
}

bool unsupported(const std::optional<Version> &newestUnsupported, const Version &running)
{
    // True when running <= newest unsupported: with 1.3.0 listed, 1.3.0 itself is unsupported and
    // 1.3.1 is not.
    return newestUnsupported && !(*newestUnsupported < running);
}

bool newerAvailable(const std::optional<Version> &newest, const Version &running)
{
    return newest && running < *newest;
}

QString updateResult(const std::optional<Version> &newestUnsupported,
                     const std::optional<Version> &newest, const Version &running)
{
    const bool out = unsupported(newestUnsupported, running);
    const bool newer = newerAvailable(newest, running);
    if (!out && !newer)
        return QString();
    // For example, an unsupported version with no newer one gives "1", TAB, "0".
    return QLatin1String(out ? "1" : "0") + QLatin1Char('\t') + QLatin1String(newer ? "1" : "0");
}
}
