/*
 * Runs one libmosquitto client per connection attempt on a thread of its own. run() makes a client
 * with the login, will and TLS, then numbers the attempt under the mutex and connects without
 * waiting. It drives the network loop in 100 ms steps until stopped, refused, silent or failed,
 * then destroys the client, reports why and waits before the next try. publish() may be called
 * from other threads and checks, under the same mutex, that the caller's connection is still the
 * live one. The library's callbacks run inside mosquitto_loop on the link's thread and hand events
 * on with the connection number.
 */
#include "clubnet/mqttlink.h"

#include <mosquitto.h>

#include <QElapsedTimer>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace zvt {
namespace {
void initLibraryOnce()
{
    static std::once_flag once;
    // mosquitto_lib_init is called once per process, however many links are made.
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QByteArray utf8(const QString &s)
{
    return s.toUtf8();
}

// A broker that takes the connection and never answers is given up after
// this (and tried again): the thread never sits in a connect it cannot
// leave, so the program closes at once whatever the broker does.
constexpr qint64 kConnectAnswerMs = 5000;
}

MqttLink::MqttLink(ClubLinkSettings settings, QByteArray willTopic, QByteArray willPayload, Handlers handlers)
    : m_settings(std::move(settings)), m_willTopic(std::move(willTopic)), m_willPayload(std::move(willPayload)),
      m_handlers(std::move(handlers))
{
    initLibraryOnce();
}

MqttLink::~MqttLink()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex and notified, so a waitOrStop in run() returns at once. The network
        // loop sees the flag within one 100 ms step, and join() waits for the goodbye.
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void MqttLink::start()
{
    // A second start() while the thread exists does nothing.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

int MqttLink::publish(int connection, const QByteArray &topic, const QByteArray &payload, bool retain)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // -1 when there is no client, it is not yet acknowledged, it is stopping, or the caller names
    // an older connection. So no message goes out on a connection whose ids the caller does not
    // track.
    if (!m_mosq || !m_up || connection != m_connection || m_stop)
        return -1;
    int mid = 0;
    // Always QoS 1; the mid filled in here is what onPublish later reports.
    const int rc = mosquitto_publish(m_mosq, &mid, topic.constData(), int(payload.size()), payload.constData(), 1,
                                     retain);
    return rc == MOSQ_ERR_SUCCESS ? mid : -1;
}

QString MqttLink::refusedText(int connack)
{
    // CONNACK return codes 1 to 5 as MQTT 3.1.1 defines them; any other is shown as its number.
    switch (connack) {
    case 1: return QStringLiteral("the broker refused the connection: it does not speak this MQTT version");
    case 2: return QStringLiteral("the broker refused the client id");
    case 3: return QStringLiteral("the broker refused the connection: it is not available now");
    case 4: return QStringLiteral("the broker refused the login: wrong user name or password");
    case 5: return QStringLiteral("the broker refused the login: not authorised");
    }
    return QStringLiteral("the broker refused the connection (code %1)").arg(connack);
}

QString MqttLink::whyText(int rc, int errnoValue, const ClubLinkSettings &s)
{
    // errno is only looked at when the library reports a system error. For example, ECONNREFUSED
    // means nothing listens on that port.
    switch (rc) {
    case MOSQ_ERR_ERRNO:
        switch (errnoValue) {
        case ECONNREFUSED: return QStringLiteral("no broker at %1 (the connection was refused)").arg(s.where());
        case ETIMEDOUT: return QStringLiteral("no answer from the broker at %1").arg(s.where());
        case EHOSTUNREACH:
        case ENETUNREACH: return QStringLiteral("the broker at %1 cannot be reached (no route)").arg(s.where());
        case ECONNRESET:
        case EPIPE: return QStringLiteral("the broker at %1 closed the connection").arg(s.where());
        }
        return QStringLiteral("the connection to %1 failed: %2").arg(s.where(), QString::fromLocal8Bit(std::strerror(errnoValue)));
    case MOSQ_ERR_EAI: return QStringLiteral("the broker's host name %1 is not known").arg(s.host);
    case MOSQ_ERR_TLS:
        return QStringLiteral("the TLS connection to %1 failed (its certificate is not trusted, or it speaks no TLS)")
            .arg(s.where());
    case MOSQ_ERR_KEEPALIVE: return QStringLiteral("no answer from the broker at %1 (the connection went quiet)").arg(s.where());
    case MOSQ_ERR_CONN_LOST: return QStringLiteral("the connection to the broker at %1 was lost").arg(s.where());
    case MOSQ_ERR_NO_CONN: return QStringLiteral("the broker at %1 closed the connection").arg(s.where());
    }
    return QStringLiteral("the link to %1: %2").arg(s.where(), QString::fromUtf8(mosquitto_strerror(rc)));
}

void MqttLink::onConnect(mosquitto *, void *self, int rc)
{
    auto *link = static_cast<MqttLink *>(self);
    // A refusal is left for run(), which leaves its loop on seeing it and reports refusedText; the
    // up handler is not called.
    if (rc != 0) {
        link->m_refused = rc;
        return;
    }
    link->m_up = true;
    if (link->m_handlers.up)
        link->m_handlers.up(link->m_connection);
}

void MqttLink::onPublish(mosquitto *, void *self, int mid)
{
    auto *link = static_cast<MqttLink *>(self);
    // The goodbye message's confirmation only sets the flag sayGoodbye waits on and is not passed
    // to the handler.
    if (mid == link->m_lastMid) {
        link->m_lastConfirmed = true;
        return;
    }
    if (link->m_handlers.confirmed)
        link->m_handlers.confirmed(link->m_connection, mid);
}

mosquitto *MqttLink::made(QString *error)
{
    // Clean session; this object is the callbacks' user data.
    mosquitto *m = mosquitto_new(utf8(m_settings.idOrDefault()).constData(), true, this);
    if (!m) {
        *error = QStringLiteral("the MQTT client could not be made (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    mosquitto_threaded_set(m, true); // published from another thread than the loop's
    int rc = MOSQ_ERR_SUCCESS;
    // A login only when a user is set; an empty password sends the user name alone.
    if (!m_settings.user.isEmpty())
        rc = mosquitto_username_pw_set(m, utf8(m_settings.user).constData(),
                                       m_settings.password.isEmpty() ? nullptr : utf8(m_settings.password).constData());
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_will_set(m, m_willTopic.constData(), int(m_willPayload.size()), m_willPayload.constData(), 1, true);
    if (rc == MOSQ_ERR_SUCCESS && m_settings.tls) {
        const QByteArray ca = utf8(m_settings.caFile), cert = utf8(m_settings.certFile), key = utf8(m_settings.keyFile);
        // Without a CA file the system's certificate store is used. A CA or client certificate
        // leads to tls_set, with null for each path left empty.
        if (ca.isEmpty())
            rc = mosquitto_int_option(m, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        if (rc == MOSQ_ERR_SUCCESS && (!ca.isEmpty() || !cert.isEmpty()))
            rc = mosquitto_tls_set(m, ca.isEmpty() ? nullptr : ca.constData(), nullptr,
                                   cert.isEmpty() ? nullptr : cert.constData(), key.isEmpty() ? nullptr : key.constData(),
                                   nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            *error = QStringLiteral("the TLS settings cannot be used (a certificate or key file that cannot be read?): %1")
                         .arg(QString::fromUtf8(mosquitto_strerror(rc)));
            mosquitto_destroy(m);
            return nullptr;
        }
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = QString::fromUtf8(mosquitto_strerror(rc));
        mosquitto_destroy(m);
        return nullptr;
    }
    mosquitto_connect_callback_set(m, &MqttLink::onConnect);
    mosquitto_publish_callback_set(m, &MqttLink::onPublish);
    return m;
}

bool MqttLink::waitOrStop(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // True once stopped, and at once if m_stop is already set; false when ms passes first.
    return m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

void MqttLink::sayGoodbye(mosquitto *m)
{
    // Only reached while up. Publishes the last payload retained, then drives the loop in 50 ms
    // steps for up to a second, until onPublish marks it confirmed or the loop fails. A disconnect
    // then goes out with one more loop pass.
    if (!m_lastPayload.isEmpty()) {
        int mid = 0;
        m_lastConfirmed = false;
        if (mosquitto_publish(m, &mid, m_willTopic.constData(), int(m_lastPayload.size()), m_lastPayload.constData(), 1,
                              true)
            == MOSQ_ERR_SUCCESS) {
            m_lastMid = mid;
            QElapsedTimer waited;
            waited.start();
            while (!m_lastConfirmed && waited.elapsed() < 1000 && mosquitto_loop(m, 50, 1) == MOSQ_ERR_SUCCESS) {
            }
        }
    }
    mosquitto_disconnect(m);
    mosquitto_loop(m, 50, 1);
}

void MqttLink::run()
{
    // Failed tries wait 500, 1000, 2000, 2000 ms and so on, doubling and capped at 2000. After a
    // connection that had been up, the wait is 250 ms.
    int backoffMs = 250;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
        }
        QString error;
        mosquitto *m = made(&error);
        // A client that cannot be made is reported with the current connection number and tried
        // again every 5 s.
        if (!m) {
            if (m_handlers.down)
                m_handlers.down(m_connection, error);
            if (waitOrStop(5000))
                return;
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_mosq = m;
            // Each attempt gets a new number, so ids and reports from the previous one can be told
            // apart.
            ++m_connection;
            m_up = false;
            m_refused = 0;
        }
        const int connection = m_connection;
        // Cleared so that a value left by earlier calls is not taken as this connect's reason.
        errno = 0;
        // Made without waiting: the loop below finishes the connection (and
        // a TLS handshake), a tenth of a second at a time.
        int rc = mosquitto_connect_async(m, utf8(m_settings.host).constData(), m_settings.port,
                                         m_settings.keepAliveSeconds);
        int why = errno;
        bool stopping = false;
        bool noAnswer = false;
        QElapsedTimer connecting;
        connecting.start();
        if (rc == MOSQ_ERR_SUCCESS) {
            for (;;) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    stopping = m_stop;
                }
                // m_refused is set by onConnect from inside mosquitto_loop.
                if (stopping || m_refused != 0)
                    break;
                // Only until the broker accepts the connection; after that, silence is left to the
                // library's keepalive.
                if (!m_up && connecting.elapsed() > kConnectAnswerMs) {
                    noAnswer = true;
                    break;
                }
                errno = 0;
                rc = mosquitto_loop(m, 100, 1);
                why = errno;
                if (rc != MOSQ_ERR_SUCCESS)
                    break;
            }
        }
        // A goodbye only on an orderly stop of a live connection; after a loss, the broker
        // publishes the will instead.
        if (stopping && m_up)
            sayGoodbye(m);
        const bool wasUp = m_up;
        {
            // m_mosq is cleared under the mutex before destroy, so a publish() on another thread
            // finds no client rather than a freed one.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_mosq = nullptr;
            m_up = false;
        }
        mosquitto_destroy(m);
        if (stopping)
            return;
        // A refusal is told first, then a broker that never answered, and otherwise the last rc
        // and errno.
        if (m_handlers.down)
            m_handlers.down(connection, m_refused != 0 ? refusedText(m_refused)
                                        : noAnswer     ? QStringLiteral("no answer from the broker at %1 (it took the "
                                                                        "connection and said nothing)")
                                                             .arg(m_settings.where())
                                                       : whyText(rc, why, m_settings));
        // Again soon after a loss; less often while the broker stays away.
        backoffMs = wasUp ? 250 : std::min(backoffMs * 2, 2000);
        if (waitOrStop(backoffMs))
            return;
    }
}
}
