/*
 * Verifies Ed25519 detached signatures of a downloaded file with libsodium. verifySignedFile reads
 * the signature file and the data file, parseSignature turns the signature text into 64 raw bytes,
 * and verifySignature checks them against the 32-byte public key. Any step that cannot produce its
 * input ends in false.
 */
#include "online/updatesignature.h"

#include <QFile>
#include <QRegularExpression>
#include <sodium.h>

namespace zvt {

namespace {
bool sodiumReady()
{
    // The static local runs sodium_init once per process; it returns 0 on first success and 1 when
    // already initialized, so both count as ready.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
}

QByteArray parseSignature(const QByteArray &fileContent)
{
    // Raw bytes are tried before any text form, so a file of exactly 64 bytes is taken as it is.
    if (fileContent.size() == crypto_sign_BYTES)
        return fileContent;
    const QByteArray t = fileContent.trimmed();
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{128}$"));
    if (hex.match(QString::fromLatin1(t)).hasMatch())
        return QByteArray::fromHex(t);
    const auto decoded = QByteArray::fromBase64Encoding(t, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == crypto_sign_BYTES)
        return decoded.decoded;
    // The empty result then fails the size check in verifySignature.
    return QByteArray();
}

bool verifySignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey)
{
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    if (!sodiumReady())
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(data.constData()),
                                       static_cast<unsigned long long>(data.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

bool verifySignedFile(const QString &path, const QString &signaturePath, const QByteArray &publicKey,
                      qint64 maxBytes)
{
    QFile sigFile(signaturePath);
    // An oversized signature file is refused before anything is read into memory.
    if (!sigFile.open(QIODevice::ReadOnly) || sigFile.size() > 4096)
        return false;
    const QByteArray signature = parseSignature(sigFile.readAll());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return false;
    const QByteArray data = file.readAll();
    // readAll reports no error of its own, so a failed read is caught here rather than verifying
    // partial data.
    if (file.error() != QFileDevice::NoError)
        return false;
    return verifySignature(data, signature, publicKey);
}
}
