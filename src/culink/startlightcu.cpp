/*
 * Builds the start light screen from lamp pictures drawn in code and drives it from a
 * StartLightSequence on a 100 ms timer. The constructor lays out four rows of five lamps, the
 * countdown label and a hidden message. fillCaptions resets the sequence, runFadeIn fades the
 * screen in, and afterFadeIn starts Timer2. Each tick runs one sequence step, mirrors its state on
 * the widgets through showLights, and then either closes the screen or starts the timer again. A
 * close from outside stops the timer and marks the sequence finished, so no later step runs.
 */
#include "culink/startlightcu.h"
#include "shell/palette.h"
#include "culink/cupoll.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screenmanager.h"

#include <QLabel>
#include <QPainter>
#include <QRadialGradient>

namespace zvt {
namespace {
// Every design coordinate and size below is multiplied by this before place(); for example, column
// 224 is passed as 3360.
constexpr int kTwips = 15; // the design below is in pixels of the 1024 x 768 layout
constexpr int kLight = 84;
// Left edges of the five lamp columns, shared by all four rows: index i is lamp i of each row.
constexpr int kColumns[5] = {224, 360, 489, 624, 759};

// A round lamp of the given colour on a dark housing, 84 x 84.
QPixmap lampPixmap(const QColor &color)
{
    // The transparent fill leaves only the two circles visible: a dark housing with a 1 px margin,
    // and a 70 px coloured disc inset by 7 px.
    QPixmap pm(kLight, kLight);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x10, 0x10));
    p.drawEllipse(QRectF(1, 1, kLight - 2, kLight - 2));
    // Centred at (33.6, 29.4) with a 42 px radius, the gradient is brightest toward the upper left
    // and darkens toward the rim.
    QRadialGradient glow(QPointF(kLight * 0.4, kLight * 0.35), kLight * 0.5);
    glow.setColorAt(0, color.lighter(170));
    glow.setColorAt(0.6, color);
    glow.setColorAt(1, color.darker(200));
    p.setBrush(glow);
    p.drawEllipse(QRectF(7, 7, kLight - 14, kLight - 14));
    return pm;
}

// Each lamp starts hidden; only showLights makes the yellow and red ones visible.
Picture *lamp(QWidget *parent, const QString &name, int x, int y, const QPixmap &pm)
{
    auto *pic = new Picture(parent);
    pic->setObjectName(name);
    place(pic, x * kTwips, y * kTwips, kLight * kTwips, kLight * kTwips);
    pic->setPixmap(pm);
    pic->hide();
    return pic;
}
}

