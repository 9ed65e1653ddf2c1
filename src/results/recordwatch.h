#pragma once
#include "race/raceevents.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>

namespace zvt {

// Tells the race event stream (recordLap) when a counted lap beats a record
// of the races kept before this one: the driver's best lap ever, or the best
// lap of all. When a race starts, the records are read from the race archive
// on a worker thread of its own, so neither the start nor a lap waits for
// the disk; a best lap counted before they arrive is judged when they do.
// The first race of a driver (or of an empty archive) has no record to
// beat, and marks nothing.
class RecordWatch : public QObject {
    Q_OBJECT
public:
    RecordWatch(RaceEvents &events, QString archivePath, QObject *parent = nullptr);
    ~RecordWatch() override; // waits for a read under way

    // The records to beat, for tests and tools: read for the running race?
    bool ready() const { return m_ready; }
    qint64 driverRecord(const QString &driver) const { return m_drivers.value(driver, 0); }
    qint64 allTimeRecord() const { return m_allTime; }

    struct Records {
        QHash<QString, qint64> drivers; // best lap ms by driver name
        qint64 allTime = 0;             // 0: none yet
        QString error;
    };
    // The records over every race of the archive but running ones (the race
    // under way is one), over the laps the engine called best laps.
    static Records read(const QString &archivePath);

private:
    void started(const RaceStart &start);
    void lapCounted(const LapCount &lap);
    void arrived(quint64 generation, const Records &records);
    void judge(int row, qint64 lapMs);

    RaceEvents &m_events;
    QString m_path;
    QThreadPool m_reader;
    quint64 m_generation = 0;
    bool m_ready = false;
    QHash<QString, qint64> m_drivers;
    qint64 m_allTime = 0;
    QHash<int, QString> m_rowDriver;
    QHash<int, qint64> m_waiting; // best laps counted before the records came, by row
};
}
