#pragma once
#include "shell/backgroundrotation.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace zvt {
class Picture;

// The first window of the program: it prepares the data folder, settings,
// holders, driver list and language texts, shows the rotating background
// picture behind every other screen, and ends the program with a fade-out.
class StartScreen : public QWidget {
    Q_OBJECT
public:
    explicit StartScreen(QWidget *parent = nullptr);

    // Steps run while loading, supplied by the subsystems that own them.
    std::function<void()> loadDriverList;
    std::function<void()> loadLanguage;
    // Runs after the fade-in (the status line and its start-up chain).
    std::function<void()> afterFadeIn;
    // Random number in [0, 1) for the first picture; seeded from the clock.
    std::function<double()> random01;
    // Asked before the window closes (what Alt+F4 sends); false keeps it
    // open. Unset: it closes.
    std::function<bool()> mayClose;

    // The whole loading sequence; the window is still transparent after it.
    void load(int screenWidth, int screenHeight);

    int backpictureindex() const { return m_rotation.index(); }
    const BackgroundRotation &rotation() const { return m_rotation; }
    Picture *startbackimage() const { return m_image; }

    int opacity() const { return m_opacity; }
    std::function<void(int)> onOpacity;

    QTimer Timer0;  // fade-in, then the status line
    QTimer Timer1;  // background rotation
    QTimer Timer2;  // fade-out and program end

    // One tick of the background rotation (what Timer1 runs).
    void rotateBackground();
    // Fade-out and program end (what Timer2 runs).
    void endProgram();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Esc that no screen took (the focus is on no screen): the topmost one
    // gets it.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setOpacity(int value);
    void fade(const QVector<int> &steps);
    Picture *m_image;
    BackgroundRotation m_rotation;
    QRandomGenerator m_random;
    int m_opacity = 255;
};
}
