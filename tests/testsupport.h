#pragma once
// Small fixtures shared by the tests.
#include "shell/clock.h"
#include "shell/holders.h"
#include "shell/sound.h"

#include <QDir>
#include <QFile>
#include <QPair>
#include <QTemporaryDir>
#include <QVector>

namespace zvttest {

// A fresh, empty APPDATA folder for one test; holders reset to their start.
class TempAppData {
public:
    TempAppData()
    {
        qputenv("APPDATA", m_dir.path().toUtf8());
        zvt::resetHolders();
    }
    QString root() const { return m_dir.path(); }
    QString zvt(const QString &rel = QString()) const
    {
        return m_dir.path() + QStringLiteral("/ZVT") + (rel.isEmpty() ? QString() : QStringLiteral("/") + rel);
    }
    // The shipped language file in the data folder, ready for loadlanguage().
    bool installShippedLanguage(const QString &file = QStringLiteral("english.lan")) const
    {
        QDir().mkpath(zvt());
        return QFile::copy(qEnvironmentVariable("ZVT_SHIPPED_DATA") + QLatin1Char('/') + file, zvt(file));
    }
private:
    QTemporaryDir m_dir;
};

// Sounds asked for, in order: (full path, channel name).
class RecordingSound : public zvt::SoundOutput {
public:
    RecordingSound() { zvt::setSoundOutput(this); }
    ~RecordingSound() override { zvt::setSoundOutput(nullptr); }
    void play(const QString &path, const QString &channel) override { calls.append({path, channel}); }
    QVector<QPair<QString, QString>> calls;
};

// Installs a manual clock for the test's lifetime: waits return at once.
class ScopedManualClock : public zvt::ManualClock {
public:
    ScopedManualClock() { zvt::setClock(this); }
    ~ScopedManualClock() override { zvt::setClock(nullptr); }
};

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}
}
