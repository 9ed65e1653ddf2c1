#pragma once
// Shared by the fuzz targets: a private scratch folder for the readers that
// take a file, and a check that stops the run when an invariant breaks.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// An invariant of the code under test broke: abort, so libFuzzer keeps the
// input and the corpus replay fails.
#define ZVT_FUZZ_CHECK(cond)                                                                   \
    do {                                                                                       \
        if (!(cond)) {                                                                         \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

namespace zvtfuzz {

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// APPDATA for this process: a folder of its own (in memory where the system
// has /dev/shm), with the ZVT data folder inside. Made once, removed at exit.
inline QString scratchFolder()
{
    static QTemporaryDir *dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        auto *d = new QTemporaryDir(base + QStringLiteral("/zvtfuzz-XXXXXX"));
        qputenv("APPDATA", d->path().toLocal8Bit());
        QDir(d->path()).mkpath(QStringLiteral("ZVT"));
        std::atexit([] { delete dir; });
        return d;
    }();
    return dir->path() + QStringLiteral("/ZVT");
}

// Writes the input as a file of the data folder and returns its path.
inline QString writeScratch(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort(); // the scratch folder itself is broken: not the input's fault
    f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    return path;
}
}
