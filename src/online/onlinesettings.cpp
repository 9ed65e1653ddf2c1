/*
 * Reads and writes the installation's online.ini through QSettings in INI format and turns its raw
 * text into checked settings. loadOnlineSettings returns default settings (empty base, so offline)
 * when the file is missing or cannot be read. Otherwise parseBaseAddress and parsePublicKey reduce
 * any bad value to an empty URL or an empty array, so callers only need to test for emptiness.
 * address then joins the checked base with a request path.
 */
#include "online/onlinesettings.h"
#include "shell/datafolder.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace zvt {

namespace {
const QString kBase = QStringLiteral("server/base");
const QString kRegion = QStringLiteral("server/region");
const QString kKey = QStringLiteral("update/publickey");
}

QUrl OnlineSettings::address(const QString &path) const
{
    if (base.isEmpty())
        return QUrl();
    // The path is taken literally: "?", "#" or "%" in a file name are
    // encoded and never start a query or a fragment.
    QUrl url = base;
    // Both parts are joined in decoded form. For example, base path "/x" plus "/downloads/zvt.ver"
    // gives "/x/downloads/zvt.ver". The path needs its own leading slash, because parseBaseAddress
    // strips the base's trailing slashes.
    url.setPath(base.path(QUrl::FullyDecoded) + path, QUrl::DecodedMode);
    return url;
}

QString onlineSettingsPath()
{
    return dataPath(QStringLiteral("online.ini"));
}

QUrl parseBaseAddress(const QString &text)
{
    QString t = text.trimmed();
    while (t.endsWith(QLatin1Char('/')))
        t.chop(1);
    if (t.isEmpty())
        return QUrl();
    // StrictMode leaves the URL invalid for malformed input, which the isValid test below then
    // rejects.
    const QUrl url(t, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return QUrl();
    return url;
}

QByteArray parsePublicKey(const QString &text)
{
    const QString t = text.trimmed();
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (hex.match(t).hasMatch())
        return QByteArray::fromHex(t.toLatin1());
    // 43 base64 characters carry 258 bits, just enough for 32 bytes, with one optional "=" pad. A
    // hex key is tested first; 64 hex digits never match this 43-character pattern.
    static const QRegularExpression b64(QStringLiteral("^[A-Za-z0-9+/]{43}=?$"));
    if (b64.match(t).hasMatch()) {
        const auto decoded = QByteArray::fromBase64Encoding(t.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // A decoding error or any length other than 32 bytes falls through to the empty array.
        if (decoded && decoded.decoded.size() == 32)
            return decoded.decoded;
    }
    return QByteArray();
}

OnlineSettings loadOnlineSettings(const QString &path)
{
    OnlineSettings s;
    if (!QFileInfo(path).isFile())
        return s;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return s;
    s.base = parseBaseAddress(ini.value(kBase).toString());
    s.region = ini.value(kRegion).toString().trimmed();
    s.publicKey = parsePublicKey(ini.value(kKey).toString());
    return s;
}

bool saveOnlineSettings(const QString &path, const QString &base, const QString &region,
                        const QString &publicKeyText)
{
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(kBase, base);
    ini.setValue(kRegion, region);
    ini.setValue(kKey, publicKeyText);
    // sync forces the write now, so the status checked next reports a failed write.
    ini.sync();
    return ini.status() == QSettings::NoError;
}
}
