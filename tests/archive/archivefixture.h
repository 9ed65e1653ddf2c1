#pragma once
// A race archive file in a temporary folder, a writer on it that tells its
// problems into a list, and small helpers to post a race and to look into
// the file from the test's own connection.
#include "archive/archivewriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace zvttest {

class ArchiveFixture {
public:
    ArchiveFixture() : path(dir.filePath(QStringLiteral("races.db"))) {}
    ~ArchiveFixture()
    {
        writer.reset();
        for (const QString &name : std::as_const(m_connections))
            QSqlDatabase::removeDatabase(name);
    }

    void startWriter(const zvt::archivefile::OpenOptions &options = {})
    {
        writer = std::make_unique<zvt::ArchiveWriter>(path, options, [this](const zvt::ArchiveWriter::Problem &p) {
            QMutexLocker lock(&m_mutex);
            m_problems.append(p);
        });
        writer->waitIdle();
    }
    QVector<zvt::ArchiveWriter::Problem> problems()
    {
        QMutexLocker lock(&m_mutex);
        return m_problems;
    }

    static zvt::RaceStart raceStart()
    {
        zvt::RaceStart s;
        s.modeEntry = 3;
        s.modeWord = QStringLiteral("SINGLE RACE");
        s.targetLaps = 50;
        s.lapsText = QStringLiteral("50");
        s.raceTimeMs = 300000;
        s.entries = {{1, 1, QStringLiteral("Anna"), QStringLiteral("Red"), QStringLiteral("1"), QString()},
                     {2, 2, QStringLiteral("Ben"), QStringLiteral("Blue"), QStringLiteral("2"), QString()}};
        return s;
    }
    void begin(int token)
    {
        zvt::ArchiveOp op;
        op.kind = zvt::ArchiveOp::Kind::BeginRace;
        op.token = token;
        op.start = raceStart();
        op.startedAt = QStringLiteral("2026-12-13T20:00:00");
        writer->post(op);
    }
    // Laps first..last of row 1 (car 1), 4 s each.
    void laps(int token, int first, int last)
    {
        for (int lap = first; lap <= last; ++lap) {
            zvt::ArchiveOp op;
            op.kind = zvt::ArchiveOp::Kind::Lap;
            op.token = token;
            op.lap.row = 1;
            op.lap.car = 1;
            op.lap.lap = lap;
            op.lap.lapMs = 4000;
            op.lap.totalMs = 4000 * lap;
            op.lap.raceMs = 4000 * lap;
            writer->post(op);
        }
    }
    void finish(int token)
    {
        zvt::ArchiveOp op;
        op.kind = zvt::ArchiveOp::Kind::Finish;
        op.token = token;
        op.status = QStringLiteral("ended");
        writer->post(op);
    }

    // A connection of the test's own (another user of the file).
    QSqlDatabase connection(const QString &options = QString())
    {
        const QString name = QStringLiteral("test-%1").arg(m_connections.size());
        m_connections << name;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(options);
        db.open();
        return db;
    }
    QVariant value(const QString &sql)
    {
        QSqlDatabase db = connection(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery q(db);
        const QVariant v = q.exec(sql) && q.next() ? q.value(0) : QVariant();
        q.finish();
        db.close();
        return v;
    }
    QByteArray fileHash() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<zvt::ArchiveWriter> writer;

private:
    QMutex m_mutex;
    QVector<zvt::ArchiveWriter::Problem> m_problems;
    QStringList m_connections;
};
}
