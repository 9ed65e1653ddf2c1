/*
 * Owns the race archive's writer and recorder, and reads the file on its own named SQLite
 * connection. Writes go as ArchiveOp values posted to the writer. Calls that want an answer get a
 * request number from post() and hear back through written(); the outbox and team calls post
 * without one. Each read goes through readConnection, which first waits for the writer to go idle,
 * so a read sees everything posted before it. The writer's callbacks come from its thread and are
 * forwarded to this object's thread as the problem() and written() signals.
 */
#include "archive/racearchive.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>
#include <QSqlError>
#include <atomic>

namespace zvt {
namespace {
// Each archive gets its own connection name, since Qt keeps SQL connections by name for the whole
// process. The atomic counter keeps two archives made on different threads from taking the same
// number.
QString nextReadName()
{
    static std::atomic<int> n{0};
    return QStringLiteral("zvt-archive-reader-%1").arg(++n);
}
}

RaceArchive::RaceArchive(const QString &path, RaceEvents &events, std::function<qint64()> clockMs,
                         const archivefile::OpenOptions &options)
    : m_path(path), m_readName(nextReadName())
{
    // Problem and Outcome are registered so they can travel through the queued calls below.
    qRegisterMetaType<ArchiveWriter::Problem>("zvt::ArchiveWriter::Problem");
    qRegisterMetaType<ArchiveWriter::Outcome>("zvt::ArchiveWriter::Outcome");
    // The writer's callbacks may run after this object is gone. The outer check skips the post,
    // and the inner one skips a call still queued when the object was deleted.
    QPointer<RaceArchive> self(this);
    // From the writer's thread to this object's.
    m_writer = std::make_unique<ArchiveWriter>(
        path, options,
        [self](const ArchiveWriter::Problem &p) {
            if (self)
                QMetaObject::invokeMethod(self, [self, p] {
                    if (self)
                        emit self->problem(p);
                }, Qt::QueuedConnection);
        },
        [self](const ArchiveWriter::Outcome &o) {
            if (self)
                QMetaObject::invokeMethod(self, [self, o] {
                    if (self)
                        emit self->written(o);
                }, Qt::QueuedConnection);
        });
    // The recorder goes with the events it hears (a race control replaced).
    m_recorder = new RaceRecorder(events, *m_writer, std::move(clockMs));
}

RaceArchive::~RaceArchive()
{
    // The recorder goes first, so no more operations reach the writer. It is a child of the events
    // object, so if that is already destroyed the pointer is null and nothing is deleted here.
    delete m_recorder.data();
    m_writer.reset(); // writes what waits
    archivefile::close(m_readName);
}

QSqlDatabase RaceArchive::readConnection()
{
    m_writer->waitIdle(); // the writer has opened (and if need be made) the file
    // A connection, once made, is reused for the object's life.
    if (QSqlDatabase::contains(m_readName))
        return QSqlDatabase::database(m_readName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_readName);
    db.setDatabaseName(m_path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000");
    // The connection opens read-only unless the writer has the file Ready. The 2000 ms busy
    // timeout lets a read wait for a write in progress instead of failing at once.
    if (m_writer->state() != archivefile::OpenState::Ready)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    // A failed open is left for the caller, which checks isOpen and reads lastError.
    db.open();
    return db;
}

std::optional<CutOffRace> RaceArchive::cutOffRace()
{
    m_writer->waitIdle();
    // An unavailable file gives no offer, and no read connection is made for it.
    if (m_writer->state() == archivefile::OpenState::Unavailable)
        return std::nullopt;
    QSqlDatabase db = readConnection();
    if (!db.isOpen())
        return std::nullopt;
    return archivereader::newestCutOffRace(db);
}

std::optional<ResumePoint> RaceArchive::resumePoint(qint64 raceId, QString *error)
{
    QSqlDatabase db = readConnection();
    if (!db.isOpen()) {
        if (error)
            *error = db.lastError().text();
        return std::nullopt;
    }
    return archivereader::resumePoint(db, raceId, error);
}

bool RaceArchive::discard(qint64 raceId)
{
    QSqlDatabase db = readConnection();
    // The status is set through the read connection, so a connection that could not open gives
    // false.
    return db.isOpen() && archivereader::setStatus(db, raceId, QStringLiteral("interrupted"));
}

void RaceArchive::keepOutgoing(const QString &channel, qint64 seq, const QByteArray &json)
{
    ArchiveOp op;
    op.kind = ArchiveOp::Kind::OutboxKeep;
    op.channel = channel;
    op.seq = seq;
    op.eventJson = json;
    // The message is posted straight to the writer, without a request number from post().
    m_writer->post(std::move(op));
}

void RaceArchive::confirmOutgoing(const QString &channel, qint64 seq)
{
    ArchiveOp op;
    op.kind = ArchiveOp::Kind::OutboxConfirm;
    op.channel = channel;
    op.seq = seq;
    m_writer->post(std::move(op));
}

outboxrows::Kept RaceArchive::outgoing(const QString &channel, QString *error)
{
    QSqlDatabase db = readConnection();
    if (!db.isOpen()) {
        if (error)
            *error = db.lastError().text();
        return {};
    }
    return outboxrows::keptOf(db, channel, error);
}

int RaceArchive::post(ArchiveOp op)
{
    // op is moved into the writer, so its number is read out first. Numbers count from 1 for each
    // archive: the first call returns 1, the next 2.
    op.request = m_nextRequest++;
    const int request = op.request;
    m_writer->post(std::move(op));
    return request;
}

int RaceArchive::saveEvent(int eventToken, const QJsonObject &event, const QString &status,
                           const QMap<int, qint64> &poolDrivers)
{
    ArchiveOp op;
    op.kind = ArchiveOp::Kind::SaveEvent;
    op.eventToken = eventToken;
    op.eventName = event.value(QLatin1String("name")).toString();
    // The event is stored as compact JSON. An event without a "name" gets an empty name.
    op.eventJson = QJsonDocument(event).toJson(QJsonDocument::Compact);
    op.status = status;
    op.poolDrivers = poolDrivers;
    op.startedAt = QDateTime::currentDateTime().toString(Qt::ISODate); // made now, if it is new
    return post(std::move(op));
}

int RaceArchive::linkHeat(int eventToken, int heat, int raceToken)
{
    ArchiveOp op;
    op.kind = ArchiveOp::Kind::LinkHeat;
    op.eventToken = eventToken;
    op.heat = heat;
    op.raceToken = raceToken;
    return post(std::move(op));
}

int RaceArchive::addPoolDriver(const PoolDriver &driver)
{
    ArchiveOp op;
    op.kind = ArchiveOp::Kind::AddPoolDriver;
    op.poolDriver = driver;
    op.startedAt = QDateTime::currentDateTime().toString(Qt::ISODate);
    return post(std::move(op));
}

int RaceArchive::changePoolDriver(const PoolDriver &driver)
{
    ArchiveOp op;
    op.kind = ArchiveOp::Kind::ChangePoolDriver;
    op.poolDriver = driver;
    return post(std::move(op));
}

int RaceArchive::removePoolDriver(qint64 id)
{
    ArchiveOp op;
    op.kind = ArchiveOp::Kind::RemovePoolDriver;
    op.poolDriver.id = id;
    return post(std::move(op));
}

void RaceArchive::saveTeams(int raceToken, const QJsonObject &teams)
{
    // Token 0 means no race is being recorded, so teams and changes for it are dropped.
    if (raceToken == 0)
        return;
    ArchiveOp op;
    op.kind = ArchiveOp::Kind::TeamSetup;
    op.token = raceToken;
    op.teamsJson = QJsonDocument(teams).toJson(QJsonDocument::Compact);
    m_writer->post(std::move(op));
}

void RaceArchive::saveTeamChange(int raceToken, const teamrows::Change &change)
{
    if (raceToken == 0)
        return;
    ArchiveOp op;
    op.kind = ArchiveOp::Kind::TeamChange;
    op.token = raceToken;
    op.raceMs = change.raceMs;
    op.row = change.row;
    op.driver = change.driver;
    m_writer->post(std::move(op));
}

std::optional<teamrows::Kept> RaceArchive::keptTeams(qint64 raceId, QString *error)
{
    QSqlDatabase db = readConnection();
    if (!db.isOpen()) {
        if (error)
            *error = db.lastError().text();
        return std::nullopt;
    }
    return teamrows::teamsOf(db, raceId, error);
}
}
