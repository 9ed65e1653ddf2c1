#pragma once
// A race archive file in a temporary folder, a writer on it that tells its
// problems and outcomes into lists, and small helpers to post a race and to
// look into the file from the test's own connection.
#include "archive/archivewriter.h"
#include "archive/teamrows.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace zvttest {

// Takes a file of this program's schema back to an older version, as a
// program of that version made it: what came later dropped, the version
// set. False at the first statement refused.
inline bool takeBackSchema(QSqlDatabase &db, int version)
{
    QStringList sql;
    if (version < 7)
        sql << "DROP TABLE club_outbox" << "DROP TABLE club_outbox_confirmed";
    if (version < 6)
        sql << "DROP TABLE race_team_changes" << "DROP TABLE race_teams";
    if (version < 5)
        sql << "DROP TABLE series_events";
    if (version < 4)
        sql << "DROP TABLE club_event_drivers" << "DROP TABLE club_event_heats" << "DROP TABLE club_events"
            << "DROP TABLE driver_pool";
    if (version < 3)
        sql << "DROP TABLE decisions" << "ALTER TABLE standings DROP COLUMN mark"
            << "ALTER TABLE standings DROP COLUMN disqualified";
    if (version < 2)
        sql << "DROP TABLE series_races" << "DROP TABLE series";
    sql << QStringLiteral("PRAGMA user_version = %1").arg(version);
    QSqlQuery q(db);
    for (const QString &statement : sql)
        if (!q.exec(statement))
            return false;
    return true;
}

