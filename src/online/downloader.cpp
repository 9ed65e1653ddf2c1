/*
 * Performs one blocking HTTP or HTTPS GET into a file. download runs a local event loop until the
 * reply finishes or a size, write, redirect or time limit stops it, then aborts whatever is left
 * and commits the QSaveFile only on a complete 2xx answer. The network manager is created lazily
 * and shared by all downloads of the object. The deadline set with setDeadline caps each
 * download's own timeout.
 */
#include "online/downloader.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

namespace zvt {

Downloader::Downloader(QObject *parent) : QObject(parent) {}

Downloader::~Downloader() = default;

QNetworkAccessManager *Downloader::manager()
{
    // Made on first use: with no server address set, no network object exists.
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    return m_manager;
}

bool Downloader::download(const QUrl &url, const QString &path, qint64 maxBytes)
{
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;

    qint64 timeoutMs = m_timeoutMs;
    if (!m_deadline.isForever()) {
        // Too little time left for an answer: no request at all.
        const qint64 left = m_deadline.remainingTime();
        if (left < minRequestMs)
            return false;
        // For example, a 10000 ms timeout with 250 ms left before the deadline waits 250 ms, and
        // with 50 ms left no request is made.
        timeoutMs = qMin(timeoutMs, left);
    }

    // Opened before the request, so a target that cannot be written fails without any network
    // traffic or onBusy call.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    m_requested.append(url.toString());
    if (onBusy)
        onBusy(true);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    // With this policy a redirect is followed only when the handler below emits redirectAllowed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = manager()->get(request);

    bool writeFailed = false;
    bool tooLarge = false;
    bool timedOut = false;
    bool badRedirect = false;
    qint64 received = 0;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);

    // Stops are only flagged here; the reply is aborted once the loop is left.
    connect(reply, &QIODevice::readyRead, &loop, [&] {
        if (tooLarge || writeFailed)
            return;
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        // Exactly maxBytes bytes is still accepted; one byte more fails the download.
        if (received > maxBytes)
            tooLarge = true;
        else if (file.write(chunk) != chunk.size())
            writeFailed = true;
        if (tooLarge || writeFailed)
            loop.quit();
    });
    // Redirects stay on the web: https anywhere, http only from http.
    connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl &to) {
        const QString s = to.scheme();
        if (s == QLatin1String("https") || (s == QLatin1String("http") && scheme == QLatin1String("http"))) {
            emit reply->redirectAllowed();
            return;
        }
        badRedirect = true;
        loop.quit();
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    deadline.start(int(timeoutMs));
    // The download blocks the user; timers and redraws go on meanwhile.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    // The handlers capture locals by reference, so they are cut off before abort, which emits
    // finished.
    reply->disconnect(&loop);
    if (!reply->isFinished()) {
        // A reply that is still running with no other stop flagged means the loop ended on the
        // timer.
        timedOut = timedOut || (!tooLarge && !writeFailed && !badRedirect);
        reply->abort();
    }

    // Whatever is left once the reply finished.
    if (!tooLarge && !writeFailed && reply->error() == QNetworkReply::NoError) {
        const QByteArray rest = reply->readAll();
        received += rest.size();
        if (received > maxBytes)
            tooLarge = true;
        else if (file.write(rest) != rest.size())
            writeFailed = true;
    }

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A transport error or a status outside 200 to 299 fails the download even when all bytes were
    // written.
    const bool ok = !timedOut && !badRedirect && !tooLarge && !writeFailed && reply->error() == QNetworkReply::NoError
        && status >= 200 && status < 300;
    reply->deleteLater();

    bool written = false;
    if (ok)
        written = file.commit();
    else
        file.cancelWriting();

    if (onBusy)
        onBusy(false);
    return written;
}
}
