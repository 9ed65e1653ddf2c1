/*
 * Builds the CU setup screen: eight framed slots in a 4 × 2 grid, each with a drawn device
 * picture, its number, a hidden question mark and a caption strip. fillTexts marks the screen as
 * active in tempform().cusetupactive, reloads the question marks and colours the strips from
 * configform().cuslots. searchAgain shows every mark and runs searchcu, then refreshes the strips.
 * searchcu reports through searchHooks().deviceFound, which hides the mark of each slot found on
 * whichever screen named "cusetup" is open. Leaving, or being destroyed while no such screen is
 * registered, clears the active caption.
 */
#include "config/cusetup.h"
#include "shell/palette.h"
#include "culink/searchcu.h"
#include "shell/clock.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screenmanager.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace zvt {

namespace {
const QString kName = QStringLiteral("cusetup");
// Written into the active caption while the screen is open.
const QString kActive = QStringLiteral("JA");

// Slot frames of the design: four columns, two rows.
constexpr int kColumns[4] = {2640, 5520, 8400, 11280};
// Slot i goes to column (i - 1) % 4 and row (i - 1) / 4; slot 6, for example, sits at 5520, 6000.
constexpr int kRows[2] = {3240, 6000};

// The device shown in every slot: a control box with a display and keys.
QPixmap devicePicture()
{
    QPixmap pm(153, 136);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 150), 2));
    p.setBrush(QColor(40, 40, 40));
    p.drawRoundedRect(QRectF(12, 28, 129, 84), 10, 10);
    p.setBrush(QColor(20, 60, 20));
    p.drawRect(QRectF(28, 42, 97, 30));
    p.setPen(Qt::NoPen);
    const QColor keys[4] = {QColor(200, 0, 0), palette::yellow, QColor(0, 160, 0), QColor(200, 200, 200)};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(keys[i]);
        // Four keys 24 pixels apart, starting at x = 32, 56, 80 and 104.
        p.drawEllipse(QRectF(32 + i * 24, 84, 14, 14));
    }
    return pm;
}

// The question mark over a slot while a search may still fill it.
QPixmap questionMarkPicture()
{
    QPixmap pm(152, 136);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(120);
    QPainterPath path;
    path.addText(0, 0, f, QStringLiteral("?"));
    const QRectF box = path.boundingRect();
    // Centres the glyph on the point (76, 68), whatever the font's metrics.
    path.translate(QPointF(76, 68) - box.center());
    p.setPen(QPen(Qt::black, 4));
    p.setBrush(palette::yellow);
    p.drawPath(path);
    return pm;
}

void showQuestionMarkPicture(Picture *pic)
{
    // A picture named in tempform().fragezeichen is used when it loads; otherwise the drawn mark
    // is used.
    const QString kept = tempform().fragezeichen;
    if (kept.isEmpty() || !pic->load(kept))
        pic->setPixmap(questionMarkPicture());
}
}

CuSetupScreen::CuSetupScreen(QWidget *host) : ConfigScreen(kName, QStringLiteral("setupmenue"), host)
{
    m_title = makeTitle(2640, 2400);
    // Drawn once and set into all eight slots.
    const QPixmap device = devicePicture();
    for (int i = 1; i <= 8; ++i) {
        auto *frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("slot_%1").arg(i));
        place(frame, kColumns[(i - 1) % 4], kRows[(i - 1) / 4], 2775, 2655);
        frame->setFrameShape(QFrame::Box);
        frame->setAutoFillBackground(true);
        QPalette pal = frame->palette();
        pal.setColor(QPalette::Window, QColor(16, 16, 16));
        pal.setColor(QPalette::WindowText, palette::midGrey);
        frame->setPalette(pal);

        auto *pic = new Picture(frame);
        pic->setObjectName(QStringLiteral("device_%1").arg(i));
        place(pic, 240, 120, 2295, 2040);
        pic->setPixmap(device);

        auto *number = new QLabel(QStringLiteral("#%1").arg(i), frame);
        number->setObjectName(QStringLiteral("number_%1").arg(i));
        place(number, 90, 60, 600, 300);
        setDesignFont(number, QStringLiteral("Arial"), 9.75, true);
        QPalette white = number->palette();
        white.setColor(QPalette::WindowText, Qt::white);
        number->setPalette(white);

        auto *mark = new Picture(frame);
        mark->setObjectName(QStringLiteral("fragezeichen_%1").arg(i));
        place(mark, 240, 120, 2280, 2040);
        mark->hide();
        // Indexed 1 to 8 to match the slot numbers; index 0 stays null.
        m_questionMarks[i] = mark;

        auto *strip = new HoverLabel(frame);
        strip->setObjectName(QStringLiteral("caption_%1").arg(i));
        place(strip, 240, 2280, 2295, 255);
        setDesignFont(strip, QStringLiteral("Arial"), 8, true);
        strip->setAlignment(Qt::AlignCenter);
        strip->setForeground(Qt::white);
        m_strips[i] = strip;
    }

    m_search = new GradientButton(this);
    m_search->setObjectName(QStringLiteral("command1"));
    place(m_search, 10680, 10320, 2055, 740);
    setDesignFont(m_search, QStringLiteral("Arial"), 9.75, true);
    m_search->setGradient(Qt::black, palette::darkGrey);
    m_search->setBorderColor(palette::midGrey);
    m_search->setHoverTextColor(palette::yellow);
    connect(m_search, &GradientButton::clicked, this, &CuSetupScreen::searchAgain);

    m_back = makeBackButton(12960, 10320);

    // The search reports to whichever CU setup screen is open at the time.
    searchHooks().deviceFound = [](int r) {
        // Found by name on each report, so once the screen is closed reports reach nothing. The
        // lambda captures no screen pointer.
        if (auto *s = qobject_cast<CuSetupScreen *>(screens().find(kName)))
            s->hideQuestionMark(r);
    };
}

