#include "culink/startlight.h"
#include "culink/cuframer.h"
#include "culink/cumessage.h"
#include "culink/cupoll.h"
#include "culink/portservice.h"
#include "shell/holders.h"
#include "shell/sound.h"

namespace zvt {
namespace {
const QString kNormalEnd = QStringLiteral("NORMALES ENDE");
}

void StartLightSequence::open()
{
    m_label = QStringLiteral("50");
    m_yellow = false;
    m_red.fill(false);
    m_finished = false;
    m_cuWasAway = false;
    m_countdownRestarted = false;
    // A new hold starts from no light: the state an earlier hold ended with
    // would otherwise look like a change and end this one at once.
    configform().temp3.tag = QStringLiteral("0");
    playsound(QStringLiteral("bremse.wav"), 104);
}

bool StartLightSequence::redPairShown(int pair) const
{
    return pair >= 1 && pair <= 5 && m_red[size_t(pair)];
}

int StartLightSequence::redPairsShown() const
{
    int n = 0;
    for (int k = 1; k <= 5; ++k)
        n += m_red[size_t(k)] ? 1 : 0;
    return n;
}

int StartLightSequence::fadeInMs()
{
    const int limit = configform().setupdata[setting::StartLightTransparent] == QLatin1String("0") ? 200 : 255;
    int steps = 0;
    for (int opacity = 0; opacity <= limit; opacity += 15)
        ++steps;
    return steps * 10;
}

void StartLightSequence::step()
{
    if (m_finished)
        return;
    ConfigForm &cf = configform();

    // Poll port 1 and read the answer to the previous step's poll;
    // a missing or failing port reads as nothing.
    QByteArray raw;
    if (PortService *port = cf.MSComm[1]) {
        // A port that closed itself (a pulled USB cable) is opened again at
        // every step, so a CU plugged back in is found and the race resumes.
        if (!port->isOpen()) {
            bool ok = false;
            const int com = cf.portlist.value(1).trimmed().toInt(&ok);
            if (ok)
                port->setComNumber(com);
            port->open();
        }
        port->write(cu::pollCommand());
        raw = port->readAll();
    }
    const QString answer = cu::fromBytes(raw);

    // The state to show: at the first step after the CU stopped the race, 9
    // (the countdown again); when the CU is back, 7; otherwise the CU's
    // start light.
    const CuPoller &poller = m_poller;
    int s = 0;
    if (poller.hold() == CuPoller::Hold::Chaos && !m_countdownRestarted) {
        m_label = QStringLiteral("36");
        cf.temp3.tag = QStringLiteral("0");
        s = 9;
        m_countdownRestarted = true;
    } else if (poller.cuAway() && !cu::isNoAnswer(raw)) {
        // The CU is back. Its first answer may be a lap it kept while away:
        // the poller takes it, and no flush throws the others away.
        m_poller.keepRead(1, raw);
        m_cuWasAway = true;
        m_label = QStringLiteral("0");
        cf.temp3.tag = QStringLiteral("0");
        s = 7;
    } else if (poller.cuAway()) {
        return; // still away: only an answer ends this hold
    } else {
        // A crossing is no light state (its characters would read as one).
        // It waits: a status after it that still shows the lights on makes
        // it a jump start; lights out by then leave the car the benefit of
        // the doubt (it may have crossed just after).
        bool crossed = false;
        for (const QString &piece : cu::trimAcknowledgement(answer).split(QLatin1Char('$'), Qt::SkipEmptyParts)) {
            const auto lap = cu::decodeLap(piece + QLatin1Char('$'));
            if (lap || cu::isLapShaped(piece))
                crossed = true;
            if (lap)
                m_crossedMeanwhile.append(lap->car);
        }
        if (crossed)
            return;
        s = cu::startLightOf(answer);
        if (s >= 1 && s <= 6)
            for (int car : m_crossedMeanwhile)
                m_poller.noteEarlyCrossing(car);
        m_crossedMeanwhile.clear();
    }

    // An unchanged state needs nothing.
    if (s == cf.temp3.tag.trimmed().toInt())
        return;
    show(s);
    cf.temp3.tag = QString::number(s);
    if (m_label.trimmed().toInt() > 0)
        return;
    end();
}

void StartLightSequence::show(int s)
{
    static const char *const kVoice[] = {"", "", "five.wav", "four.wav", "three.wav", "two.wav", "one.wav"};
    if (s == 1) {
        m_label = QStringLiteral("50");
        playsound(QStringLiteral("rot.wav"), 40);
        m_yellow = true;
    } else if (s >= 2 && s <= 6) {
        m_label = QString::number(7 - s);
        playsound(QStringLiteral("rot.wav"), 39 + s);
        playsound(QString::fromLatin1(kVoice[s]), 40);
        if (s == 2)
            m_yellow = false;
        m_red[size_t(s - 1)] = true;
    } else if (s == 0 || s == 7) {
        m_label = QStringLiteral("0");
    }
}

void StartLightSequence::end()
{
    ConfigForm &cf = configform();
    playsound(QStringLiteral("start.wav"), 104);
    cf.temp4.tag = kNormalEnd;
    // After the CU's own start sequence its answers are settled first; laps
    // a CU kept while it was away are real and wait for the poller.
    if (!m_cuWasAway)
        m_poller.flush();
    m_poller.releaseHold();
    // The screen's timer sees the end mark, takes it back and closes.
    if (cf.temp4.tag == kNormalEnd) {
        cf.temp4.tag.clear();
        m_finished = true;
    }
}
}