// A pool driver as the screens would hand one over.
inline zvt::PoolDriver poolDriver(qint64 id, const QString &name, const QString &car = QString(),
                                  const QString &flag = QString(), const QString &club = QString(), int number = 0)
{
    zvt::PoolDriver d;
    d.id = id;
    d.name = name;
    d.car = car;
    d.flag = flag;
    d.club = club;
    d.number = number;
    return d;
}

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
        writer = std::make_unique<zvt::ArchiveWriter>(
            path, options,
            [this](const zvt::ArchiveWriter::Problem &p) {
                QMutexLocker lock(&m_mutex);
                m_problems.append(p);
            },
            [this](const zvt::ArchiveWriter::Outcome &o) {
                QMutexLocker lock(&m_mutex);
                m_outcomes.append(o);
            });
        writer->waitIdle();
    }
    QVector<zvt::ArchiveWriter::Problem> problems()
    {
        QMutexLocker lock(&m_mutex);
        return m_problems;
    }
    // Posts an operation of the club (an event, a heat link, the pool),
    // waits until it is written, and gives what became of it.
    zvt::ArchiveWriter::Outcome written(zvt::ArchiveOp op)
    {
        op.request = ++m_request;
        writer->post(op);
        writer->waitIdle();
        return outcome(op.request);
    }
    // What became of an operation posted with this request number.
    zvt::ArchiveWriter::Outcome outcome(int request)
    {
        QMutexLocker lock(&m_mutex);
        for (const auto &o : std::as_const(m_outcomes))
            if (o.request == request)
                return o;
        zvt::ArchiveWriter::Outcome none;
        none.reason = QStringLiteral("no outcome told");
        return none;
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
    void finish(int token, const QVector<zvt::StandingLine> &standings = {})
    {
        zvt::ArchiveOp op;
        op.kind = zvt::ArchiveOp::Kind::Finish;
        op.token = token;
        op.status = QStringLiteral("ended");
        op.standings = standings;
        writer->post(op);
    }
    // A race that writes into every table of a race: its drivers, a first
    // crossing, three laps, a decision, the standings (and, ended, the
    // series that take every new race).
    void wholeRace(int token)
    {
        begin(token);
        zvt::ArchiveOp started;
        started.kind = zvt::ArchiveOp::Kind::Event;
        started.token = token;
        started.event = QStringLiteral("started");
        started.row = 1;
        started.car = 1;
        started.cuTimerMs = 1000;
        writer->post(started);
        laps(token, 1, 3);
        zvt::ArchiveOp decide;
        decide.kind = zvt::ArchiveOp::Kind::Decide;
        decide.token = token;
        decide.decision.id = 1;
        decide.decision.kind = zvt::Decision::Kind::Warning;
        decide.decision.row = 2;
        decide.decision.car = 2;
        decide.decision.reason = QStringLiteral("contact");
        writer->post(decide);
        finish(token, {{1, 1, QStringLiteral("Anna"), QStringLiteral("Red"), 3, 12000, 4000, 1, false, {}, false},
                       {2, 2, QStringLiteral("Ben"), QStringLiteral("Blue"), 0, 0, 0, 0, false, {}, false}});
    }
    // A file holding one whole race (race 1), its writer gone: ready to be
    // taken back to an older schema and opened again.
    void oneRaceWritten()
    {
        startWriter();
        wholeRace(1);
        writer->waitIdle();
        writer.reset();
    }
    // A team race's teams (JSON the archive keeps as given) and a driver
    // change, as the team race posts them with its race.
    void teams(int token, const QByteArray &json, const QVector<zvt::teamrows::Change> &changes)
    {
        zvt::ArchiveOp op;
        op.kind = zvt::ArchiveOp::Kind::TeamSetup;
        op.token = token;
        op.teamsJson = json;
        writer->post(op);
        for (const zvt::teamrows::Change &c : changes) {
            zvt::ArchiveOp change;
            change.kind = zvt::ArchiveOp::Kind::TeamChange;
            change.token = token;
            change.raceMs = c.raceMs;
            change.row = c.row;
            change.driver = c.driver;
            writer->post(change);
        }
    }
    // The club's operations as the program's archive posts them.
    static zvt::ArchiveOp saveEvent(int eventToken, const QByteArray &json, const QString &status = QStringLiteral("running"),
                                    const QMap<int, qint64> &poolDrivers = {})
    {
        zvt::ArchiveOp op;
        op.kind = zvt::ArchiveOp::Kind::SaveEvent;
        op.eventToken = eventToken;
        op.eventName = QStringLiteral("CLUB NIGHT");
        op.eventJson = json;
        op.status = status;
        op.poolDrivers = poolDrivers;
        return op;
    }
    static zvt::ArchiveOp linkHeat(int eventToken, int heat, int raceToken)
    {
        zvt::ArchiveOp op;
        op.kind = zvt::ArchiveOp::Kind::LinkHeat;
        op.eventToken = eventToken;
        op.heat = heat;
        op.raceToken = raceToken;
        return op;
    }
    static zvt::ArchiveOp pool(zvt::ArchiveOp::Kind kind, const zvt::PoolDriver &driver)
    {
        zvt::ArchiveOp op;
        op.kind = kind;
        op.poolDriver = driver;
        return op;
    }

    // Runs statements on the test's own connection; false with the first error.
    bool execAll(const QStringList &statements, QString *error = nullptr)
    {
        QSqlDatabase db = connection();
        bool ok = true;
        for (const QString &sql : statements) {
            QSqlQuery q(db);
            if (!q.exec(sql)) {
                if (error)
                    *error = sql + QStringLiteral(": ") + q.lastError().text();
                ok = false;
                break;
            }
        }
        db.close();
        return ok;
    }

    // A connection of the test's own (another user of the file).
    QSqlDatabase connection(const QString &options = QString(), const QString &file = QString())
    {
        const QString name = QStringLiteral("test-%1").arg(m_connections.size());
        m_connections << name;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file.isEmpty() ? path : file);
        db.setConnectOptions(options);
        db.open();
        return db;
    }
    QVariant value(const QString &sql, const QString &file = QString())
    {
        QSqlDatabase db = connection(QStringLiteral("QSQLITE_OPEN_READONLY"), file);
        QSqlQuery q(db);
        const QVariant v = q.exec(sql) && q.next() ? q.value(0) : QVariant();
        q.finish();
        db.close();
        return v;
    }
    // A file's schema as written and the rows of each of its tables: two
    // files with the same contents give the same text.
    QString contents(const QString &file)
    {
        QSqlDatabase db = connection(QStringLiteral("QSQLITE_OPEN_READONLY"), file);
        QStringList out;
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
        while (q.next()) {
            out << q.value(2).toString();
            if (q.value(0).toString() != QLatin1String("table"))
                continue;
            QSqlQuery rows(db);
            rows.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(q.value(1).toString()));
            while (rows.next())
                for (int c = 0; c < rows.record().count(); ++c)
                    out << rows.value(c).toString();
        }
        q.finish();
        db.close();
        return out.join(QLatin1Char('|'));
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
    QVector<zvt::ArchiveWriter::Outcome> m_outcomes;
    int m_request = 0;
    QStringList m_connections;
};
}