CuSetupScreen::~CuSetupScreen()
{
    // Closed any other way than by its button: the search must not go on
    // giving feedback to a screen that is gone.
    if (!screens().find(kName))
        tempform().cusetupactive.caption.clear();
}

void CuSetupScreen::fillTexts()
{
    // Set on each fill, so the search knows the screen is open again after it was left.
    tempform().cusetupactive.caption = kActive;
    m_title->setCaption(buttonText(langtext(33, QStringLiteral("CONTROL UNIT")) + QStringLiteral(" ")));
    m_search->setCaption(buttonText(langtext(60, QStringLiteral("SEARCH CU"))));
    m_back->setCaption(buttonText(langtext(5, QStringLiteral("TECH MENU"))));
    for (int i = 1; i <= 8; ++i)
        showQuestionMarkPicture(m_questionMarks[i]);
    refreshSlots();
}

void CuSetupScreen::refreshSlots()
{
    const ConfigForm &cf = configform();
    for (int i = 1; i <= 8; ++i) {
        const CuSlot &slot = cf.cuslots[i];
        // A found device shows its caption on mid grey; a missing one shows "NOT AVAILABLE" on the
        // light colour.
        if (slot.custVisible) {
            m_strips[i]->setText(slot.cust.caption);
            m_strips[i]->setBackground(foundColour());
            m_strips[i]->setForeground(Qt::white);
        } else {
            m_strips[i]->setText(QStringLiteral("NOT AVAILABLE"));
            m_strips[i]->setBackground(missingColour());
            // Dark on the light strip: white there could not be read.
            m_strips[i]->setForeground(Qt::black);
        }
    }
}

void CuSetupScreen::hideQuestionMark(int r)
{
    // Port indexes outside the eight slots are ignored.
    if (r < 1 || r > 8)
        return;
    m_questionMarks[r]->hide();
    // Painted at once rather than scheduled, so the mark disappears while searchcu is still
    // running.
    m_questionMarks[r]->repaint();
}

void CuSetupScreen::searchAgain()
{
    // processEvents below can deliver another click, and the disabled button stops a second,
    // nested search.
    if (!m_search->isEnabled())
        return;
    m_search->setEnabled(false);
    m_back->setEnabled(false);
    // Window events run while the marks appear and while the search reports;
    // the screen checks that it is still there afterwards.
    const QPointer<CuSetupScreen> self(this);
    // The loop stops if processing events destroyed the screen.
    for (int i = 1; i <= 8 && self; ++i) {
        m_questionMarks[i]->show();
        // Lets each mark paint before the next one appears.
        QCoreApplication::processEvents();
    }
    if (!self)
        return;
    clock().sleepMs(200);
    searchcu();
    // The search may run events too, so the screen is checked again before it is touched.
    if (!self)
        return;
    refreshSlots();
    for (int i = 1; i <= 8; ++i)
        m_questionMarks[i]->hide();
    m_search->setEnabled(true);
    m_back->setEnabled(true);
}

void CuSetupScreen::beforeLeaving()
{
    // Clearing this stops search feedback to a screen that is being left.
    tempform().cusetupactive.caption.clear();
}
}
