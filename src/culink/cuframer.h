#pragma once
#include <QByteArray>
#include <QString>

namespace zvt::cu {

// Cuts one port's reads into messages, one message per poll cycle. Pure:
// it sees only the bytes handed in, never a port or a clock.
//
// A read may hold part of a message, one message, or several glued
// together; a read equal to the previous one is the same answer read again.
// Text after a message's "$" waits for later cycles, one message per cycle,
// and a lap read whole queues behind messages still waiting, so a car's laps
// come out in the order it drove them.
class Framer {
public:
    Framer() = default;
    // A device that sends only laps (no status) reports 12-character laps.
    explicit Framer(bool lapsOnly) : m_lapsOnly(lapsOnly) {}
    // The kind is known from the port search, which may run again.
    void setLapsOnly(bool lapsOnly) { m_lapsOnly = lapsOnly; }

    struct Cycle {
        bool fresh = false;  // the read differs from the previous one
        QString message;     // the message this cycle takes; may be empty
        bool lap = false;    // message is a lap
    };
    // One cycle's read (empty: no answer).
    Cycle next(const QByteArray &read);

    // A read thrown away (the flush before a race): the same answer read
    // again next is not new.
    void discard(const QByteArray &read);

    // A read taken by someone else while the race was held: a lap or
    // unfinished text in it waits for the next cycles; the status alone
    // is dropped (the next answer brings it again).
    void keep(const QByteArray &read);

    // Characters held back for later cycles. A line that chatters faster
    // than the poll takes messages, or never sends "$", would otherwise grow
    // it without end; past this bound the oldest text goes.
    static constexpr int maxBacklog = 1024;
    int backlogSize() const { return int(m_rest.size()); }

private:
    bool hasWaitingMessage() const { return m_rest.contains(QLatin1Char('$')); }
    bool reassemble(QString &m);

    bool m_lapsOnly = false;
    QString m_lastRead; // the previous read as it arrived
    QString m_rest;     // text after the last message taken
};

// "J" (and "J$") closing a read are the CU's acknowledgement, not message text.
QString trimAcknowledgement(QString read);
}
