#pragma once
#include <QByteArray>
#include <QString>

namespace zvt {
// Ed25519 detached signatures of the downloaded update program.

// The signature file as published next to the program: the 64 raw bytes, or
// the same as hex (128 digits) or base64 text. Empty for anything else.
QByteArray parseSignature(const QByteArray &fileContent);

// True only when signature (64 bytes) is a valid signature of data under
// publicKey (32 bytes).
bool verifySignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey);

// Reads both files and verifies; any missing or unreadable file, a malformed
// signature or key, or a file larger than maxBytes fails.
bool verifySignedFile(const QString &path, const QString &signaturePath, const QByteArray &publicKey,
                      qint64 maxBytes);
}
