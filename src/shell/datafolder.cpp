/*
 * Finds the per-user data folder and the folder of data shipped beside the program, and fills the
 * first from the second. Every path here is built from appDataRoot, so dataFolder, dataPath, the
 * write probe and installShippedData all follow APPDATA when it is set. installShippedData walks
 * the shipped tree and decides file by file whether to copy, making any folder it needs itself.
 */
#include "shell/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace zvt {

QString appDataRoot()
{
    const QString env = qEnvironmentVariable("APPDATA");
    if (!env.isEmpty())
        return QDir::cleanPath(QDir::fromNativeSeparators(env));
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString dataFolder()
{
    return appDataRoot() + QLatin1String("/ZVT");
}

QString dataPath(const QString &relative)
{
    return QDir::toNativeSeparators(dataFolder() + QLatin1Char('/') + relative);
}

void createDataFolders()
{
    QDir().mkpath(appDataRoot());
    const QString base = dataFolder();
    // The empty entry makes the ZVT folder itself; mkpath succeeds on an existing folder, so
    // repeated starts change nothing.
    for (const char *sub : {"", "/TEMP", "/WERBUNG"})
        QDir().mkpath(base + QLatin1String(sub));
}

bool dataFolderWritable()
{
    // A folder not made yet is made, as at every start.
    if (!QDir().mkpath(dataFolder()))
        return false;
    // The XXXXXX part becomes a unique name, so no user file is touched, and QTemporaryFile
    // deletes the probe when it goes out of scope.
    QTemporaryFile probe(dataFolder() + QLatin1String("/.write-test-XXXXXX"));
    return probe.open() && probe.write("x", 1) == 1 && probe.flush();
}

QString shippedDataFolder()
{
    const QString env = qEnvironmentVariable("ZVT_SHIPPED_DATA");
    if (!env.isEmpty())
        return env;
    const QString local = QCoreApplication::applicationDirPath() + QLatin1String("/data");
    return QFileInfo(local).isDir() ? local : QString();
}

namespace {
bool sameContent(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    // Different sizes settle it without reading either file.
    if (fa.size() != fb.size())
        return false;
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    return fa.readAll() == fb.readAll();
}

bool programOwned(const QString &relative)
{
    return relative.endsWith(QLatin1String(".lan"), Qt::CaseInsensitive)
        || relative.startsWith(QLatin1String("SOUNDS/"));
}
}

void installShippedData()
{
    const QString from = shippedDataFolder();
    if (from.isEmpty())
        return;
    const QString to = dataFolder();
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        // Relative paths use '/', so the "demo/" and "SOUNDS/" prefixes match on every system.
        const QString rel = QDir(from).relativeFilePath(src);
        if (rel.startsWith(QLatin1String("demo/")))
            continue; // the try-it mode's seed data, not for every user
        const QString dst = to + QLatin1Char('/') + rel;
        // Example: an existing picture stays even when it differs from the shipped one; an
        // existing .lan file is replaced only when its bytes differ.
        if (QFileInfo::exists(dst) && (!programOwned(rel) || sameContent(src, dst)))
            continue;
        QDir().mkpath(QFileInfo(dst).absolutePath());
        // QFile::copy does not overwrite an existing file, so the old one goes first.
        QFile::remove(dst);
        QFile::copy(src, dst);
    }
}
}
