#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

namespace zvt {

// How the voice sounds: the program's language (1 German, 2 English,
// 3 Spanish), a voice of that language by name (empty: the system's own),
// the rate -10..10 (0 normal) and the volume 0..100.
struct VoiceSettings {
    int language = 2;
    QString voice;
    int rate = 0;
    int volume = 100;
    bool operator==(const VoiceSettings &o) const
    {
        return language == o.language && voice == o.voice && rate == o.rate && volume == o.volume;
    }
    bool operator!=(const VoiceSettings &o) const { return !(*this == o); }
};

// What speaks the announcements. Every call returns at once; the engine
// tells what came of it by its signals. Tests put a fake one in its place.
class SpeechEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Speaks one text; the engine is asked only while it is ready.
    virtual void say(const QString &text) = 0;
    // Stops what it says (nothing follows: no ready for the cut text).
    virtual void stop() = 0;
    virtual void configure(const VoiceSettings &voice) = 0;

signals:
    // Usable and quiet: after starting, after each text and after stop().
    void ready();
    // It began to speak a text.
    void speaking();
    // It cannot speak (no engine on this system, or one that failed): told
    // once; the engine says nothing more.
    void failed(const QString &why);
    // The voices of the configured language, by name.
    void voicesFound(const QStringList &voices);
};

// No engine at all: fails with the reason as soon as it is configured.
class NoSpeechEngine : public SpeechEngine {
    Q_OBJECT
public:
    explicit NoSpeechEngine(QString why, QObject *parent = nullptr);
    void say(const QString &) override {}
    void stop() override {}
    void configure(const VoiceSettings &) override;

private:
    QString m_why;
    bool m_told = false;
};
}
