#include "archive/racearchive.h"

#include <QPointer>
#include <QSqlError>
#include <atomic>

namespace zvt {
namespace {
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
    qRegisterMetaType<ArchiveWriter::Problem>("zvt::ArchiveWriter::Problem");
    QPointer<RaceArchive> self(this);
    m_writer = std::make_unique<ArchiveWriter>(path, options, [self](const ArchiveWriter::Problem &p) {
        // From the writer's thread to this object's.
        if (self)
            QMetaObject::invokeMethod(self, [self, p] {
                if (self)
                    emit self->problem(p);
            }, Qt::QueuedConnection);
    });
    // The recorder goes with the events it hears (a race control replaced).
    m_recorder = new RaceRecorder(events, *m_writer, std::move(clockMs));
}

RaceArchive::~RaceArchive()
{
    delete m_recorder.data();
    m_writer.reset(); // writes what waits
    archivefile::close(m_readName);
}

QSqlDatabase RaceArchive::readConnection()
{
    m_writer->waitIdle(); // the writer has opened (and if need be made) the file
    if (QSqlDatabase::contains(m_readName))
        return QSqlDatabase::database(m_readName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_readName);
    db.setDatabaseName(m_path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000");
    if (m_writer->state() != archivefile::OpenState::Ready)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    db.open();
    return db;
}

std::optional<CutOffRace> RaceArchive::cutOffRace()
{
    m_writer->waitIdle();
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
    return db.isOpen() && archivereader::setStatus(db, raceId, QStringLiteral("interrupted"));
}
}
