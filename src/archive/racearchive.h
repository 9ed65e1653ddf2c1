#pragma once
#include "archive/archivereader.h"
#include "archive/archivewriter.h"
#include "archive/racerecorder.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace zvt {

// The program's race archive: the file races.db, its writer thread and the
// recorder on the race events; and, for the start-up, the cut-off race and
// what it needs to go on. Problems are told through problem(), on the
// thread that made this object, so a screen can show them.
class RaceArchive : public QObject {
    Q_OBJECT
public:
    RaceArchive(const QString &path, RaceEvents &events, std::function<qint64()> clockMs,
                const archivefile::OpenOptions &options = {});
    ~RaceArchive() override;

    QString path() const { return m_path; }
    ArchiveWriter &writer() { return *m_writer; }

    // The newest race that was cut off, if any (the file is open by then).
    std::optional<CutOffRace> cutOffRace();
    std::optional<ResumePoint> resumePoint(qint64 raceId, QString *error);
    // The user goes on with the race: the recorder adds to it. The caller
    // then resumes it in the race control.
    void continueRace(qint64 raceId)
    {
        if (m_recorder)
            m_recorder->continueRace(raceId);
    }
    // The user discards it: kept in the file as "interrupted".
    bool discard(qint64 raceId);
    // How many writes of this run failed (see ArchiveWriter::Stats), from
    // any thread.
    qint64 writeErrors() const { return m_writer->stats().failedWrites; }

signals:
    void problem(const zvt::ArchiveWriter::Problem &problem);

private:
    QSqlDatabase readConnection();

    QString m_path;
    QString m_readName;
    std::unique_ptr<ArchiveWriter> m_writer;
    QPointer<RaceRecorder> m_recorder;
};
}
