#pragma once
#include "archive/archivereader.h"
#include "archive/archivewriter.h"
#include "archive/outboxrows.h"
#include "archive/racerecorder.h"
#include "archive/teamrows.h"

#include <QJsonObject>
#include <QMap>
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

    // Events. An event is named by a token, so it can be saved (and its
    // heats linked) before the writer has given it its row: a new event's
    // first save makes the row, later ones update it. Nothing here waits;
    // each call comes back through written() with its request number.
    int newEventToken() { return m_writer->newEventToken(); }
    // The token of an event read back from the file, to go on with it.
    int eventToken(qint64 eventId) { return m_writer->eventToken(eventId); }
    qint64 eventIdOf(int eventToken) const { return m_writer->eventIdOf(eventToken); }
    // The event as EventRun::toJson writes it (its name is taken from
    // there), its status ("running", "ended", "abandoned") and which of its
    // drivers are which pool drivers (event driver id -> pool id; all of
    // them at each save).
    int saveEvent(int eventToken, const QJsonObject &event, const QString &status,
                  const QMap<int, qint64> &poolDrivers = {});
    // Heat `heat` of the event is run as the race the recorder names by
    // raceToken (currentRaceToken() while it runs). A heat run again is
    // linked to its new race too: the newest race counts.
    int linkHeat(int eventToken, int heat, int raceToken);
    // The recorder's token of the race being recorded; 0 between races.
    int currentRaceToken() const { return m_recorder ? m_recorder->currentToken() : 0; }
    // The pool: the outcome has the new driver's id; a number taken, or a
    // driver an event holds being removed, is refused with the reason.
    int addPoolDriver(const PoolDriver &driver);
    int changePoolDriver(const PoolDriver &driver);
    int removePoolDriver(qint64 id);

    // A team race's teams (as the team race writes them; the archive does
    // not read them) and each driver change the race director marks, kept
    // with the race the recorder names by raceToken. Only posted; a race not
    // kept takes them with it.
    void saveTeams(int raceToken, const QJsonObject &teams);
    void saveTeamChange(int raceToken, const teamrows::Change &change);
    // The file's race the last race resumed goes on with (0: none).
    qint64 resumedRaceId() const { return m_recorder ? m_recorder->resumedRaceId() : 0; }
    // A kept race's teams and changes, once everything posted is written;
    // empty when it was no team race (*error says why when it cannot be read).
    std::optional<teamrows::Kept> keptTeams(qint64 raceId, QString *error = nullptr);

    // The club broker's outbox: a message kept before it is sent, and one
    // the broker confirmed. Only posted, from any thread.
    void keepOutgoing(const QString &channel, qint64 seq, const QByteArray &json);
    void confirmOutgoing(const QString &channel, qint64 seq);
    // The channel's last sequence number and its messages not confirmed,
    // once everything posted is written (*error: SQLite's words). On the
    // thread that made this object.
    outboxrows::Kept outgoing(const QString &channel, QString *error = nullptr);

signals:
    void problem(const zvt::ArchiveWriter::Problem &problem);
    // What became of a call above, on this object's thread.
    void written(const zvt::ArchiveWriter::Outcome &outcome);

private:
    QSqlDatabase readConnection();
    int post(ArchiveOp op);

    QString m_path;
    QString m_readName;
    std::unique_ptr<ArchiveWriter> m_writer;
    QPointer<RaceRecorder> m_recorder;
    int m_nextRequest = 1;
};
}
