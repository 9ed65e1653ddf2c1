/*
 * Keeps named secrets out of the settings file. On Windows each is a generic credential in the
 * user's store, named "ZVT/" plus the secret's name; elsewhere it is a file of that name in a
 * folder under the data path. Both functions check the name first, and an empty value deletes the
 * secret. On other systems saving limits the folder and file to the owner and writes through
 * QSaveFile, so a failed write leaves the old file whole.
 */
#include "shell/secretstore.h"
#include "shell/datafolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include <windows.h>
#include <wincred.h>
#endif

namespace zvt {
namespace {
// Names are the program's own ("club broker"); anything else is refused
// so that no name reaches a path or the credential store's other entries.
bool plainName(const QString &name)
{
    // At most 64 characters, only letters, digits, spaces and hyphens: "club broker" passes,
    // "../x" fails on the dot and the slash.
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-')))
            return false;
    return true;
}

#ifdef Q_OS_WIN
std::wstring target(const QString &name)
{
    return (QStringLiteral("ZVT/") + name).toStdWString();
}
#else
QString secretsFolder()
{
    return dataPath(QStringLiteral("SECRETS"));
}
#endif
}

// error is written without a check, so it must point somewhere whenever the call can fail.
bool saveSecret(const QString &name, const QString &value, QString *error)
{
    if (!plainName(name)) {
        *error = QStringLiteral("\"%1\" is no name for a secret").arg(name);
        return false;
    }
#ifdef Q_OS_WIN
    const std::wstring t = target(name);
    if (value.isEmpty()) {
        // Deleting a credential that does not exist is not reported; the result is true either
        // way.
        CredDeleteW(t.c_str(), CRED_TYPE_GENERIC, 0);
        return true;
    }
    const QByteArray bytes = value.toUtf8();
    CREDENTIALW cred{};
    cred.Type = CRED_TYPE_GENERIC;
    cred.TargetName = const_cast<wchar_t *>(t.c_str());
    cred.CredentialBlobSize = DWORD(bytes.size());
    cred.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char *>(bytes.constData()));
    // Local-machine persistence keeps the credential for this user on this computer across logons.
    cred.Persist = CRED_PERSIST_LOCAL_MACHINE;
    if (!CredWriteW(&cred, 0)) {
        *error = QStringLiteral("the credential store refused it (error %1)").arg(GetLastError());
        return false;
    }
    return true;
#else
    const QString folder = secretsFolder();
    const QString path = QDir(folder).filePath(name);
    if (value.isEmpty()) {
        // A failed or needless removal also counts as success.
        QFile::remove(path);
        return true;
    }
    // mkpath also succeeds for an existing folder; the owner-only permissions are applied again on
    // every save.
    if (!QDir().mkpath(folder)
        || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        *error = QStringLiteral("%1 cannot be made for the user alone").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit().
    QSaveFile file(path);
    // Only the user, from the first byte on.
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(value.toUtf8()) < 0 || !file.commit()) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
#endif
}

QString loadSecret(const QString &name)
{
    if (!plainName(name))
        return QString();
#ifdef Q_OS_WIN
    PCREDENTIALW cred = nullptr;
    // CredReadW allocates the record; the blob is copied into a QString before CredFree releases
    // it.
    if (!CredReadW(target(name).c_str(), CRED_TYPE_GENERIC, 0, &cred))
        return QString();
    const QString value = QString::fromUtf8(reinterpret_cast<const char *>(cred->CredentialBlob),
                                            int(cred->CredentialBlobSize));
    CredFree(cred);
    return value;
#else
    QFile file(QDir(secretsFolder()).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // At most 4096 bytes are read; a longer secret comes back cut short.
    return QString::fromUtf8(file.read(4096));
#endif
}
}
