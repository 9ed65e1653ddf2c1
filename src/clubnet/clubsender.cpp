/*
 * Keeps the outgoing queue of one track and moves it through the MQTT link. add() takes the seq
 * that LiveState already put in the event, stores the compact JSON in m_pending and the outbox,
 * then pumps. pump() publishes pending messages from m_nextToSend on, with at most window in
 * flight, and then the snapshot. The link's thread reports up, down and confirmations through
 * queued calls, each of which resets or advances the in-flight map. Every change ends in tell().
 */
#include "clubnet/clubsender.h"

#include <QJsonDocument>

namespace zvt {
namespace {
QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
}

ClubSender::ClubSender(ClubLinkSettings settings, Outbox outbox)
    : m_settings(std::move(settings)), m_eventsTopic(m_settings.topic("events").toUtf8()),
      m_snapshotTopic(m_settings.topic("snapshot").toUtf8()), m_stateTopic(m_settings.topic("state").toUtf8()),
      m_outbox(std::move(outbox)), m_noAnswer(this) // moves to the sender's thread with it
{
    // Fires once, 5 s after begin(), and only speaks if no connection came up and no other problem
    // was told by then.
    m_noAnswer.setSingleShot(true);
    m_noAnswer.setInterval(5000);
    connect(&m_noAnswer, &QTimer::timeout, this, [this] {
        if (m_connection == 0 && m_status.lastError.isEmpty()) {
            m_status.lastError = QStringLiteral("no answer from the broker at %1").arg(m_settings.where());
            tell();
        }
    });
}

ClubSender::~ClubSender()
{
    finish();
}

void ClubSender::begin(qint64 lastSeq, const std::map<qint64, QByteArray> &backlog)
{
    // The backlog becomes the pending queue, so it goes out first, oldest seq first, once
    // connected.
    m_pending = backlog;
    m_state.continueAfter(quint64(lastSeq));
    m_status.lastSeq = lastSeq;
    // The link's threads tell this object's.
    MqttLink::Handlers h;
    // The handlers run on the link's thread; each re-queues itself here, so the sender's state is
    // only touched on its own thread.
    h.up = [this](int c) { QMetaObject::invokeMethod(this, [this, c] { linkUp(c); }, Qt::QueuedConnection); };
    h.down = [this](int c, const QString &why) {
        QMetaObject::invokeMethod(this, [this, c, why] { linkDown(c, why); }, Qt::QueuedConnection);
    };
    h.confirmed = [this](int c, int mid) {
        QMetaObject::invokeMethod(this, [this, c, mid] { confirmed(c, mid); }, Qt::QueuedConnection);
    };
    m_link = std::make_unique<MqttLink>(m_settings, m_stateTopic, QByteArrayLiteral("offline"), std::move(h));
    // The same "offline" as the will, but published on an orderly stop.
    m_link->setLastMessage(QByteArrayLiteral("offline"));
    m_link->start();
    m_noAnswer.start();
    tell();
}

void ClubSender::finish()
{
    m_link.reset(); // says "offline" where connected
    m_connection = 0;
}

void ClubSender::add(QJsonObject event)
{
    if (event.isEmpty())
        return;
    // The seq must already be in the event: it is the key for order and for confirmation. A seq
    // added twice keeps its first message, since emplace does not replace.
    const qint64 seq = event.value(QLatin1String("seq")).toInteger();
    const QByteArray json = compact(event);
    m_pending.emplace(seq, json);
    if (m_outbox.keep)
        m_outbox.keep(seq, json);
    m_status.lastSeq = seq;
    m_snapshotDue = true;
    pump();
    tell();
}

void ClubSender::pump()
{
    if (m_connection == 0 || !m_link)
        return;
    // With pending seqs 5 to 40 and nothing in flight, this sends 5 through 36 (32 messages) and
    // leaves m_nextToSend at 37. Each confirmation frees a slot for the next.
    for (auto it = m_pending.lower_bound(m_nextToSend); it != m_pending.end() && m_inFlight.size() < window; ++it) {
        const int mid = m_link->publish(m_connection, m_eventsTopic, it->second, false);
        if (mid < 0)
            return; // the link went down; told soon
        m_inFlight.insert(mid, it->first);
        m_nextToSend = it->first + 1;
    }
    // The snapshot once the events before it are out: a subscriber that
    // comes later starts from it.
    const bool allSent = m_pending.empty() || m_pending.rbegin()->first < m_nextToSend;
    if (allSent && m_snapshotDue
        && m_link->publish(m_connection, m_snapshotTopic, compact(m_state.snapshot()), true) >= 0)
        m_snapshotDue = false;
}

void ClubSender::linkUp(int connection)
{
    m_connection = connection;
    m_inFlight.clear();
    // Message ids of the old connection mean nothing now, so everything pending goes again from
    // its lowest seq.
    m_nextToSend = 0; // what was in flight on the old connection goes again
    m_noAnswer.stop();
    m_status.up = true;
    m_status.lastError.clear();
    // Retained "online" goes before the backlog.
    m_link->publish(connection, m_stateTopic, QByteArrayLiteral("online"), true);
    m_snapshotDue = true;
    pump();
    tell();
}

void ClubSender::linkDown(int connection, const QString &why)
{
    // A down report for an older connection is ignored while a newer one is up. With none up, any
    // report is taken, so a failed connect still sets the error.
    if (m_connection != 0 && connection != m_connection)
        return;
    m_connection = 0;
    m_inFlight.clear();
    m_status.up = false;
    m_status.lastError = why;
    tell();
}

void ClubSender::confirmed(int connection, int mid)
{
    // Confirmations from an earlier connection are dropped; their messages are sent again.
    if (connection != m_connection)
        return;
    const auto it = m_inFlight.find(mid);
    if (it == m_inFlight.end())
        return; // the snapshot or the state
    const qint64 seq = it.value();
    m_inFlight.erase(it);
    // A seq sent and confirmed twice reaches the outbox's confirm only once.
    if (m_pending.erase(seq) > 0) {
        if (m_outbox.confirm)
            m_outbox.confirm(seq);
        m_status.confirmedSeq = std::max(m_status.confirmedSeq, seq);
    }
    pump();
    tell();
}

void ClubSender::tell()
{
    m_status.waiting = int(m_pending.size());
    emit statusChanged(m_status);
}
}
