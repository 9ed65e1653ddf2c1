/*
 * Stores the club broker's outbox rows by channel. keep stores a message under its sequence
 * number, and confirm removes it and raises the channel's confirmed high mark. keptOf reads both
 * back as the channel's backlog and last sequence number. Each call runs its own prepared
 * statements through archiverows::execWith, which fills error when a statement fails.
 */
#include "archive/outboxrows.h"
#include "archive/archiverows.h"

#include <QSqlQuery>
#include <QVariant>

namespace zvt::outboxrows {

bool keep(QSqlDatabase &db, const QString &channel, qint64 seq, const QByteArray &json, QString *error)
{
    QSqlQuery q(db);
    // Kept again (a resend) it stays as first kept.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO club_outbox (channel, seq, message) VALUES (?, ?, ?)"));
    return archiverows::execWith(q, {channel, seq, QString::fromUtf8(json)}, error);
}

bool confirm(QSqlDatabase &db, const QString &channel, qint64 seq, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM club_outbox WHERE channel = ? AND seq = ?"));
    // The message row is deleted first; when that delete fails, the confirmed mark is left as it
    // was.
    if (!archiverows::execWith(q, {channel, seq}, error))
        return false;
    // Confirmations may come out of order: the highest stays.
    q.prepare(QStringLiteral("INSERT INTO club_outbox_confirmed (channel, seq) VALUES (?, ?)"
                             " ON CONFLICT (channel) DO UPDATE SET seq = MAX(seq, excluded.seq)"));
    return archiverows::execWith(q, {channel, seq}, error);
}

Kept keptOf(QSqlDatabase &db, const QString &channel, QString *error)
{
    Kept kept;
    if (error)
        error->clear();
    // When either table is missing, keptOf returns an empty Kept with error cleared.
    if (!archiverows::hasTable(db, QStringLiteral("club_outbox"))
        || !archiverows::hasTable(db, QStringLiteral("club_outbox_confirmed")))
        return kept;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT seq FROM club_outbox_confirmed WHERE channel = ?"));
    if (!archiverows::execWith(q, {channel}, error))
        return kept;
    if (q.next())
        kept.lastSeq = q.value(0).toLongLong();
    q.finish();
    q.prepare(QStringLiteral("SELECT seq, message FROM club_outbox WHERE channel = ? ORDER BY seq"));
    if (!archiverows::execWith(q, {channel}, error))
        return kept;
    while (q.next()) {
        const qint64 seq = q.value(0).toLongLong();
        kept.backlog.append({seq, q.value(1).toString().toUtf8()});
        // lastSeq is the larger of the confirmed mark and any kept seq: confirmed 7 with a backlog
        // of 8 and 9 gives 9, and confirmed 7 with no backlog gives 7.
        kept.lastSeq = std::max(kept.lastSeq, seq);
    }
    return kept;
}
}
