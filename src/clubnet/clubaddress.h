#pragma once
#include <QString>

namespace zvt {

// Where and as whom the race is published: the broker, the login, TLS, and
// the club and track that name its topics.
struct ClubLinkSettings {
    QString host;
    quint16 port = 1883;
    QString user;     // empty: no login
    QString password; // never on a command line
    QString club;
    QString track;
    bool tls = false;
    QString caFile;   // empty with tls: the system's certificates
    QString certFile; // a client certificate, where the broker asks for one
    QString keyFile;
    QString clientId;          // empty: "zvt-CLUB-TRACK"
    int keepAliveSeconds = 5;  // a broker that goes quiet is told after 1.5 times this

    // "zvt/CLUB/TRACK/leaf"
    QString topic(const char *leaf) const;
    // The outbox's name for this track's messages: "CLUB/TRACK".
    QString channel() const { return club + QLatin1Char('/') + track; }
    QString idOrDefault() const;
    QString where() const { return QStringLiteral("%1:%2").arg(host).arg(port); }
};

// "mqtt://[USER@]HOST[:PORT]/CLUB/TRACK" (mqtts:// for TLS; the port is
// 1883, or 8883 with TLS, when left out). The club and track are one topic
// level each: no '/', '+' or '#'. False with the reason.
bool parseClubAddress(const QString &address, ClubLinkSettings *settings, QString *error);
}
