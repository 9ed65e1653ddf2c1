/*
 * Logs the moment each board row's lap count reaches the screen. attachIfRequested creates the
 * probe only when the environment variable names a file it can open. The constructor writes a
 * header line and installs the probe as an event filter on the six lap labels. Each paint of a
 * label whose text changed since its last logged line writes one line and flushes it at once.
 */
#include "racescreens/lapdisplayprobe.h"
#include "racescreens/boardrowview.h"
#include "racescreens/raceboard.h"
#include "shell/controls.h"

#include <QEvent>
#include <QLabel>
#include <chrono>

namespace zvt {

LapDisplayProbe *LapDisplayProbe::attachIfRequested(RaceBoard *board)
{
    const QString path = qEnvironmentVariable("ZVT_LAP_PROBE");
    if (path.isEmpty())
        return nullptr;
    auto *probe = new LapDisplayProbe(board, path);
    if (probe->isOpen())
        return probe;
    qWarning("zvt: cannot write the lap display log %s", qPrintable(path));
    // A probe whose file did not open is deleted here rather than left attached to the board.
    delete probe;
    return nullptr;
}

LapDisplayProbe::LapDisplayProbe(RaceBoard *board, const QString &path) : QObject(board), m_board(board)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    m_file.write("# zvt lap display 1\n");
    m_file.flush();
    for (int r = 1; r <= 6; ++r)
        board->row(r)->laps()->installEventFilter(this);
}

bool LapDisplayProbe::eventFilter(QObject *watched, QEvent *event)
{
    // Only paints are logged. Every event, logged or not, is passed on, since the filter always
    // returns false.
    if (event->type() != QEvent::Paint)
        return false;
    for (int r = 1; r <= 6; ++r) {
        const BoardRowView *row = m_board->row(r);
        if (row->laps() != watched)
            continue;
        const QString laps = row->laps()->text();
        // m_logged is indexed by board row 1..6, so slot 0 stays unused.
        if (laps == m_logged[size_t(r)])
            return false;
        m_logged[size_t(r)] = laps;
        // The label is painted right after this filter returns and reaches
        // the screen with the same backing-store flush.
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        m_file.write(QByteArray::number(static_cast<qlonglong>(us)) + '\t' + QByteArray::number(r) + '\t'
                     + row->id()->text().toUtf8() + '\t' + laps.toUtf8() + '\t'
                     + row->lasttime()->text().toUtf8() + '\n');
        m_file.flush();
        return false;
    }
    return false;
}
}
