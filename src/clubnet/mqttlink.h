#pragma once
#include "clubnet/clubaddress.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct mosquitto;

namespace zvt {

// A small MQTT link to one broker on a thread of its own (libmosquitto):
// connects with the client id, the login and TLS where set, leaves a last
// will with the broker, and connects again after a broker or network loss.
// Messages go out with QoS 1; the broker's confirmation (PUBACK) is told
// with the message id publish() gave. No call here waits for the network.
//
// Each connection has a number of its own: a message id is only good within
// its connection (a new one starts afresh and is told with its number).
class MqttLink {
public:
    struct Handlers {
        std::function<void(int connection)> up;
        // Lost, or never made: why, in plain words.
        std::function<void(int connection, const QString &why)> down;
        std::function<void(int connection, int messageId)> confirmed;
    };
    // The will: published by the broker, retained, when the link is gone
    // without a word (a crash, a kill, a cable pulled).
    MqttLink(ClubLinkSettings settings, QByteArray willTopic, QByteArray willPayload, Handlers handlers);
    // Publishes the last message (retained; the will's topic) where
    // connected, waits up to a second for its confirmation, and disconnects.
    ~MqttLink();
    MqttLink(const MqttLink &) = delete;
    MqttLink &operator=(const MqttLink &) = delete;

    void start();
    void setLastMessage(const QByteArray &payload) { m_lastPayload = payload; }
    // QoS 1; the message id, or -1 when the connection is not (or no
    // longer) up. From any thread.
    int publish(int connection, const QByteArray &topic, const QByteArray &payload, bool retain);

private:
    void run();
    mosquitto *made(QString *error);
    bool waitOrStop(int ms);
    void sayGoodbye(mosquitto *m);
    static QString whyText(int rc, int errnoValue, const ClubLinkSettings &s);
    static QString refusedText(int connack);
    static void onConnect(mosquitto *, void *self, int rc);
    static void onPublish(mosquitto *, void *self, int mid);

    const ClubLinkSettings m_settings;
    const QByteArray m_willTopic;
    const QByteArray m_willPayload;
    QByteArray m_lastPayload;
    Handlers m_handlers;

    std::mutex m_mutex; // m_mosq and m_connection, swapped between connections
    std::condition_variable m_wake;
    bool m_stop = false;
    mosquitto *m_mosq = nullptr;
    int m_connection = 0;
    std::atomic<bool> m_up{false};
    std::atomic<int> m_refused{0}; // the broker's refusal (CONNACK), 0: none
    std::atomic<int> m_lastMid{-1}; // the last message's, while saying goodbye
    std::atomic<bool> m_lastConfirmed{false};
    std::thread m_thread;
};
}
