/*
 * Parses a club broker address of the form mqtt[s]://[USER@]HOST[:PORT]/CLUB/TRACK into link
 * settings. It also builds topic names and a default client id from the club and track.
 */
#include "clubnet/clubaddress.h"

#include <QRegularExpression>

namespace zvt {

QString ClubLinkSettings::topic(const char *leaf) const
{
    // Club c, track t and leaf "x" give "zvt/c/t/x".
    return QStringLiteral("zvt/%1/%2/%3").arg(club, track, QLatin1String(leaf));
}

QString ClubLinkSettings::idOrDefault() const
{
    // An empty client id becomes "zvt-CLUB-TRACK".
    return clientId.isEmpty() ? QStringLiteral("zvt-%1-%2").arg(club, track) : clientId;
}

bool parseClubAddress(const QString &address, ClubLinkSettings *settings, QString *error)
{
    static const QRegularExpression form(QStringLiteral(R"(^(mqtts?)://(?:([^@/]+)@)?([^:/@]+)(?::(\d+))?/([^/]+)/([^/]+)/?$)"));
    const QRegularExpressionMatch m = form.match(address);
    if (!m.hasMatch()) {
        *error = QStringLiteral("the broker's address is mqtt://[USER@]HOST:PORT/CLUB/TRACK, not \"%1\"").arg(address);
        return false;
    }
    // The parse works on a copy: settings is written only when the whole address passes, and
    // fields the address does not hold keep their values.
    ClubLinkSettings s = *settings;
    s.tls = m.captured(1) == QLatin1String("mqtts");
    // An address with no USER@ leaves user empty.
    s.user = m.captured(2);
    s.host = m.captured(3);
    // The default port follows the scheme: 8883 for mqtts, 1883 for mqtt. A port in the address
    // replaces it.
    s.port = s.tls ? 8883 : 1883;
    if (!m.captured(4).isEmpty()) {
        bool ok = false;
        const uint port = m.captured(4).toUInt(&ok);
        // The pattern allows only digits, so toUInt fails only when the number is too large. A
        // port of 0, or anything above 65535, is refused too.
        if (!ok || port == 0 || port > 65535) {
            *error = QStringLiteral("the broker's port %1 is not a port (1 to 65535)").arg(m.captured(4));
            return false;
        }
        s.port = quint16(port);
    }
    s.club = m.captured(5);
    s.track = m.captured(6);
    // '+' and '#' are MQTT topic wildcards, so they are kept out of the names that become topic
    // levels.
    for (const QString &level : {s.club, s.track})
        if (level.contains(QLatin1Char('+')) || level.contains(QLatin1Char('#'))) {
            *error = QStringLiteral("the club and the track are names without '+' or '#', not \"%1\"").arg(level);
            return false;
        }
    *settings = s;
    return true;
}
}
