/*
 * Builds the screen shown while the web browser has an advertiser's page open. It has a title bar
 * and one button whose click leaves for the main menu, guarded so that a click during closing does
 * nothing.
 */
#include "online/browserscreen.h"
#include "shell/palette.h"
#include "shell/controls.h"
#include "shell/language.h"

namespace zvt {

BrowserScreen::BrowserScreen(QWidget *host) : Screen(QStringLiteral("browserform"), host)
{
    m_title = new GradientButton(this);
    m_title->setObjectName(QStringLiteral("roLabel1"));
    place(m_title, 11280, 960, 3855, 735);
    setDesignFont(m_title, QStringLiteral("Arial"), 9.75, true);
    m_title->setGradient(QColor(0, 0, 0), palette::darkRed);
    m_title->setCursor(Qt::ArrowCursor);

    m_button = new GradientButton(this);
    m_button->setObjectName(QStringLiteral("command10"));
    place(m_button, 13080, 1800, 2055, 735);
    setDesignFont(m_button, QStringLiteral("Arial"), 12);
    m_button->setGradient(QColor(0, 0, 0), QColor(0, 0, 0));
    connect(m_button, &GradientButton::clicked, this, [this] {
        if (!isClosing())
            leaveTo(QStringLiteral("menue"));
    });
}

void BrowserScreen::fillCaptions()
{
    m_title->setCaption(QStringLiteral("BROWSER MODE"));
    QString menu = langtext(11, QStringLiteral("MENU"));
    // Only an ampersand between blanks is doubled: "A & B" becomes "A && B", while "A&B" stays as
    // it is.
    menu.replace(QLatin1String(" & "), QLatin1String(" && "));
    m_button->setCaption(menu);
}
}
