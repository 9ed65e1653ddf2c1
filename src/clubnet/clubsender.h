#pragma once
#include "clubnet/clubaddress.h"
#include "clubnet/clubstatus.h"
#include "clubnet/mqttlink.h"
#include "live/livestate.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

namespace zvt {

// The club publisher's side on its own thread: the race as the live page
// has it (LiveState), each event kept (in memory, and through `keep` in the
// archive's outbox) before it is sent, sent in sequence order with QoS 1,
// taken out when the broker confirms it (`confirm`), and the backlog sent
// again from its oldest after the link comes back. The newest snapshot and
// "online" go out retained.
class ClubSender : public QObject {
    Q_OBJECT
public:
    struct Outbox {
        std::function<void(qint64 seq, const QByteArray &json)> keep;
        std::function<void(qint64 seq)> confirm;
    };
    // Messages of one track in flight at once; the rest wait their turn.
    static constexpr int window = 32;

    ClubSender(ClubLinkSettings settings, Outbox outbox);
    ~ClubSender() override;

    // Goes on after lastSeq with the backlog (in sequence order), and
    // connects. On this object's thread, as everything below.
    void begin(qint64 lastSeq, const std::map<qint64, QByteArray> &backlog);
    // Says "offline" and leaves the broker (as the link ends).
    void finish();
    LiveState &state() { return m_state; }
    // An event message of the state's, with the PC's clock where it has one.
    void add(QJsonObject event);
    ClubLinkStatus status() const { return m_status; }
    bool allConfirmed() const { return m_pending.empty() && m_connection != 0; }

signals:
    void statusChanged(const zvt::ClubLinkStatus &status);

private:
    void linkUp(int connection);
    void linkDown(int connection, const QString &why);
    void confirmed(int connection, int mid);
    void pump();
    void tell();

    const ClubLinkSettings m_settings;
    const QByteArray m_eventsTopic;
    const QByteArray m_snapshotTopic;
    const QByteArray m_stateTopic;
    Outbox m_outbox;
    LiveState m_state;
    std::unique_ptr<MqttLink> m_link;
    std::map<qint64, QByteArray> m_pending; // kept, not confirmed: seq -> message
    qint64 m_nextToSend = 0;               // the lowest seq not yet sent on this connection
    QHash<int, qint64> m_inFlight;         // message id -> seq
    int m_connection = 0;                  // 0: down
    bool m_snapshotDue = false;
    QTimer m_noAnswer;
    ClubLinkStatus m_status;
};
}
