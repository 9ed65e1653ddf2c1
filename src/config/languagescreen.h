#pragma once
#include "config/configscreen.h"

#include <array>

class QFrame;
class QLabel;

namespace zvt {
class Picture;
class ShapeControl;

// The language screen: a click on a flag sets the language setting, this
// screen's own captions (fixed per language, readable whichever language
// file is loaded) and the status line's date style at once; leaving loads
// the new language texts, saves and opens the main menu in that language.
class LanguageScreen : public ConfigScreen {
    Q_OBJECT
public:
    explicit LanguageScreen(QWidget *host);

    struct Captions {
        QString instruction;  // Label1
        QString current;      // Label2
        QString button;       // command10
    };
    // The three captions of a language number; empty for any other number.
    static Captions captionsFor(int language);
    // The flag file of a language number (1 German, 2 British, 3 Spanish).
    static QString flagFile(int language);

    void clickFlag(int language);
    void pointAtFlag(int language);

protected:
    void fillTexts() override;
    void beforeLeaving() override;

private:
    void showLanguage(int language);
    QFrame *m_frame;
    QLabel *m_instruction;
    QLabel *m_current;
    ShapeControl *m_highlight;
    std::array<Picture *, 4> m_flags{}; // index 1..3
    Picture *m_currentFlag;
    GradientButton *m_back;
};
}
