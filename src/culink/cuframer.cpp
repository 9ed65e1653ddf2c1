#include "culink/cuframer.h"
#include "culink/cumessage.h"

#include <QStringList>

namespace zvt::cu {

QString trimAcknowledgement(QString read)
{
    if (read.endsWith(QLatin1String("J$")))
        read.chop(2);
    if (read.endsWith(QLatin1Char('J')))
        read.chop(1);
    return read;
}

namespace {
QString answerText(const QByteArray &read)
{
    return isNoAnswer(read) ? QString() : fromBytes(read);
}
}

void Framer::discard(const QByteArray &read)
{
    m_lastRead = answerText(read);
}

Framer::Cycle Framer::next(const QByteArray &read)
{
    Cycle c;
    const QString answer = answerText(read);
    c.fresh = answer != m_lastRead;
    // Messages still waiting from earlier reads go on being taken, one per
    // cycle, also when the read repeats: after a burst of polls the CU
    // repeats its status for seconds, and laps held back that long would
    // come out late and behind newer ones.
    if (!c.fresh && !hasWaitingMessage())
        return c;
    if (c.fresh) {
        m_lastRead = answer;
        c.message = trimAcknowledgement(answer);
    }
    c.lap = reassemble(c.message);
    return c;
}

bool Framer::reassemble(QString &m)
{
    if (m_lapsOnly) {
        m = m.left(12);
        if (isLapShaped(m))
            return true;
        m.clear(); // neither lap nor fuel
        return false;
    }
    // A lap read whole is taken at once, unless complete messages from
    // earlier reads still wait: it queues behind them, or a car's newer lap
    // would be taken before its older one (the older one then looks like a
    // restart of the CU's clock, and both laps come out wrong).
    if (hasWaitingMessage()) {
        if (isLapShaped(m) && !m.endsWith(QLatin1Char('$')))
            m += QLatin1Char('$'); // the short form: keep it apart from what follows
        m = m_rest + m;
        m_rest.clear();
    }
    for (;;) {
        for (;;) {
            if (isLapShaped(m))
                return true;
            if (m_rest.isEmpty())
                break;
            m = m_rest + m;
            m_rest.clear();
        }
        const int pos = int(m.indexOf(QLatin1Char('$'))) + 1; // 0 when there is none
        if (m.size() <= pos)
            return false;
        m_rest = m.mid(pos);
        m.truncate(pos);
        if (m_rest.size() > maxBacklog) {
            // Keep the newest text from a message boundary on; without any "$"
            // in it, it is noise and goes too.
            m_rest = m_rest.right(maxBacklog);
            const qsizetype boundary = m_rest.indexOf(QLatin1Char('$'));
            m_rest = boundary < 0 ? QString() : m_rest.mid(boundary + 1);
        }
        if (isLapShaped(m))
            return true;
        if (m_rest == m) {
            m_rest.clear();
            return false;
        }
        if (m.startsWith(QLatin1String("?:")) || !hasWaitingMessage())
            return false;
        // Neither a lap nor a status message: noise costs no cycle, the next
        // waiting message is taken now.
        m.clear();
    }
}

void Framer::keep(const QByteArray &read)
{
    if (isNoAnswer(read))
        return;
    QString text = fromBytes(read);
    // The same text read again by the next cycle is that answer, not a new one.
    m_lastRead = text;
    text = trimAcknowledgement(text);
    // A whole lap in the short form gets its "$", so it stays apart from
    // what follows and counts as waiting.
    if (isLapShaped(text) && !text.endsWith(QLatin1Char('$')))
        text += QLatin1Char('$');
    // Whole messages without a lap (the status) carry nothing the next
    // answer will not bring again: only laps and unfinished text wait.
    bool lap = !text.endsWith(QLatin1Char('$'));
    for (const QString &piece : text.split(QLatin1Char('$'), Qt::SkipEmptyParts))
        lap = lap || isLapShaped(piece) || isLapShaped(piece + QLatin1Char('$'));
    if (!lap)
        return;
    m_rest += text;
    if (m_rest.size() > maxBacklog)
        m_rest = m_rest.right(maxBacklog);
}
}
