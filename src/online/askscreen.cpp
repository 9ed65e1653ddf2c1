#include "online/askscreen.h"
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

GradientButton *answerButton(QWidget *parent, const QString &name, int left)
{
    auto *b = new GradientButton(parent);
    b->setObjectName(name);
    place(b, left, 2160, 2055, 735);
    setDesignFont(b, QStringLiteral("Arial"), 12);
    b->setGradient(QColor(0, 0, 0), QColor(128, 0, 0));
    return b;
}
}

AskScreen::AskScreen(QWidget *host) : Screen(QStringLiteral("askshow"), host)
{
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    place(m_frame, (15360 - kWidth) / 2, (11520 - kHeight) / 2, kWidth, kHeight);
    QPalette pal = m_frame->palette();
    pal.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    m_frame->setPalette(pal);
    m_frame->setAutoFillBackground(true);

    m_title = new GradientButton(m_frame);
    m_title->setObjectName(QStringLiteral("title"));
    place(m_title, 0, 0, kWidth, 615);
    setDesignFont(m_title, QStringLiteral("Arial"), 9.75, true);
    m_title->setGradient(QColor(0, 0, 0), QColor(128, 0, 0));
    m_title->setCursor(Qt::ArrowCursor);

    m_text = new HoverLabel(m_frame);
    m_text->setObjectName(QStringLiteral("question"));
    place(m_text, 120, 720, kWidth - 240, 1320);
    setDesignFont(m_text, QStringLiteral("Arial"), 12, true);
    m_text->setTransparentBackground(true);
    m_text->setForeground(Qt::white);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);

    m_yes = answerButton(m_frame, QStringLiteral("yes"), 1440);
    m_no = answerButton(m_frame, QStringLiteral("no"), kWidth - 1440 - 2055);
    connect(m_yes, &GradientButton::clicked, this, [this] { answerWith(true); });
    connect(m_no, &GradientButton::clicked, this, [this] { answerWith(false); });
}

void AskScreen::fillCaptions()
{
    m_answer = false;
    m_yes->setCaption(langtext(96));
    m_no->setCaption(langtext(97));
    const QStringList parts = tempform().temp21.caption.split(QLatin1Char('\t'));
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
    if (isClosing())
        return;
    m_answer = yes;
    fadeout(this, fadeOutStart, 15);
    closeScreen();
}
}
