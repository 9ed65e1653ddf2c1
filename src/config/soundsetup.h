#pragma once
#include "config/configscreen.h"

namespace zvt {
// SOUND SETUP: sound on ("0") or off ("1"), and the spoken announcements:
// on or off, the voice (stepped through the system's voices of the
// program's language), rate and volume, and which groups are said (race,
// laps, fuel, records), and the positions every 1, 2 or 5 minutes of race
// time or not. A change takes effect at once; LISTEN says a sample. Where
// the system cannot speak, the screen says so and why.
class SoundSetupScreen : public ConfigScreen {
    Q_OBJECT
public:
    explicit SoundSetupScreen(QWidget *host);
    ~SoundSetupScreen() override;

    HoverLabel *voiceLabel() const { return m_voice; }
    HoverLabel *voiceStep(int direction) const { return direction < 0 ? m_voicePrev : m_voiceNext; }
    HoverLabel *groupToggle(int group) const { return m_groups.value(group); }
    // OFF, 1, 2, 5 minutes.
    HoverLabel *positionsChoice(int index) const { return m_positions.value(index); }
    HoverLabel *statusLabel() const { return m_status; }
    GradientButton *listenButton() const { return m_listen; }

protected:
    void fillTexts() override;
    void beforeLeaving() override;

private:
    void apply();
    void showStatus();
    void stepVoice(int direction);
    void toggleGroup(int group);
    void choosePositions(int minutes);
    void clampValue(int row, int setting, int low, int high);

    GradientButton *m_title;
    GradientButton *m_back;
    GradientButton *m_listen;
    HoverLabel *m_voice;
    HoverLabel *m_voicePrev;
    HoverLabel *m_voiceNext;
    QVector<HoverLabel *> m_groups;
    QVector<HoverLabel *> m_positions;
    HoverLabel *m_status;
};
}
