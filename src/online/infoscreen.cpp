#include "online/infoscreen.h"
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
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    place(m_frame, (15360 - kWidth) / 2, (11520 - kHeight) / 2, kWidth, kHeight);
    QPalette pal = m_frame->palette();
    pal.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    m_frame->setPalette(pal);
    m_frame->setAutoFillBackground(true);

    m_title = new GradientButton(m_frame);
    m_title->setObjectName(QStringLiteral("roLabel1"));
    place(m_title, 0, 0, 7695, 615);
    setDesignFont(m_title, QStringLiteral("Arial"), 9.75, true);
    m_title->setGradient(QColor(0, 0, 0), QColor(128, 0, 0));
    m_title->setCursor(Qt::ArrowCursor);

    m_text = new HoverLabel(m_frame);
    m_text->setObjectName(QStringLiteral("sevLabel1"));
    place(m_text, 120, 720, 7455, 975);
    setDesignFont(m_text, QStringLiteral("Arial"), 9.75);
    m_text->setTransparentBackground(true);
    m_text->setForeground(Qt::white);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);

    m_button = new GradientButton(m_frame);
    m_button->setObjectName(QStringLiteral("command10"));
    place(m_button, 2880, 1920, 2055, 735);
    setDesignFont(m_button, QStringLiteral("Arial"), 12);
    m_button->setGradient(QColor(0, 0, 0), QColor(128, 0, 0));
    connect(m_button, &GradientButton::clicked, this, &InfoScreen::close);
}

void InfoScreen::fillCaptions()
{
    m_button->setCaption(langtext(82, QStringLiteral("WEITER")));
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
