/*
 * Shows a yes/no question as a modal dialog built on the shared message dialog. fillCaptions
 * splits the question from tempform().temp21 each time it opens, and the first of YES, NO or Esc
 * records the answer and fades the screen out.
 */
#include "online/askscreen.h"
#include "online/messagedialog.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screenmanager.h"

#include <QFrame>

namespace zvt {
namespace {
// Laid out like the info screen, one button more.
constexpr int kWidth = 7695;
constexpr int kHeight = 3120;
}

AskScreen::AskScreen(QWidget *host) : Screen(QStringLiteral("askshow"), host)
{
    setDialog(true);
    const MessageDialog d = makeMessageDialog(this, kWidth, kHeight, 1320, 12, true);
    m_frame = d.frame;
    m_title = d.title;
    m_text = d.text;
    m_yes = makeDialogButton(m_frame, "yes", 1440, 2160);
    // NO sits as far from the right edge as YES sits from the left: 7695 - 1440 - 2055 = 4200,
    // where 2055 is the dialog button's width.
    m_no = makeDialogButton(m_frame, "no", kWidth - 1440 - 2055, 2160);
    connect(m_yes, &GradientButton::clicked, this, [this] { answerWith(true); });
    connect(m_no, &GradientButton::clicked, this, [this] { answerWith(false); });
}

void AskScreen::fillCaptions()
{
    // Reset on each opening, so a yes from an earlier question never carries over.
    m_answer = false;
    const QStringList parts = tempform().temp21.caption.split(QLatin1Char('\t'));
    // The answers' own captions when the question brings them.
    m_yes->setCaption(parts.value(2).isEmpty() ? langtext(96) : parts.value(2));
    m_no->setCaption(parts.value(3).isEmpty() ? langtext(97) : parts.value(3));
    m_title->setCaption(QLatin1Char(' ') + parts.value(0));
    m_text->setText(parts.value(1));
}

bool AskScreen::escape()
{
    answerWith(false);
    return true;
}

void AskScreen::answerWith(bool yes)
{
    // Only the first answer counts; a second click during the fade changes nothing.
    if (isClosing())
        return;
    m_answer = yes;
    fadeout(this, fadeOutStart, 15);
    closeScreen();
}

QWidget *AskScreen::initialKeyboardFocus() const
{
    return m_no;
}
}
