/*
 * Bridges race events to a sender object that lives on its own named thread. The constructor reads
 * this track's kept outbox from the archive and picks the sequence number to continue after. It
 * wires the sender's keep and confirm hooks to the archive, starts the thread and queues begin()
 * as the first task. Each race-event handler copies what it needs on the race's thread, then posts
 * a closure that builds the message from the sender's LiveState and adds it. Status comes back
 * under a mutex, and the destructor queues finish() before stopping the thread.
 */
#include "clubnet/clubpublisher.h"
#include "archive/racearchive.h"
#include "clubnet/clubsender.h"
#include "live/livetiming.h"
#include "race/decision.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace zvt {

ClubPublisher::ClubPublisher(RaceEvents &events, const ClubLinkSettings &settings, RaceArchive *archive,
                             QObject *parent)
    : QObject(parent), m_settings(settings)
{
    // Registered under its namespaced name so that statusChanged, whose argument is spelled
    // zvt::ClubLinkStatus, can be used with queued connections across threads.
    qRegisterMetaType<ClubLinkStatus>("zvt::ClubLinkStatus");
    const QString channel = settings.channel();
    qint64 lastSeq = 0;
    std::map<qint64, QByteArray> backlog;
    ClubSender::Outbox outbox;
    if (archive) {
        QString error;
        // outgoing() gives the channel's highest sequence number and the messages not yet
        // confirmed. A read error becomes the status's first problem, but the publisher still
        // starts with whatever came back.
        const outboxrows::Kept kept = archive->outgoing(channel, &error);
        if (!error.isEmpty())
            m_status.lastError = QStringLiteral("the outbox in the race archive cannot be read: %1").arg(error);
        lastSeq = kept.lastSeq;
        for (const outboxrows::Message &m : kept.backlog)
            backlog.emplace(m.seq, m.json);
        // Posted to the archive's writer: nothing waits for the disk.
        outbox.keep = [archive, channel](qint64 seq, const QByteArray &json) { archive->keepOutgoing(channel, seq, json); };
        outbox.confirm = [archive, channel](qint64 seq) { archive->confirmOutgoing(channel, seq); };
    }
    // Nothing kept for this track: the clock in ms times 1000, so 1,700,000,000,000 ms gives a
    // first number after 1,700,000,000,000,000.
    if (lastSeq == 0)
        lastSeq = QDateTime::currentMSecsSinceEpoch() * 1000;

    m_thread.setObjectName(QStringLiteral("club link"));
    // Made here, then moved to m_thread. From now on it is only touched through queued calls, and
    // it is deleted by deleteLater when the thread finishes, not by this object.
    m_sender = new ClubSender(settings, std::move(outbox));
    m_sender->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_sender, &QObject::deleteLater);
    // Kept where any thread reads it; a screen hears of ups, downs and problems.
    connect(m_sender, &ClubSender::statusChanged, this,
            [this](const ClubLinkStatus &s) {
                // Runs on the sender's thread (direct connection). The copy is stored under the
                // mutex for status(), and it is only passed on when up or the error text changes,
                // so changes in the counts alone stay silent.
                bool news = false;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    news = s.up != m_status.up || s.lastError != m_status.lastError;
                    m_status = s;
                }
                if (news)
                    QMetaObject::invokeMethod(this, [this, s] { emit statusChanged(s); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    m_thread.start();
    // begin() is the first task in the sender's queue, so every event posted later finds the
    // sequence and backlog already set.
    post([lastSeq, backlog](ClubSender &s) { s.begin(lastSeq, backlog); });

    connect(&events, &RaceEvents::raceStarted, this, [this](const RaceStart &start) {
        keepDrivers(start);
        // modeText is read when each race starts, so it may be set after construction.
        const QString mode = modeText ? modeText(start) : start.modeWord;
        post([start, mode](ClubSender &s) { s.add(s.state().started(start, mode)); });
    });
    connect(&events, &RaceEvents::raceResumed, this, [this](const RaceStart &start, qint64 raceMs, const ResumePoint &point) {
        keepDrivers(start);
        const QString mode = modeText ? modeText(start) : start.modeWord;
        // The live lines at the resume point are worked out here, on the race's thread, before
        // posting.
        const QVector<LiveState::Line> atCut = liveLinesAtCut(start, point);
        post([start, mode, raceMs, atCut](ClubSender &s) { s.add(s.state().resumed(start, mode, raceMs, atCut)); });
    });
    connect(&events, &RaceEvents::lapCounted, this, [this](const LapCount &lap) {
        // The PC clock is read when the lap is counted, not when the sender gets to it. It is only
        // added to a non-empty event, since add() drops empty ones.
        const qint64 at = QDateTime::currentMSecsSinceEpoch();
        post([lap, at](ClubSender &s) {
            QJsonObject event = s.state().lap(lap);
            if (!event.isEmpty())
                event.insert(QStringLiteral("countedAt"), at);
            s.add(event);
        });
    });
    connect(&events, &RaceEvents::carOut, this, [this](int row, RaceEvents::OutReason why, qint64 raceMs) {
        post([=](ClubSender &s) { s.add(s.state().out(row, why, raceMs)); });
    });
    connect(&events, &RaceEvents::paused, this, [this](qint64 raceMs) {
        post([=](ClubSender &s) { s.add(s.state().phase(LiveState::Phase::Paused, raceMs)); });
    });
    connect(&events, &RaceEvents::resumed, this, [this](qint64 raceMs) {
        post([=](ClubSender &s) { s.add(s.state().phase(LiveState::Phase::Running, raceMs)); });
    });
    connect(&events, &RaceEvents::holdBegan, this, [this](RaceEvents::Hold why, qint64 raceMs) {
        // Any hold other than CuOut or LinkLost is sent as cuStopped.
        const QString text = why == RaceEvents::Hold::CuOut      ? QStringLiteral("cuOut")
                             : why == RaceEvents::Hold::LinkLost ? QStringLiteral("linkLost")
                                                                 : QStringLiteral("cuStopped");
        post([=](ClubSender &s) { s.add(s.state().phase(LiveState::Phase::Held, raceMs, text)); });
    });
    connect(&events, &RaceEvents::holdEnded, this, [this](qint64 raceMs) {
        post([=](ClubSender &s) { s.add(s.state().phase(LiveState::Phase::Running, raceMs)); });
    });
    connect(&events, &RaceEvents::raceEnded, this, [this](const QVector<StandingLine> &standings, qint64 raceMs) {
        post([=](ClubSender &s) { s.add(s.state().ended(standings, raceMs)); });
    });
    connect(&events, &RaceEvents::raceAbandoned, this,
            [this](qint64 raceMs) { post([=](ClubSender &s) { s.add(s.state().leftRace(raceMs)); }); });
    // A cut-off race leaves the race in the message just as an abandoned one does.
    connect(&events, &RaceEvents::raceCutOff, this,
            [this](qint64 raceMs) { post([=](ClubSender &s) { s.add(s.state().leftRace(raceMs)); }); });
    connect(&events, &RaceEvents::carCorrected, this, [this](const CorrectedCar &car) {
        post([car](ClubSender &s) { s.add(s.state().corrected(car)); });
    });
    connect(&events, &RaceEvents::decided, this, [this](const Decision &d) {
        // Worded with the driver of the decision's row from the last start or resume; an unknown
        // row gives an empty name.
        const QString line = decisionLine(d, m_drivers.value(d.row));
        post([d, line](ClubSender &s) { s.add(s.state().decided(d, line)); });
    });
    connect(&events, &RaceEvents::recordLap, this, [this](int row, qint64 lapMs, RaceEvents::Record kind, qint64) {
        post([=](ClubSender &s) { s.add(s.state().record(row, lapMs, kind)); });
    });
}

ClubPublisher::~ClubPublisher()
{
    // "offline" said on the link's way out, after what was queued before.
    post([](ClubSender &s) { s.finish(); });
    // wait() blocks until the sender's thread has stopped, so no sender task runs after this
    // object is gone.
    m_thread.quit();
    m_thread.wait();
}

void ClubPublisher::keepDrivers(const RaceStart &start)
{
    // Replaced on each start or resume, so decisions are only worded with the current race's
    // drivers.
    m_drivers.clear();
    for (const RaceEntry &e : start.entries)
        m_drivers.insert(e.row, e.driver);
}

void ClubPublisher::post(std::function<void(ClubSender &)> fn)
{
    ClubSender *sender = m_sender;
    // Queued tasks run on the sender's thread in the order posted, which keeps the events in
    // order.
    QMetaObject::invokeMethod(sender, [sender, fn = std::move(fn)] { fn(*sender); }, Qt::QueuedConnection);
}

ClubLinkStatus ClubPublisher::status() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

bool ClubPublisher::waitConfirmed(int ms)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        bool done = false;
        ClubSender *sender = m_sender;
        // Blocks until the sender answers on its own thread, so this must not be called on that
        // thread. True needs an empty backlog and a live connection, so a link that is down never
        // counts as confirmed. It polls every 20 ms until ms has passed; with ms 0 it asks once.
        QMetaObject::invokeMethod(sender, [sender, &done] { done = sender->allConfirmed(); },
                                  Qt::BlockingQueuedConnection);
        if (done)
            return true;
        if (waited.elapsed() >= ms)
            return false;
        QThread::msleep(20);
    }
}
}
