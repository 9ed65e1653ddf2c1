#pragma once
#include <QMetaType>
#include <QString>

namespace zvt {

// The club link as a screen shows it.
struct ClubLinkStatus {
    bool up = false;          // connected to the broker
    int waiting = 0;          // events kept, not yet confirmed by the broker
    qint64 lastSeq = 0;       // the newest event's sequence number
    qint64 confirmedSeq = 0;  // the newest the broker confirmed
    QString lastError;        // in plain words; "" while none since the link was last up
};
}
Q_DECLARE_METATYPE(zvt::ClubLinkStatus)
