/*
 * Builds the driver entry dialog in twip design coordinates and edits one driver slot of the list.
 * fillCaptions reads the slot number from tempform().driverEntry's caption and loads that slot's
 * record into the name and car fields, the controller choice and the flag to select. afterFadeIn
 * lists the flags folder, and a zero-interval timer fills the flag sheet a few files per tick;
 * CANCEL, SAVE and DELETE stay disabled until endLoading. Hovering UP or DOWN scrolls the sheet
 * inside its window through a 5 ms timer. closeWith writes the outcome back into the caption
 * before closing, and the closed handler turns any other close into "CANCEL".
 */
#include "drivers/driverentry.h"
#include "shell/palette.h"
#include "shell/numbertext.h"
#include "drivers/drivermenu.h"
#include "drivers/driverlist.h"
#include "drivers/driverrecord.h"
#include "shell/keyboard.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screenmanager.h"

#include <QDir>
#include <QApplication>
#include <QMouseEvent>

namespace zvt {
namespace {

// Design of the dialog, in twips; the controls below lie inside Frame1.
constexpr int kWidth = 8295, kHeight = 4935;
// Without a flag the name field spans the whole frame width; with one it starts right of the
// preview picture.
constexpr int kFieldLeft = 240, kFieldWidth = 7815;
constexpr int kNameLeftWithFlag = 1080, kNameWidthWithFlag = 6975;
// The sheet's top moves between these two offsets: from -240 down to -3120 twips.
constexpr int kSheetStart = -240, kSheetEnd = -3120;
constexpr int kSheetStep = 10;
// Flag k sits in column k % 16 and row k / 16, so 192 places make 12 rows.
constexpr int kColumns = 16;
// Counts files tried per tick, failed loads included.
constexpr int kFlagsPerTick = 8;

// The numeric value of a controller label the way a hand-edited file may
// hold it: leading digits count ("3x" is 3), a text without digits ("A")
// is 0. Values without a button fall back to controller 1.
int controllerIndex(const QString &label)
{
    // Examples: "3x" gives 3 and selects button 3; "A" gives 0, the button captioned "A"; "12" is
    // above 8 and gives 1.
    const LeadingNumber n = leadingWholeNumber(label, 4);
    if (!n.found)
        return 0;
    if (n.value < 0)
        return 1;
    return n.value <= 8 ? int(n.value) : 1;
}

// Every button gets Arial bold at the given points, a black to dark red gradient, white text and
// the hand cursor; callers restyle where they differ.
GradientButton *makeButton(QWidget *parent, const QString &name, int l, int t, int w, int h, double points)
{
    auto *b = new GradientButton(parent);
    b->setObjectName(name);
    place(b, l, t, w, h);
    setDesignFont(b, QStringLiteral("Arial"), points, true);
    b->setGradient(Qt::black, palette::darkRed);
    b->setTextColor(Qt::white);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A hidden outline of fixed size, moved later around its target; it lets mouse events through so
// the flag or button beneath still takes clicks.
ShapeControl *makeFrame(QWidget *parent, const QString &name, const QColor &colour, int w, int h)
{
    auto *s = new ShapeControl(parent);
    s->setObjectName(name);
    place(s, 0, 0, w, h);
    s->setOutline(colour, 2);
    s->setAttribute(Qt::WA_TransparentForMouseEvents);
    s->hide();
    return s;
}
}

DriverEntry::DriverEntry(QWidget *host) : Screen(QStringLiteral("fahrereingabe"), host)
{
    fadeInLimit = 240;
    fadeOutStart = 240;
    // Closed from outside (not by SAVE, DELETE or CANCEL): the driver menu
    // must read a cancel, not the slot number it handed over as the result.
    connect(this, &Screen::closed, this, [this] {
        // m_leaving is only false here when closeWith never ran, so SAVE, DELETE and CANCEL keep
        // their own outcome.
        if (!m_leaving)
            tempform().driverEntry.caption = QStringLiteral("CANCEL");
    });

    m_frame1 = new QFrame(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    // Centred on a 15360 x 11520 twip design screen: left (15360 - 8295) / 2 = 3532, top (11520 -
    // 4935) / 2 = 3292.
    place(m_frame1, (15360 - kWidth) / 2, (11520 - kHeight) / 2, kWidth, kHeight);
    m_frame1->setAutoFillBackground(true);
    QPalette pal = m_frame1->palette();
    pal.setColor(QPalette::Window, QColor(24, 24, 24));
    m_frame1->setPalette(pal);
    // Mouse tracking and the event filter let plain moves over the frame reach eventFilter, which
    // detects the background.
    m_frame1->setMouseTracking(true);
    m_frame1->installEventFilter(this);

    m_preview = new Picture(m_frame1);
    m_preview->setObjectName(QStringLiteral("Image2"));
    place(m_preview, 240, 240, 735, 495);

    for (int i = 0; i < 2; ++i) {
        auto *f = new TextField(m_frame1);
        f->setObjectName(QStringLiteral("sevText1_%1").arg(i));
        // Field 0 (name) is 495 twips tall at 14 points bold; field 1 (car) 405 tall at 12 points.
        place(f, kFieldLeft, i == 0 ? 240 : 840, kFieldWidth, i == 0 ? 495 : 405);
        setDesignFont(f, QStringLiteral("Arial"), i == 0 ? 14 : 12, i == 0);
        f->setColors(Qt::black, Qt::white);
        m_fields[i] = f;
        connect(f, &QLineEdit::textChanged, this, &DriverEntry::updateSave);
        // The keyboard's tag records which field, "0" or "1", last took the focus.
        connect(f, &TextField::focusGained, this, [this, i] { m_keyboard->tag = QString::number(i); });
    }

    // UP (bar 0, label 1) and DOWN (bar 1, label 0).
    for (int i = 0; i < 2; ++i) {
        m_bars[i] = makeButton(m_frame1, QStringLiteral("roLabel1_%1").arg(i), kFieldLeft, i == 0 ? 1440 : 3120,
                               kFieldWidth, 375, 9.75);
        m_bars[i]->setCursor(Qt::ArrowCursor);
        auto *label = new HoverLabel(m_bars[i]);
        // The label numbering is crossed: bar 0 holds sevLabel1_1, which fillCaptions captions UP.
        label->setObjectName(QStringLiteral("sevLabel1_%1").arg(1 - i));
        place(label, 0, 0, kFieldWidth, 375);
        label->setTransparentBackground(true);
        label->setForeground(Qt::white);
        label->setAlignment(Qt::AlignCenter);
        setDesignFont(label, QStringLiteral("Arial"), 9.75, true);
        m_barLabels[1 - i] = label;
        // Entering UP scrolls by -1 and DOWN by +1; leaving the label stops either.
        const int direction = i == 0 ? -1 : 1;
        connect(label, &HoverLabel::entered, this, [this, direction] { startScroll(direction); });
        connect(label, &HoverLabel::left, this, &DriverEntry::stopScroll);
    }

    m_frame2 = new QFrame(m_frame1);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    // Frame2 is the sheet's 1335-twip window; Frame3 moves inside it and is clipped to it.
    place(m_frame2, kFieldLeft, 1800, kFieldWidth, 1335);
    m_frame2->setFrameShape(QFrame::NoFrame);
    m_frame2->setAutoFillBackground(true);
    pal = m_frame2->palette();
    pal.setColor(QPalette::Window, Qt::black);
    m_frame2->setPalette(pal);

    m_frame3 = new QWidget(m_frame2);
    m_frame3->setObjectName(QStringLiteral("Frame3"));
    // Frame3 is 4575 twips tall and starts at kSheetStart, so its first row shows at the window's
    // top.
    place(m_frame3, 0, kSheetStart, kFieldWidth, 4575);
    for (int k = 0; k < flagPlaces; ++k) {
        auto *p = new Picture(m_frame3);
        p->setObjectName(QStringLiteral("flagge_%1").arg(k));
        // Example: k = 17 lies in column 1, row 1, at left 120 + 480 = 600 and top 240 + 360 =
        // 600.
        place(p, 120 + 480 * (k % kColumns), 240 + 360 * (k / kColumns), 375, 255);
        p->setCursor(Qt::PointingHandCursor);
        connect(p, &Picture::clicked, this, [this, k] { clickFlag(k); });
        connect(p, &Picture::entered, this, [this, k] { hoverFlag(k); });
        m_flagge.append(p);
    }
    // Shape1 (white) follows the pointer over the flags; Shape2 (yellow) marks the chosen flag.
    m_shape1 = makeFrame(m_frame3, QStringLiteral("Shape1"), Qt::white, 495, 375);
    m_shape2 = makeFrame(m_frame3, QStringLiteral("Shape2"), palette::yellow, 495, 375);

    m_keyboard = new OnScreenKeyboard(m_fields[0], m_fields[1], m_frame1);
    // The keyboard covers exactly Frame2's area, so it takes the sheet's place when shown.
    place(m_keyboard, kFieldLeft, 1800, kFieldWidth, 1335);
    m_keyboard->hide();
    // The keyboard's cancel reaches cancel() too, even while the sheet still fills.
    m_keyboard->onCancel = [this] { cancel(); };

    // By fillCaptions' captions: 0 CANCEL at the right, 1 SAVE, 2 DELETE at the left, 3 KEYB.
    m_buttons[0] = makeButton(m_frame1, QStringLiteral("command1_0"), 6840, 3960, 1215, 735, 9.75);
    m_buttons[1] = makeButton(m_frame1, QStringLiteral("command1_1"), 5520, 3960, 1215, 735, 9.75);
    m_buttons[2] = makeButton(m_frame1, QStringLiteral("command1_2"), 240, 3960, 1215, 735, 9.75);
    m_buttons[3] = makeButton(m_frame1, QStringLiteral("command1_3"), 1560, 3960, 1215, 735, 9.75);
    connect(m_buttons[0], &GradientButton::clicked, this, &DriverEntry::cancel);
    connect(m_buttons[1], &GradientButton::clicked, this, &DriverEntry::save);
    connect(m_buttons[2], &GradientButton::clicked, this, &DriverEntry::deleteDriver);
    connect(m_buttons[3], &GradientButton::clicked, this, &DriverEntry::toggleKeyboard);

    // Button A at (3000, 4320) lies left of two rows of four: 1 to 4 at top 3960, 5 to 8 at top
    // 4320.
    const int lefts[controllerCount] = {3000, 3480, 3960, 4440, 4920, 3480, 3960, 4440, 4920};
    const int tops[controllerCount] = {4320, 3960, 3960, 3960, 3960, 4320, 4320, 4320, 4320};
    for (int k = 0; k < controllerCount; ++k) {
        auto *b = makeButton(m_frame1, QStringLiteral("regler_%1").arg(k), lefts[k], tops[k], 375, 375, 12);
        b->setCaption(k == 0 ? QStringLiteral("A") : QString::number(k));
        b->setGradient(palette::darkRed, Qt::black);
        connect(b, &GradientButton::clicked, this, [this, k] { chooseController(k); });
        connect(b, &GradientButton::hovered, this, [this, k] { hoverController(k); });
        m_regler.append(b);
    }
    // Shape3 (white) marks the controller under the pointer, Shape4 (yellow) the chosen one.
    m_shape3 = makeFrame(m_frame1, QStringLiteral("Shape3"), Qt::white, 405, 375);
    m_shape4 = makeFrame(m_frame1, QStringLiteral("Shape4"), palette::yellow, 405, 375);

    // Each 5 ms tick moves the sheet by kSheetStep scaled twips.
    m_scrollTimer.setInterval(5);
    connect(&m_scrollTimer, &QTimer::timeout, this, &DriverEntry::scrollStep);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // A widget that is no Picture, or no flag of this sheet, gives -1 and leaves the sheet
        // where it is.
        const int k = int(m_flagge.indexOf(qobject_cast<Picture *>(now)));
        if (k >= 0)
            showFlag(k);
    });
    // Interval 0: loadSomeFlags runs again whenever the event loop is idle, until endLoading stops
    // it.
    m_loadTimer.setInterval(0);
    connect(&m_loadTimer, &QTimer::timeout, this, &DriverEntry::loadSomeFlags);
}

QString DriverEntry::chosenController() const
{
    // chooseController keeps the chosen caption on button A's tag, so that button doubles as the
    // store.
    return m_regler[0]->tag;
}

void DriverEntry::fillCaptions()
{
    // Each opening starts with the sheet's first row in view.
    m_sheetTop = kSheetStart * screens().scaley();
    placeSheet();
    m_fields[0]->clear();
    m_fields[1]->clear();
    m_barLabels[1]->setText(langtext(13, QStringLiteral("UP")));
    m_barLabels[0]->setText(langtext(14, QStringLiteral("DOWN")));
    m_buttons[2]->setCaption(langtext(15, QStringLiteral("DELETE")));
    m_buttons[3]->setCaption(langtext(16, QStringLiteral("KEYB")));
    m_buttons[1]->setCaption(langtext(17, QStringLiteral("SAVE")));
    m_buttons[0]->setCaption(langtext(18, QStringLiteral("CANCEL")));

    TextSlot &entry = tempform().driverEntry;
    bool ok = false;
    const int n = entry.caption.toInt(&ok);
    // The slot comes from the caption; text that is no number, or lies outside the list, falls
    // back to slot 0, so "7" gives 7 and "x" gives 0.
    m_slot = ok && n >= 0 && n < driverSlotCount ? n : 0;
    // A free slot first gets an empty record line, which is stored in the list as well.
    if (driverSlot(m_slot).isEmpty())
        setDriverSlot(m_slot, emptyRecordLine());
    const DriverRecord r = DriverRecord::parse(driverSlot(m_slot));
    m_fields[0]->setText(r.name);
    m_fields[1]->setText(r.car);
    // The record's flag file waits on the entry's tag until loadSomeFlags reaches that file and
    // selects it.
    entry.tag = r.flag;
    // A record without a controller gets controller 1.
    chooseController(controllerIndex(r.controller.isEmpty() ? QStringLiteral("1") : r.controller));

    m_shape3->hide();
    // CANCEL, SAVE and DELETE wait for the sheet to fill; endLoading turns them back on.
    for (int i = 0; i < 3; ++i)
        m_buttons[i]->setEnabled(false);
}

void DriverEntry::afterFadeIn()
{
    // A close during the fade-in leaves the sheet unloaded and the timer stopped.
    if (m_leaving)
        return;
    for (TextField *f : m_fields)
        f->setCursorPosition(int(f->text().size()));
    m_fields[0]->setFocus(Qt::OtherFocusReason);
    m_keyboard->tag = QStringLiteral("0");
    // "0" makes loading() true until endLoading clears it.
    m_frame2Tag = QStringLiteral("0");
    // Files only, sorted by name regardless of case, so the sheet's order is alphabetical.
    m_listing = QDir(flagsFolder()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    m_listed = 0;
    m_filled = 0;
    m_loadTimer.start();
}

void DriverEntry::loadSomeFlags()
{
    // A few files per tick: the screen stays responsive while the sheet fills.
    // Files that are no pictures are skipped, so the sheet has no holes.
    for (int i = 0; i < kFlagsPerTick; ++i) {
        // Loading ends when all 192 places are filled or the listing is used up, whichever comes
        // first.
        if (m_filled >= flagPlaces || m_listed >= m_listing.size()) {
            endLoading();
            return;
        }
        const QString file = m_listing.at(m_listed++);
        Picture *p = m_flagge[m_filled];
        // A file that fails to load leaves m_filled where it was, so the next file takes the same
        // place.
        if (!p->load(flagPath(file)))
            continue;
        p->tag = file;
        ++m_filled;
        // The record's flag is selected as soon as its place fills; m_filled - 1 is the place just
        // filled.
        if (file == tempform().driverEntry.tag)
            clickFlag(m_filled - 1);
    }
}

void DriverEntry::finishLoading()
{
    // Each pass tries at least one more file or reaches endLoading, which makes loading() false
    // and ends the loop.
    while (loading())
        loadSomeFlags();
}

void DriverEntry::endLoading()
{
    m_loadTimer.stop();
    // Clearing the tag makes loading() false, so updateSave below can enable SAVE.
    m_frame2Tag.clear();
    m_buttons[0]->setEnabled(true);
    m_buttons[2]->setEnabled(true);
    updateSave();
}

void DriverEntry::updateSave()
{
    // SAVE needs a name and a finished sheet; both fields' textChanged and endLoading call this.
    m_buttons[1]->setEnabled(!m_fields[0]->text().isEmpty() && !loading());
}

// Moves the frame's top-left dx, dy before the target's; the frame keeps its own size. A 375 x 255
// flag with 60 twips each side fills the 495 x 375 frame.
void DriverEntry::frameAround(QWidget *target, ShapeControl *frame, int dx, int dy)
{
    const QRect g = target->geometry();
    frame->move(g.x() - dx, g.y() - dy);
}

void DriverEntry::chooseController(int k)
{
    if (k < 0 || k >= controllerCount)
        return;
    const QRect g = m_regler[k]->geometry();
    const int dx = qRound(screens().scalex());
    // The yellow frame is widened by dx on each side; the height stays the button's.
    m_shape4->setGeometry(g.x() - dx, g.y(), g.width() + 2 * dx, g.height());
    m_shape4->show();
    m_shape4->raise();
    // The caption, not the index, is stored: "A" or a digit.
    m_regler[0]->tag = m_regler[k]->caption();
}

void DriverEntry::hoverController(int k)
{
    if (k < 0 || k >= controllerCount)
        return;
    const QRect g = m_regler[k]->geometry();
    const int dx = qRound(screens().scalex());
    m_shape3->setGeometry(g.x() - dx, g.y(), g.width() + 2 * dx, g.height());
    m_shape3->show();
    m_shape3->raise();
}

void DriverEntry::clickFlag(int k)
{
    // An empty tag marks a place no file was loaded into.
    if (k < 0 || k >= flagPlaces || m_flagge[k]->tag.isEmpty())
        return; // an empty place offers nothing
    const double sx = screens().scalex(), sy = screens().scaley();
    // The frame is moved first; on a second click of the chosen flag it is hidden right after.
    frameAround(m_flagge[k], m_shape2, qRound(60 * sx / 15.0), qRound(60 * sy / 15.0));
    TextField *name = m_fields[0];
    // Clicking the chosen flag again clears the choice, clears the preview and gives the name
    // field its full width back.
    if (m_flagge[k]->tag == m_sheetTag) {
        m_shape2->hide();
        m_sheetTag.clear();
        m_preview->clearPicture();
        name->setGeometry(qRound(kFieldLeft * sx / 15.0), name->y(), qRound(kFieldWidth * sx / 15.0), name->height());
        return;
    }
    m_shape2->show();
    m_shape2->raise();
    m_sheetTag = m_flagge[k]->tag;
    m_preview->load(flagPath(m_sheetTag));
    // The name field then spans from 1080 to 8055 twips, the same right edge as without a flag
    // (240 + 7815), clear of the preview that ends at 975.
    name->setGeometry(qRound(kNameLeftWithFlag * sx / 15.0), name->y(), qRound(kNameWidthWithFlag * sx / 15.0),
                      name->height());
}

QList<QWidget *> DriverEntry::keyboardOrder() const
{
    // Flags scrolled out of view lie above or below the sheet's window:
    // in reading order they would mix with the other controls.
    QList<QWidget *> order;
    QList<QWidget *> flags;
    // The window's top in screen coordinates, to compare the other controls against.
    const int sheetTop = m_frame2->mapTo(this, QPoint(0, 0)).y();
    int before = 0;
    for (QWidget *w : Screen::keyboardOrder()) {
        if (m_frame3->isAncestorOf(w)) {
            // An empty place of the sheet holds no flag to choose.
            if (!static_cast<Picture *>(w)->tag.isEmpty())
                flags << w;
            continue;
        }
        // Counts the controls above the window; the flags go in at that index.
        if (w->mapTo(this, QPoint(0, 0)).y() < sheetTop)
            ++before;
        order << w;
    }
    // Sorted by place index, so the keys go through the flags row by row as they lie on the sheet.
    std::sort(flags.begin(), flags.end(), [this](QWidget *a, QWidget *b) {
        return m_flagge.indexOf(static_cast<Picture *>(a)) < m_flagge.indexOf(static_cast<Picture *>(b));
    });
    // Example: with three controls above the window the flags fill positions 3, 4, 5 and on.
    for (int i = 0; i < flags.size(); ++i)
        order.insert(before + i, flags[i]);
    return order;
}

void DriverEntry::showFlag(int k)
{
    // The sheet moves so that the whole flag shows in its window.
    const int margin = qRound(60 * screens().scaley() / 15.0);
    // The flag's extent with a 60-twip margin, in Frame3 coordinates.
    const int top = m_flagge[k]->y() - margin;
    const int bottom = m_flagge[k]->geometry().bottom() + margin;
    int sheet = m_frame3->y();
    // Above the window the sheet moves down until the top shows; below it, until the bottom meets
    // the window's last pixel row.
    if (top + sheet < 0)
        sheet = -top;
    else if (bottom + sheet >= m_frame2->height())
        sheet = m_frame2->height() - 1 - bottom;
    const double sy = screens().scaley();
    // Back to scaled twips (pixels x 15) and held between the two scroll limits.
    m_sheetTop = qBound(kSheetEnd * sy, sheet * 15.0, kSheetStart * sy);
    placeSheet();
    // The white frame follows the flag the keys reached.
    hoverFlag(k);
}

void DriverEntry::hoverFlag(int k)
{
    if (k < 0 || k >= flagPlaces)
        return;
    const double sx = screens().scalex(), sy = screens().scaley();
    frameAround(m_flagge[k], m_shape1, qRound(60 * sx / 15.0), qRound(60 * sy / 15.0));
    m_shape1->show();
    m_shape1->raise();
}

void DriverEntry::pointerOverBackground()
{
    // Called from eventFilter when the pointer is over no child of Frame1.
    m_shape3->hide();
    stopScroll();
}

void DriverEntry::startScroll(int direction)
{
    if (direction == 0) {
        stopScroll();
        return;
    }
    // m_schalter2 is 3 while scrolling; stopScroll only sets it back to 1 from 3.
    m_schalter2 = 3;
    m_scrollDirection = direction;
    m_scrollTimer.start();
}

void DriverEntry::stopScroll()
{
    if (m_schalter2 == 3)
        m_schalter2 = 1;
    m_scrollDirection = 0;
    m_scrollTimer.stop();
}

void DriverEntry::scrollStep()
{
    // A tick arriving after stopScroll, or with no direction, just stops the timer.
    if (m_schalter2 != 3 || m_scrollDirection == 0) {
        m_scrollTimer.stop();
        return;
    }
    const double sy = screens().scaley();
    // DOWN lowers the top by 10 scaled twips per tick; from -240 to -3120 that is 2880 / 10 = 288
    // ticks, and the end value is held exactly.
    if (m_scrollDirection > 0) {
        m_sheetTop -= kSheetStep * sy;
        if (m_sheetTop <= kSheetEnd * sy) {
            m_sheetTop = kSheetEnd * sy;
            stopScroll();
        }
    } else {
        m_sheetTop += kSheetStep * sy;
        if (m_sheetTop >= kSheetStart * sy) {
            m_sheetTop = kSheetStart * sy;
            stopScroll();
        }
    }
    placeSheet();
}

void DriverEntry::placeSheet()
{
    // m_sheetTop is held in pixels x 15; rounding happens only here, so small steps add up without
    // loss.
    m_frame3->move(0, qRound(m_sheetTop / 15.0));
}

bool DriverEntry::keyboardShown() const
{
    return !m_keyboard->isHidden();
}

void DriverEntry::toggleKeyboard()
{
    if (!keyboardShown()) {
        // The keyboard lines up with Frame2's left edge, over the sheet's window.
        m_keyboard->move(m_frame2->x(), m_keyboard->y());
        m_keyboard->show();
        m_keyboard->raise();
        // While the keyboard shows, the sheet and both scroll bars are hidden and KEYB reads
        // FLAGS; the other branch reverses all of it.
        m_frame3->hide();
        m_buttons[3]->setCaption(langtext(19, QStringLiteral("FLAGS")));
        m_bars[0]->hide();
        m_bars[1]->hide();
    } else {
        m_frame3->show();
        m_keyboard->hide();
        m_buttons[3]->setCaption(langtext(16, QStringLiteral("KEYB")));
        m_bars[0]->show();
        m_bars[1]->show();
    }
}

void DriverEntry::save()
{
    // The enabled check holds direct calls to the same rule as the button: a name and a finished
    // sheet.
    if (!m_buttons[1]->isEnabled())
        return;
    // The record takes the name, the car, the chosen controller's caption and the chosen flag
    // file; its formatted line becomes the outcome.
    const DriverRecord r{m_fields[0]->text(), m_fields[1]->text(), chosenController(), m_sheetTag};
    closeWith(r.format());
}

void DriverEntry::deleteDriver()
{
    if (!m_buttons[2]->isEnabled() || m_leaving)
        return;
    // A driver is gone for good once the list is saved: ask first. Only a
    // yes deletes, and only while this entry is still open for that slot.
    const QString name = m_fields[0]->text().trimmed();
    // The QPointer shows whether this screen was destroyed while the question was open.
    const QPointer<DriverEntry> self(this);
    const bool yes = askyesno(langtext(15, QStringLiteral("DELETE")), langtext(99).arg(name));
    // m_leaving is checked again: the screen may have started closing while the question was open.
    if (!self || !yes || m_leaving)
        return;
    closeWith(QStringLiteral("DEL"));
}

void DriverEntry::cancel()
{
    // Also reached through the keyboard's ESC while the sheet still fills.
    // The menu knows which of its rows shows the slot (any group's).
    if (auto *menu = qobject_cast<DriverMenu *>(screens().find(QStringLiteral("drivermenue"))))
        menu->releaseSlot(m_slot);
    closeWith(QStringLiteral("CANCEL"));
}

void DriverEntry::closeWith(const QString &outcome)
{
    // Only the first outcome counts; later calls change nothing.
    if (m_leaving)
        return;
    m_leaving = true;
    // Both timers stop so no load or scroll tick runs during the fade-out.
    m_loadTimer.stop();
    m_scrollTimer.stop();
    // The outcome is written before closing, so the closed handler finds m_leaving set and keeps
    // it.
    tempform().driverEntry.caption = outcome;
    fadeout(this, fadeOutStart, 15);
    closeScreen();
}

bool DriverEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frame1 && event->type() == QEvent::MouseMove) {
        const auto *me = static_cast<QMouseEvent *>(event);
        // Only a move with no child of Frame1 at the pointer counts as the background.
        if (!m_frame1->childAt(me->position().toPoint()))
            pointerOverBackground();
    }
    // The event always goes on to Screen's own filter.
    return Screen::eventFilter(watched, event);
}
}
