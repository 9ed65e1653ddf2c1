/*
 * Runs QTextToSpeech on its own thread behind the SpeechEngine interface. QtSpeechEngine forwards
 * say, stop and configure to a SpeechWorker as queued calls and relays the worker's signals back,
 * so callers never wait on the speech backend. The worker creates the backend on the first
 * configure and turns its state changes into ready, speaking and failed. A watchdog fails the
 * worker when a text never finishes, and a start watch fails the engine when no answer follows the
 * first configure within the start limit.
 */
#include "speech/qtspeechengine.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QThread>
#include <QTimer>
#include <QVoice>
#include <cstdio>

namespace zvt {
namespace {
// speech-dispatcher lists its voices when it starts: well under a second
// on a PC, more on a slow one.
constexpr int kStartLimitMs = 30000;
}

// Lives on the engine's thread and owns the QTextToSpeech there.
class SpeechWorker : public QObject {
    Q_OBJECT
public:
    explicit SpeechWorker(QString engineName) : m_engineName(std::move(engineName)), m_watchdog(this)
    {
        m_watchdog.setSingleShot(true);
        // A timeout turns a silent backend into a failure that nothing resets.
        connect(&m_watchdog, &QTimer::timeout, this,
                [this] { fail(QStringLiteral("the speech engine stopped answering")); });
    }

    void configure(const VoiceSettings &v)
    {
        // The backend is created on first use; once the worker has failed, every call is ignored.
        if (m_failed || (!m_tts && !create()))
            return;
        m_tts->setLocale(localeOf(v.language));
        const QList<QVoice> voices = m_tts->availableVoices();
        QStringList names;
        for (const QVoice &voice : voices) {
            names << voice.name();
            // A voice whose name matches is selected, and the full list of names is reported
            // either way.
            if (voice.name() == v.voice)
                m_tts->setVoice(voice);
        }
        emit voicesFound(names);
        // Rate comes in tenths and volume in percent: rate 5 gives 0.5, and volume 80 gives 0.8.
        m_tts->setRate(v.rate / 10.0);
        m_tts->setVolume(v.volume / 100.0);
        // ready is sent here only when the backend is already Ready; otherwise its later state
        // change sends it.
        if (m_tts->state() == QTextToSpeech::Ready)
            emit ready();
    }

    void say(const QString &text)
    {
        if (m_failed || !m_tts)
            return;
        // Generous: a slow voice takes about 130 ms a character.
        m_watchdog.start(8000 + 200 * int(std::min<qsizetype>(text.size(), 500)));
        m_tts->say(text);
    }

    void stop()
    {
        if (m_failed || !m_tts)
            return;
        // Cutting a text lets the state handler send ready. With nothing being said, ready is sent
        // at once, because the caller waits for it after a stop.
        if (m_tts->state() == QTextToSpeech::Speaking) {
            m_tts->stop(); // its change back to ready tells
            return;
        }
        m_watchdog.stop();
        emit ready();
    }

signals:
    void ready();
    void speaking();
    void failed(const QString &why);
    void voicesFound(const QStringList &voices);

private:
    static QLocale localeOf(int language)
    {
        switch (language) {
        // Language 1 picks German and 3 picks Spanish; every other value falls to British English.
        case 1: return QLocale(QLocale::German, QLocale::Germany);
        case 3: return QLocale(QLocale::Spanish, QLocale::Spain);
        default: return QLocale(QLocale::English, QLocale::UnitedKingdom);
        }
    }

