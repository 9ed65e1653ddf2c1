#pragma once
#include "shell/palette.h"
#include "config/configscreen.h"

#include <array>

class QFrame;

namespace zvt {
class Picture;

// The CU setup screen: eight slots showing which serial devices the last
// port search found, and SEARCH CU to search again. While it is open,
// tempform().cusetupactive reads "JA" and the search hides the question
// mark of each slot it fills, with a click.
class CuSetupScreen : public ConfigScreen {
    Q_OBJECT
public:
    explicit CuSetupScreen(QWidget *host);
    ~CuSetupScreen() override;

    // SEARCH CU: question marks up, 200 ms, the search, strips refreshed,
    // question marks down; both buttons stay disabled throughout.
    void searchAgain();
    // The caption strips from the status line's CU slots.
    void refreshSlots();
    // Search feedback: the device for CU port index r was found.
    void hideQuestionMark(int r);

    static QColor foundColour() { return palette::midGrey; } // white text reads on it
    static QColor missingColour() { return QColor(225, 225, 225); }

protected:
    void fillTexts() override;
    void beforeLeaving() override;

private:
    GradientButton *m_title;
    GradientButton *m_search;
    GradientButton *m_back;
    std::array<Picture *, 9> m_questionMarks{}; // 1..8
    std::array<HoverLabel *, 9> m_strips{};     // 1..8
};
}
