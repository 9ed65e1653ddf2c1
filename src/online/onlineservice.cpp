/*
 * Runs the online steps of the program against the server named in the online settings: the
 * version check, the signed update download and the choice of one advertising banner. Each step
 * returns at once when the settings are not online, and the results are left in tempform() and
 * configform() holders for the screens. All files go through the one Downloader: temporary ones
 * into the data folder's TEMP folder, banners into WERBUNG.
 */
#include "online/onlineservice.h"
#include "online/bannerrules.h"
#include "online/updatesignature.h"
#include "online/versioncheck.h"
#include "shell/datafolder.h"
#include "shell/holders.h"
#include "shell/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace zvt {

namespace {
const QString kDownloads = QStringLiteral("/ringlauf/downloads/");
const QString kBanners = QStringLiteral("/ringlauf/werbung/");
const QString kGeneralFolder = QStringLiteral("alle");

QString inFolder(const QString &folder, const QString &file)
{
    return QDir(folder).filePath(file);
}
}

OnlineService::OnlineService()
{
    // The default draws a value in [0, 1) from the global generator, the range that pickIndex
    // expects.
    random01 = [] { return QRandomGenerator::global()->generateDouble(); };
}

void OnlineService::reloadSettings()
{
    m_settings = loadOnlineSettings(onlineSettingsPath());
}

QString OnlineService::tempFolder()
{
    return dataPath(QStringLiteral("TEMP"));
}

QString OnlineService::bannerFolder()
{
    return dataPath(QStringLiteral("WERBUNG"));
}

QString OnlineService::updateProgramPath()
{
    return inFolder(tempFolder(), QStringLiteral("update.exe"));
}

QString OnlineService::updateSignaturePath()
{
    return inFolder(tempFolder(), QStringLiteral("update.dat.sig"));
}

void OnlineService::downloadversionfiles()
{
    if (!m_settings.online())
        return;
    QDir().mkpath(tempFolder());
    // Download results are not checked here; checkupdate reads whatever version files are present
    // afterwards.
    for (const char *name : {"zvt.ver", "zvt.out"}) {
        const QString file = QLatin1String(name);
        m_downloader.download(m_settings.address(kDownloads + file), inFolder(tempFolder(), file),
                              maxVersionBytes);
    }
}

void OnlineService::checkupdate()
{
    // Cleared first, so an offline run leaves an empty result.
    tempform().tempupdate.caption.clear();
    // Offline, copies left from an earlier run must not lock the program.
    if (!m_settings.online())
        return;
    downloadversionfiles();
    const auto out = readVersionFile(inFolder(tempFolder(), QStringLiteral("zvt.out")));
    const auto ver = readVersionFile(inFolder(tempFolder(), QStringLiteral("zvt.ver")));
    tempform().tempupdate.caption = updateResult(out, ver, runningVersion());
}

void OnlineService::downloadupdate()
{
    const QString program = updateProgramPath();
    const QString signature = updateSignaturePath();
    // Removed up front, so no file from an earlier attempt survives a failed one.
    QFile::remove(program);
    QFile::remove(signature);
    bool ok = false;
    if (m_settings.online() && !m_settings.publicKey.isEmpty()) {
        QDir().mkpath(tempFolder());
        // The chain short-circuits: the signature is fetched only after the program has arrived,
        // and verified only after both have, so any failing step leaves ok false. Without a public
        // key nothing is downloaded.
        ok = m_downloader.download(m_settings.address(kDownloads + QStringLiteral("update.dat")), program,
                                   maxUpdateBytes)
            && m_downloader.download(m_settings.address(kDownloads + QStringLiteral("update.dat.sig")),
                                     signature, maxSignatureBytes)
            && verifySignedFile(program, signature, m_settings.publicKey, maxUpdateBytes);
    }
    if (ok) {
        // Only the owner may read, write and run the verified program.
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    } else {
        // Nothing unverified may stay where it could be started later.
        QFile::remove(program);
        QFile::remove(signature);
    }
    tempform().temp2.caption = ok ? QStringLiteral("OK") : QStringLiteral("FEHLER");
}

bool OnlineService::updateStillVerified() const
{
    // Checks the files on disk again on each call; without a public key the answer is false.
    return !m_settings.publicKey.isEmpty()
        && verifySignedFile(updateProgramPath(), updateSignaturePath(), m_settings.publicKey, maxUpdateBytes);
}

void OnlineService::addList(const QString &serverFolder, QStringList *entries)
{
    const QString listFile = inFolder(tempFolder(), QStringLiteral("liste.inf"));
    if (!m_downloader.download(m_settings.address(kBanners + serverFolder + QStringLiteral("/liste.inf")),
                               listFile, maxListBytes))
        return;
    const TextReadResult read = readTextLines(listFile);
    // The list file is removed whether or not it could be read.
    QFile::remove(listFile);
    if (!read.ok)
        return;
    // Stored as folder TAB file TAB link for loadbanner to split again. None of the three can hold
    // a TAB, because control characters fail the folder check and parseBannerList keeps only the
    // first two fields of a line.
    for (const BannerEntry &e : parseBannerList(read.lines, serverFolder))
        entries->append(e.folder + QLatin1Char('\t') + e.file + QLatin1Char('\t') + e.link);
}

void OnlineService::loadbanner()
{
    const QString listFile = inFolder(tempFolder(), QStringLiteral("liste.inf"));
    QFile::remove(listFile);
    QStringList &list = tempform().templist;
    list.clear();
    if (!m_settings.online())
        return;
    QDir().mkpath(tempFolder());

    // The general list is added first, so its entries come before the regional ones in templist.
    addList(kGeneralFolder, &list);
    // No regional folder set: no regional list (not a request for "werbung//").
    if (isPlainServerFolder(m_settings.region))
        addList(m_settings.region, &list);
    if (list.isEmpty())
        return;

    const QStringList parts = list.at(pickIndex(list.size(), random01())).split(QLatin1Char('\t'));
    const QString folder = parts.value(0);
    const QString file = parts.value(1);
    const QString link = parts.value(2);
    // The entries were checked when the lists were read; check again right
    // where a name becomes a path.
    if (!isPlainBannerName(file))
        return;
    const QString banners = bannerFolder();
    QDir().mkpath(banners);
    const QString target = inFolder(banners, file);
    // The download result is not checked: the link file is written anyway, and the picture is
    // taken whenever a file exists at the target, including one kept from an earlier download.
    m_downloader.download(m_settings.address(kBanners + folder + QLatin1Char('/') + file), target, maxBannerBytes);
    writeTextLines(inFolder(banners, linkFileName(file)), {link});

    BannerHolder &holder = configform().werbebanner;
    if (QFileInfo(target).isFile())
        holder.picture = target;
    holder.tag = link;
}

OnlineService &online()
{
    static OnlineService service;
    return service;
}
}