    bool create()
    {
        const QStringList engines = QTextToSpeech::availableEngines();
        // A named engine that the system does not list fails here rather than falling back to the
        // default one.
        if (engines.isEmpty() || (!m_engineName.isEmpty() && !engines.contains(m_engineName)))
            return fail(QStringLiteral("no speech engine on this system"));
        m_tts = m_engineName.isEmpty() ? new QTextToSpeech(this) : new QTextToSpeech(m_engineName, this);
        if (m_tts->state() == QTextToSpeech::Error)
            return fail(m_tts->errorString().isEmpty() ? QStringLiteral("the speech engine did not start")
                                                       : m_tts->errorString());
        // Every later state change goes through here: Ready stops the watchdog, and Error fails
        // for good. Nothing is emitted once the worker has failed.
        connect(m_tts, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State s) {
            if (m_failed)
                return;
            switch (s) {
            case QTextToSpeech::Speaking:
                emit speaking();
                break;
            case QTextToSpeech::Ready:
                m_watchdog.stop();
                emit ready();
                break;
            case QTextToSpeech::Error:
                fail(m_tts->errorString().isEmpty() ? QStringLiteral("the speech engine failed") : m_tts->errorString());
                break;
            default:
                break;
            }
        });
        return true;
    }

    bool fail(const QString &why)
    {
        // Only the first failure is printed and signalled; later calls just return false, which
        // create passes on to its callers.
        if (!m_failed) {
            m_failed = true;
            m_watchdog.stop();
            std::fprintf(stderr, "zvt: spoken announcements are not available: %s\n", qPrintable(why));
            std::fflush(stderr);
            emit failed(why);
        }
        return false;
    }

    QString m_engineName;
    QTextToSpeech *m_tts = nullptr;
    QTimer m_watchdog; // a child: it goes to the engine's thread with the worker
    bool m_failed = false;
};

// The worker has no parent, so it can move to the speech thread; it is scheduled for deletion when
// the thread finishes. The first ready or failure disarms the start watch, and its timeout reports
// a failure only if nothing answered before it.
QtSpeechEngine::QtSpeechEngine(const QString &engineName, QObject *parent)
    : SpeechEngine(parent), m_thread(new QThread), m_worker(new SpeechWorker(engineName))
{
    m_startWatch = new QTimer(this);
    m_startWatch->setSingleShot(true);
    m_startWatch->setInterval(kStartLimitMs);
    connect(m_startWatch, &QTimer::timeout, this, [this] {
        if (!std::exchange(m_answered, true))
            emit failed(QStringLiteral("the speech engine did not answer"));
    });
    auto answered = [this] {
        m_startWatch->stop();
        m_answered = true;
    };
    connect(m_worker, &SpeechWorker::ready, this, answered);
    connect(m_worker, &SpeechWorker::failed, this, answered);
    m_thread->setObjectName(QStringLiteral("speech"));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &SpeechWorker::ready, this, &SpeechEngine::ready);
    connect(m_worker, &SpeechWorker::speaking, this, &SpeechEngine::speaking);
    connect(m_worker, &SpeechWorker::failed, this, &SpeechEngine::failed);
    connect(m_worker, &SpeechWorker::voicesFound, this, &SpeechEngine::voicesFound);
    m_thread->start();
}

QtSpeechEngine::~QtSpeechEngine()
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->stop(); }, Qt::QueuedConnection);
    m_thread->quit();
    // The destructor waits up to three seconds for the thread to finish before deleting it.
    if (m_thread->wait(3000)) {
        delete m_thread;
        return;
    }
    // A speech daemon that hangs keeps its thread: it is left to the end of
    // the process rather than the program waiting for it.
    std::fprintf(stderr, "zvt: the speech engine did not stop; left behind\n");
}

void QtSpeechEngine::say(const QString &text)
{
    // The text is captured by value in the queued call, which runs on the speech thread.
    QMetaObject::invokeMethod(m_worker, [w = m_worker, text] { w->say(text); }, Qt::QueuedConnection);
}

void QtSpeechEngine::stop()
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->stop(); }, Qt::QueuedConnection);
}

void QtSpeechEngine::configure(const VoiceSettings &voice)
{
    // Only a configure made before any answer arms the start watch, and a watch already running is
    // left alone.
    if (!m_answered && !m_startWatch->isActive())
        m_startWatch->start();
    QMetaObject::invokeMethod(m_worker, [w = m_worker, voice] { w->configure(voice); }, Qt::QueuedConnection);
}
}

#include "qtspeechengine.moc"
