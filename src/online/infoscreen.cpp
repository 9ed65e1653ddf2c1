/*
 * Shows a one-button message as a modal dialog on the shared message frame. fillCaptions reads
 * "title TAB text" from tempform().temp21 each time it opens, and the button, Esc or Alt+F4 fade
 * the dialog out and close it once.
 */
#include "online/infoscreen.h"
#include "online/messagedialog.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screenmanager.h"

#include <QFrame>

namespace zvt {
namespace {
// The dialog in the 1024 x 768 design, centred; the layout scales it with
// the screen, so it stays centred on any screen.
constexpr int kWidth = 7695;
constexpr int kHeight = 2880;
}

InfoScreen::InfoScreen(QWidget *host) : Screen(QStringLiteral("infoshow"), host)
{
    setDialog(true);
    const MessageDialog d = makeMessageDialog(this, kWidth, kHeight, 975, 9.75, false);
    m_frame = d.frame;
    m_title = d.title;
    m_text = d.text;
    m_button = makeDialogButton(m_frame, "command10", 2880, 1920);
    connect(m_button, &GradientButton::clicked, this, &InfoScreen::close);
}

void InfoScreen::fillCaptions()
{
    m_button->setCaption(langtext(82, QStringLiteral("WEITER")));
    // A text without a TAB gives an empty body, because parts.value returns an empty string past
    // the end.
    const QStringList parts = tempform().temp21.caption.split(QLatin1Char('\t'));
    m_title->setCaption(QLatin1Char(' ') + parts.value(0));
    m_text->setText(parts.value(1));
}

void InfoScreen::close()
{
    if (isClosing())
        return;
    fadeout(this, fadeOutStart, 15);
    closeScreen();
}
}
