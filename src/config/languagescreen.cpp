/*
 * Builds the language selection screen: three clickable flags in a black frame, a yellow outline
 * behind the flag pointed at, and captions in the chosen language. Hovering a flag moves the
 * outline to it. Clicking a flag stores its number in setupdata, shows that language's captions
 * and updates the status line's date. Captions come from captionsFor and not from langtext, so
 * they switch at once. The program's texts follow the language only when the screen is left, which
 * loads the language, applies it to live timing and saves setup.dat.
 */
#include "config/languagescreen.h"
#include "shell/palette.h"
#include "shell/controls.h"
#include "shell/datafolder.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/livetiminghooks.h"
#include "shell/screenmanager.h"
#include "shell/sound.h"

#include <QFrame>
#include <QLabel>

namespace zvt {

namespace {

QLabel *makeCaption(QWidget *parent, const QString &name, int top)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    place(label, 360, top, 10335, 495);
    label->setAlignment(Qt::AlignCenter);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    // The caption lets mouse events through to whatever lies under it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

ShapeControl *makePanel(QWidget *parent, const QString &name, int top, int height)
{
    auto *panel = new ShapeControl(parent);
    panel->setObjectName(name);
    place(panel, 1320, top, 8415, height);
    panel->setFill(palette::darkGrey);
    return panel;
}

// The screen sizes these fonts itself: 10 points times the vertical scale,
// on every screen size (the common layout leaves them alone).
void setScaledFont(QWidget *w, double points)
{
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    // Points to pixels at 96 dpi: 10 points at a scale of 1.5 is 15 points, or 20 pixels, and
    // never less than 1.
    f.setPixelSize(qMax(1, qRound(points * 96.0 / 72.0)));
    // Clearing the design size keeps the common layout from resizing these fonts.
    w->setProperty("designPoints", QVariant());
    w->setFont(f);
}
}

LanguageScreen::LanguageScreen(QWidget *host)
    : ConfigScreen(QStringLiteral("sprachauswahl"), QStringLiteral("menue"), host)
{
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    place(m_frame, 2040, 2160, 11060, 5775);
    m_frame->setAutoFillBackground(true);
    QPalette pal = m_frame->palette();
    pal.setColor(QPalette::Window, Qt::black);
    m_frame->setPalette(pal);

    makePanel(m_frame, QStringLiteral("Shape1_0"), 720, 2055);
    makePanel(m_frame, QStringLiteral("Shape1_1"), 3360, 1695);

    // The outline lies under the flags: only its rim shows around the flag.
    m_highlight = new ShapeControl(m_frame);
    m_highlight->setObjectName(QStringLiteral("Shape2"));
    // The outline is 120 twips larger on each side: 1695 + 240 by 855 + 240.
    place(m_highlight, 2280 - 120, 1560 - 120, 1935, 1095);
    m_highlight->setOutline(palette::yellow, 4);
    m_highlight->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Index 0 is unused; flags are numbered 1 to 3, like the languages.
    const int flagLeft[4] = {0, 2280, 4680, 7080};
    for (int k = 1; k <= 3; ++k) {
        auto *flag = new Picture(m_frame);
        flag->setObjectName(QStringLiteral("sprachflagge_%1").arg(k));
        place(flag, flagLeft[k], 1560, 1695, 855);
        flag->load(flagFile(k));
        flag->setCursor(Qt::PointingHandCursor);
        connect(flag, &Picture::entered, this, [this, k] { pointAtFlag(k); });
        // A hover only moves the outline; a click chooses the language.
        connect(flag, &Picture::clicked, this, [this, k] { clickFlag(k); });
        m_flags[k] = flag;
    }

    m_instruction = makeCaption(m_frame, QStringLiteral("Label1"), 960);
    m_current = makeCaption(m_frame, QStringLiteral("Label2"), 3480);

    m_currentFlag = new Picture(m_frame);
    m_currentFlag->setObjectName(QStringLiteral("aktsprache"));
    place(m_currentFlag, 4800, 3960, 1455, 855);

    m_back = makeBackButton(12720, 10320);
}

LanguageScreen::Captions LanguageScreen::captionsFor(int language)
{
    switch (language) {
    case 1:
        return {QStringLiteral("FLAGGE ANKLICKEN UM DIE SPRACHE ZU \u00C4NDERN."),
                QStringLiteral("AKTUELLE SPRACHE"), QStringLiteral("MEN\u00DC")};
    case 2:
        return {QStringLiteral("CLICK FLAG TO CHANGE THE LANGUAGE.."), QStringLiteral("ACT. LANGUAGE"),
                QStringLiteral("MENU")};
    case 3:
        return {QStringLiteral("BANDERA PARA HACER LA LENGUA PARA CAMBIAR."),
                QStringLiteral("LENGUAJE ACTUAL"), QStringLiteral("REDRO")};
    default:
        // An unknown language gives empty captions.
        return {};
    }
}

QString LanguageScreen::flagFile(int language)
{
    switch (language) {
    case 1:
        return dataPath(QStringLiteral("_FLAGGEN/germany.png"));
    case 2:
        return dataPath(QStringLiteral("_FLAGGEN/united_kingdom.png"));
    case 3:
        return dataPath(QStringLiteral("_FLAGGEN/spain.png"));
    default:
        return QString();
    }
}

void LanguageScreen::fillTexts()
{
    const double sy = screens().scaley();
    setScaledFont(m_instruction, 10 * sy);
    setScaledFont(m_current, 10 * sy);
    const int language = configform().setupdata.intValue(setting::Language);
    showLanguage(language);
    pointAtFlag(language);
}

void LanguageScreen::showLanguage(int language)
{
    const Captions c = captionsFor(language);
    m_instruction->setText(c.instruction);
    m_current->setText(c.current);
    m_back->setCaption(buttonText(c.button));
    // Records the shown language's number on the current-flag picture.
    m_currentFlag->tag = QString::number(language);
    // Copies the chosen flag's picture only for a language from 1 to 3 whose flag loaded;
    // otherwise it clears the picture.
    if (language >= 1 && language <= 3 && m_flags[language]->hasPicture())
        m_currentFlag->load(m_flags[language]->path());
    else
        m_currentFlag->clearPicture();
}

void LanguageScreen::pointAtFlag(int language)
{
    // For a language outside 1 to 3 the outline stays where it was.
    if (language < 1 || language > 3)
        return;
    const Picture *flag = m_flags[language];
    const ScreenManager &sm = screens();
    // Flag positions are in pixels, so 120 twips is converted with the scale; at a scale of 1 that
    // is 8 pixels.
    m_highlight->move(flag->x() - qRound(120 * sm.scalex() / 15.0),
                      flag->y() - qRound(120 * sm.scaley() / 15.0));
}

void LanguageScreen::clickFlag(int language)
{
    playsound(QStringLiteral("hover_b1.wav"), 101);
    // Changed in memory only; setup.dat is written when the screen is left.
    configform().setupdata[setting::Language] = QString::number(language);
    showLanguage(language);
    // The status line's date follows the language at once.
    formatdate();
}

void LanguageScreen::beforeLeaving()
{
    // The language's texts are loaded only now, after the choice is final.
    loadlanguage();
    // The live page's words follow the language, for pages opened from now on.
    if (liveTimingHooks().applySettings)
        liveTimingHooks().applySettings();
    saveSettingsOrReport();
}
}
