#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace zvt {
// The installation's online settings, kept apart from the user's settings in
// "online.ini" in the data folder:
//
//   [server]
//   base=https://www.example.org      (no value: the program never goes online)
//   region=nord                       (regional banner folder on the server)
//   [update]
//   publickey=<Ed25519 public key, 64 hex digits or base64>
//
// A base address that is not an http or https address counts as none; a key
// that does not decode to 32 bytes counts as none (updates are then refused).
struct OnlineSettings {
    QUrl base;              // empty: offline
    QString region;
    QByteArray publicKey;   // 32 bytes, or empty

    bool online() const { return !base.isEmpty(); }
    // base + path, e.g. address("/ringlauf/downloads/zvt.ver").
    QUrl address(const QString &path) const;
};

QString onlineSettingsPath();
OnlineSettings loadOnlineSettings(const QString &path);
// Writes the file (for set-up tools and tests); false when it cannot be written.
bool saveOnlineSettings(const QString &path, const QString &base, const QString &region,
                        const QString &publicKeyText);

// A base address that is http or https with a host, without trailing slashes;
// an empty URL for anything else.
QUrl parseBaseAddress(const QString &text);
// 64 hex digits or base64 of 32 bytes; an empty array for anything else.
QByteArray parsePublicKey(const QString &text);
}
