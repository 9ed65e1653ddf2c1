#pragma once
#include <QString>
#include <optional>

namespace zvt {
struct Version {
    int major = 0;
    int minor = 0;
    int revision = 0;
    QString text() const;
};
bool operator<(const Version &a, const Version &b);
bool operator==(const Version &a, const Version &b);

// The running program's version (1.3.0 for this release).
Version runningVersion();

// The first line of a version file: three decimal numbers separated by ".",
// e.g. "1.4.0" (further parts are ignored). Anything else, or a number too
// large to hold, gives no version: the file is then treated as missing.
std::optional<Version> parseVersionLine(const QString &line);
// Reads the first line of a version file; a missing or unreadable file, or a
// first line that is no version, gives no version.
std::optional<Version> readVersionFile(const QString &path);

// Support flag: the running version is not newer than the newest unsupported one.
bool unsupported(const std::optional<Version> &newestUnsupported, const Version &running);
// Newer-version flag: the server's newest version is newer than the running one.
bool newerAvailable(const std::optional<Version> &newest, const Version &running);
// The update result: empty when nothing is to be done, otherwise the support
// flag, a TAB and the newer-version flag, each "1" or "0".
QString updateResult(const std::optional<Version> &newestUnsupported,
                     const std::optional<Version> &newest, const Version &running);
}
