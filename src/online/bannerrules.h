#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace zvt {
// One banner offered by the server: the server folder it lives in ("alle" or
// the regional folder), its file name and its link.
struct BannerEntry {
    QString folder;
    QString file;
    QString link;
};

// A name that can only mean a file directly inside the banner folder: no path
// separator, no drive or stream prefix, not "." or "..", no control
// characters, no name reserved by Windows, something before the extension,
// and ending in ".GIF" or ".JPG" in any case.
bool isPlainBannerName(const QString &name);
// A folder name on the server: one path segment, nothing that changes the path.
bool isPlainServerFolder(const QString &name);
// Only http and https addresses with a host are handed to the web browser.
bool isWebLink(const QString &link);

// The lines of a downloaded banner list: file name TAB link. Lines without a
// TAB and lines whose file name is not plain are skipped.
QList<BannerEntry> parseBannerList(const QStringList &lines, const QString &folder);

// The link file of a banner: its name without the last four characters plus ".web".
QString linkFileName(const QString &bannerFile);

// index = int(count x r), r in [0, 1); kept inside the list whatever r is.
int pickIndex(int count, double r);

// The picture files of the banner folder taken for the local rotation, sorted
// by name: plain files whose last four characters are ".GIF" or ".JPG" in any case.
QStringList localBannerFiles(const QString &folder);
}
