#pragma once
#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

namespace zvt {
// Downloads one web address into one file and returns when it is done, like
// the blocking download service the screens expect. Always from the network,
// never from a cache; every download ends after timeoutMs at the latest, so a
// silent server cannot stall the program. The target file is replaced only by
// a complete download: on any failure an older copy stays as it was.
class Downloader : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 10000;
    // No request is started with less than this left before the deadline.
    static constexpr int minRequestMs = 100;

    explicit Downloader(QObject *parent = nullptr);
    ~Downloader() override;

    // True when the server answered 2xx and the file was written whole.
    // Fails without a request for anything but http and https addresses.
    bool download(const QUrl &url, const QString &path, qint64 maxBytes);

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    // A limit shared by the downloads that follow (the online part of
    // start-up): each ends by it at the latest, none is requested after it.
    // QDeadlineTimer::Forever lifts it.
    void setDeadline(QDeadlineTimer deadline) { m_deadline = deadline; }
    QDeadlineTimer deadline() const { return m_deadline; }

    // Called with true before and false after every request (the wait cursor).
    std::function<void(bool)> onBusy;

    // Every address requested so far (diagnostics and tests).
    const QStringList &requested() const { return m_requested; }
    void clearRequested() { m_requested.clear(); }

private:
    QNetworkAccessManager *manager();
    QNetworkAccessManager *m_manager = nullptr;
    int m_timeoutMs = defaultTimeoutMs;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
    QStringList m_requested;
};
}
