#pragma once
#include "live/liveserver.h"

#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <functional>
#include <optional>

namespace zvt {
struct ResumePoint;

// Each car of a resumed race where it was at the cut, as the resume tells
// it (laps, last and best lap, total, fuel, out, the director's marks).
QVector<LiveState::Line> liveLinesAtCut(const RaceStart &start, const ResumePoint &point);

// Live timing for the program: the server on a thread of its own, fed from
// the race event stream. The race's thread only copies each event into a
// message for that thread: it never waits for a client, the network or the
// archive.
class LiveTiming : public QObject {
    Q_OBJECT
public:
    LiveTiming(RaceEvents &events, QString archivePath, const LiveServer::Options &options = {},
               QObject *parent = nullptr);
    ~LiveTiming() override;

    // The mode's text for the page ("SINGLE RACE"), in the program's language.
    std::function<QString(const RaceStart &)> modeText;

    struct Started {
        quint16 port = 0; // 0: not listening
        QString error;
    };
    // Listens (again) on the address and port; waits until it does or cannot.
    Started start(const QHostAddress &address, quint16 port, const QString &waitingText);
    void stop();
    // The page's words in the program's language, for every page from now
    // on (open ones get them with their next snapshot); kept for a restart.
    void setWords(const LiveWords &words);
    // A part of the page beside the race ("event", "teams"; empty: none),
    // kept for a restart.
    void setPart(const QString &key, const QJsonObject &part);
    bool running() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QHostAddress address() const { return m_address; }
    // The page's addresses for another device on this network: one for each
    // IPv4 address of an interface that is up (not the loopback); the
    // loopback's when there is no other.
    QStringList pageAddresses() const;

    // Runs fn with the server on its thread and waits for it (tests, figures).
    void inspect(const std::function<void(LiveServer &)> &fn);

private:
    void keepDrivers(const RaceStart &start);
    QMap<int, QString> m_drivers; // the race's, by row: the decisions are worded with them
    void post(std::function<void(LiveServer &)> fn);

    QString m_archivePath;
    LiveServer::Options m_options;
    QThread m_thread;
    LiveServer *m_server = nullptr;
    QHostAddress m_address;
    quint16 m_port = 0;
    std::optional<LiveWords> m_words;
    QJsonObject m_parts;
};
}
