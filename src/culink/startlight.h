#pragma once
#include <QString>
#include <QVector>
#include <array>

namespace zvt {
class CuPoller;

// What the start light screen shows and does while it holds a race: it polls
// port 1, follows the CU's start light state (position 11 of its answer),
// counts down with the red pairs and a voice, and at the end flushes the CU
// and releases the race (the poller's hold ends). A CU that was
// away (silent, or its port lost) releases the race with its first answer,
// which goes to the poller, and is not flushed: the laps it kept count. The screen is
// a view over this: it calls open() once, step() every 100 ms after its
// fade-in, and closes when finished() is true.
class StartLightSequence {
public:
    // The sequence of this poller's hold (not owned; it outlives the sequence).
    explicit StartLightSequence(CuPoller &poller) : m_poller(poller) {}
    // Plays "bremse.wav" on channel 104; all lights off.
    void open();
    // One step (`startlightstep`).
    void step();

    // Step ended the sequence ("NORMALES ENDE" seen and taken back): the
    // screen closes now.
    bool finished() const { return m_finished; }
    // The screen is closed from outside before the end (RACE MENU).
    void closeEarly() { m_finished = true; }

    QString label() const { return m_label; }          // `Label1`
    bool yellowShown() const { return m_yellow; }       // all five yellow lights
    bool redPairShown(int pair) const;                  // pairs 1..5
    int redPairsShown() const;

    // How long the fade-in takes before the first step, in ms: opacity steps
    // of 15 every 10 ms up to 195 (setting 13 is "0") or 255.
    static int fadeInMs();
    static int stepIntervalMs() { return 100; }

private:
    void show(int state);
    void end();

    CuPoller &m_poller;
    QVector<int> m_crossedMeanwhile; // cars whose crossing came since the last light state
    QString m_label = QStringLiteral("50");
    bool m_yellow = false;
    std::array<bool, 6> m_red{};
    bool m_finished = false;
    bool m_cuWasAway = false; // the hold was a silent CU or a lost port
    bool m_countdownRestarted = false; // the CU's stop was shown (state 9)
};
}
