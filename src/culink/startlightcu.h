#pragma once
#include "culink/cupoll.h"
#include "culink/startlight.h"
#include "shell/screen.h"

#include <QTimer>
#include <array>

class QLabel;

namespace zvt {
class Picture;

// The start light screen `startlightcu`: while the CU link holds a race it
// mirrors the CU's start light (yellow lights, red pairs, the countdown
// number and voice) and releases the race when the CU starts again. It is
// a view over StartLightSequence, which polls port 1 every 100 ms.
class StartLightScreen : public Screen {
    Q_OBJECT
public:
    // The start light of this poller's hold (it outlives the screen).
    StartLightScreen(CuPoller &poller, QWidget *parent = nullptr);
    ~StartLightScreen() override;

    const StartLightSequence &sequence() const { return m_sequence; }
    QLabel *label1() const { return m_label; }
    // What the screen says while the CU is away (silent or its port lost);
    // hidden otherwise.
    QLabel *message() const { return m_message; }
    Picture *gelb(int i) const { return m_gelb.at(size_t(i)); }    // 0..4
    Picture *gruen(int i) const { return m_gruen.at(size_t(i)); }  // 0..4
    Picture *rot1(int i) const { return m_rot1.at(size_t(i)); }    // 0..4
    Picture *rot2(int i) const { return m_rot2.at(size_t(i)); }    // 0..4

    // One step of the sequence (what Timer2 runs); closes the screen at its end.
    void step();
    QTimer Timer2;

protected:
    void fillCaptions() override;
    void runFadeIn() override;
    void afterFadeIn() override;

private:
    void showLights();

    CuPoller &m_poller;
    StartLightSequence m_sequence{m_poller};
    QLabel *m_label;
    QLabel *m_message;
    std::array<Picture *, 5> m_gelb{};
    std::array<Picture *, 5> m_gruen{};
    std::array<Picture *, 5> m_rot1{};
    std::array<Picture *, 5> m_rot2{};
};
}
