#pragma once
#include "online/downloader.h"
#include "online/onlinesettings.h"

#include <QString>
#include <functional>

namespace zvt {
// The program's contact with its web server: the update check, the update
// download and the banner download. Results go where the screens read them:
// the update result into tempform().tempupdate, the download result into
// tempform().temp2, the downloaded banner into configform().werbebanner.
class OnlineService {
public:
    OnlineService();

    // Reads online.ini from the data folder again.
    void reloadSettings();
    OnlineSettings &settings() { return m_settings; }
    Downloader &downloader() { return m_downloader; }

    // Random number in [0, 1) for picking a banner.
    std::function<double()> random01;

    // The program's own temporary folder (the data folder's TEMP).
    static QString tempFolder();
    static QString bannerFolder();
    static QString updateProgramPath();   // "update.exe" in the temporary folder
    static QString updateSignaturePath(); // "update.dat.sig" in the temporary folder

    // Fetches zvt.ver and zvt.out into the temporary folder; the outcome is
    // ignored (older copies stay and are read instead).
    void downloadversionfiles();
    // Leaves the update result in tempform().tempupdate. Offline (no server
    // address) it downloads nothing, reads nothing and leaves it empty.
    void checkupdate();
    // Downloads the update program and its signature; "OK" in
    // tempform().temp2 only when the signature verifies under the installed
    // key, otherwise "FEHLER" and no program file is left behind.
    void downloadupdate();
    // Checks the downloaded program once more just before it is started.
    bool updateStillVerified() const;

    // The banner lists, the random pick and its download (see bannerrules.h).
    void loadbanner();

    // The online part of start-up (update check and banner) ends within this
    // in all, however many requests it makes and however the server behaves.
    static constexpr int defaultStartupBudgetMs = 10000;
    int startupBudgetMs = defaultStartupBudgetMs;

    // Size limits of the downloads.
    static constexpr qint64 maxListBytes = 1 << 20;
    static constexpr qint64 maxVersionBytes = 4096;
    static constexpr qint64 maxBannerBytes = 16 << 20;
    static constexpr qint64 maxUpdateBytes = qint64(512) << 20;
    static constexpr qint64 maxSignatureBytes = 4096;

private:
    void addList(const QString &serverFolder, QStringList *entries);
    OnlineSettings m_settings;
    Downloader m_downloader;
};

// The one service of the program.
OnlineService &online();
}
