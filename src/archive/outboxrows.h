#pragma once
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace zvt {

// The club broker's outbox in the archive: every message kept before it is
// sent, taken out once the broker confirmed it, and the last sequence
// number it confirmed, by channel ("club/track"). Written by the archive's
// writer; read back when the link starts.
namespace outboxrows {

struct Message {
    qint64 seq = 0;
    QByteArray json;
};
struct Kept {
    // The highest sequence number of the channel, kept or confirmed; 0: none.
    qint64 lastSeq = 0;
    QVector<Message> backlog; // not yet confirmed, in sequence order
};

bool keep(QSqlDatabase &db, const QString &channel, qint64 seq, const QByteArray &json, QString *error);
bool confirm(QSqlDatabase &db, const QString &channel, qint64 seq, QString *error);
// A file from before the outbox holds none (lastSeq 0, *error empty).
Kept keptOf(QSqlDatabase &db, const QString &channel, QString *error);
}
}