StartLightScreen::StartLightScreen(CuPoller &poller, QWidget *parent)
    : Screen(QStringLiteral("startlightcu"), parent), m_poller(poller)
{
    fadeOutStart = 230;

    auto *background = new ShapeControl(this);
    background->setObjectName(QStringLiteral("background"));
    background->setFill(QColor(0x20, 0x20, 0x20));
    background->setOutline(QColor(0x80, 0x80, 0x80), 3);
    place(background, 200 * kTwips, 136 * kTwips, 664 * kTwips, 479 * kTwips);

    const QPixmap yellow = lampPixmap(palette::yellow);
    const QPixmap green = lampPixmap(QColor(0x00, 0xC0, 0x00));
    const QPixmap red = lampPixmap(QColor(0xFF, 0x00, 0x00));
    // The rows sit 112 px apart at y 160, 272, 384 and 496, and each row gets its own object
    // names. Both red rows follow the same pair state.
    for (int i = 0; i < 5; ++i) {
        m_gelb[size_t(i)] = lamp(this, QStringLiteral("gelb%1").arg(i), kColumns[i], 160, yellow);
        m_gruen[size_t(i)] = lamp(this, QStringLiteral("gruen%1").arg(i), kColumns[i], 272, green);
        m_rot1[size_t(i)] = lamp(this, QStringLiteral("rot1_%1").arg(i), kColumns[i], 384, red);
        m_rot2[size_t(i)] = lamp(this, QStringLiteral("rot2_%1").arg(i), kColumns[i], 496, red);
    }

    // The initial "50" matches the label StartLightSequence starts with, so nothing changes before
    // the first step.
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    place(m_label, 336 * kTwips, 320 * kTwips, 137 * kTwips, 49 * kTwips);
    setDesignFont(m_label, QStringLiteral("Arial"), 26, true);
    m_label->setAlignment(Qt::AlignCenter);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(pal);
    m_label->setText(QStringLiteral("50"));

    // Drawn smaller where a language's text would not fit.
    auto *message = new HoverLabel(this);
    // Hidden until showLights finds the CU away; it takes the label's place in the middle of the
    // lamps.
    message->setObjectName(QStringLiteral("message"));
    place(message, 232 * kTwips, 250 * kTwips, 600 * kTwips, 250 * kTwips);
    setDesignFont(message, QStringLiteral("Arial"), 18, true);
    message->setTransparentBackground(true);
    message->setForeground(Qt::white);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    message->hide();
    m_message = message;

    // The timer repeats, but step() stops it on entry and restarts it at the end. The next step
    // therefore comes 100 ms after the previous one finishes, and two steps never overlap.
    Timer2.setInterval(StartLightSequence::stepIntervalMs());
    Timer2.setSingleShot(false);
    connect(&Timer2, &QTimer::timeout, this, &StartLightScreen::step);
    // Closed from outside (RACE MENU, ABORT): no further steps.
    connect(this, &Screen::closed, this, [this] {
        Timer2.stop();
        m_sequence.closeEarly();
    });
}

StartLightScreen::~StartLightScreen() = default;

void StartLightScreen::fillCaptions()
{
    // All lights off; "bremse.wav" on channel 104.
    m_sequence.open();
    // The widgets take the reset state before the fade-in, so no lamp from an earlier hold shows.
    showLights();
}

void StartLightScreen::runFadeIn()
{
    // Setting 13 "0": slightly transparent (the last step not above 200).
    const int limit = configform().setupdata[setting::StartLightTransparent] == QLatin1String("0") ? 200 : 255;
    // Opacity rises from 0 in steps of 15 up to the limit. StartLightSequence::fadeInMs counts the
    // same steps: with the limit at 200, the last step is 195.
    fadein(this, 0, limit, 15);
}

void StartLightScreen::afterFadeIn()
{
    // A screen closed during its fade-in never polls the CU.
    if (!isClosing())
        Timer2.start();
}

void StartLightScreen::step()
{
    Timer2.stop();
    // A tick already queued when the screen started closing does nothing.
    if (isClosing())
        return;
    m_sequence.step();
    showLights();
    if (m_sequence.finished()) {
        closeScreen();
        return;
    }
    Timer2.start();
}

void StartLightScreen::showLights()
{
    // While the CU is away the countdown number means nothing: say what is
    // going on instead, and that the race goes on by itself.
    const CuPoller::Hold hold = m_poller.hold();
    const bool away = m_poller.cuAway();
    if (away) {
        // Text 95 is shown when the port was lost and text 94 in any other away case. Setting the
        // text only when it differs avoids resetting it on every 100 ms step.
        const QString text = langtext(hold == CuPoller::Hold::LinkLost ? 95 : 94);
        if (m_message->text() != text)
            m_message->setText(text);
    }
    // The message and the countdown label are never shown together.
    m_message->setVisible(away);
    m_label->setVisible(!away);
    if (m_label->text() != m_sequence.label())
        m_label->setText(m_sequence.label());
    for (int i = 0; i < 5; ++i) {
        // All five yellow lamps go on and off together. Red pair i + 1 lights column i in both red
        // rows.
        m_gelb[size_t(i)]->setVisible(m_sequence.yellowShown());
        const bool red = m_sequence.redPairShown(i + 1);
        m_rot1[size_t(i)]->setVisible(red);
        m_rot2[size_t(i)]->setVisible(red);
    }
}
}
