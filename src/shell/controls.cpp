/*
 * Places, draws and clicks the screens' control kinds. place and setDesignFont keep the design
 * rectangle and point size as widget properties beside the unscaled geometry, for scaling later.
 * GradientButton and plain-text HoverLabels draw their captions in captionFont, which asks the
 * control's CaptionFit; that reruns fittedFont only when font, text, box or flags change. The
 * three clickable kinds answer clicks only while something is connected to their clicked signal.
 * Only then do Enter and Space click them through clickByKey, and clickControl emits the same
 * signal from outside.
 */
#include "shell/controls.h"
#include "shell/palette.h"

#include <QEnterEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>

namespace zvt {
namespace {
// A frame of the given width that lies wholly inside the rectangle.
void drawInnerFrame(QPainter &p, const QRect &r, const QColor &c, int width)
{
    // The stroke is centred on the path, so the path is pulled in by half the width: width 1 gives
    // insets 0 and -1 (right and bottom), width 3 gives 1 and -2, width 4 gives 2 and -2.
    QPen pen(c);
    pen.setWidth(width);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    const int half = width / 2;
    const int far = -half - 1 + (width % 2 ? 0 : 1);
    p.drawRect(r.adjusted(half, half, far, far));
}
}

namespace {
// Enter and Space on a focused control that answers clicks: a click. Held
// down, the key clicks once.
bool isClickKey(const QKeyEvent *e)
{
    // Keypad Enter counts like Return; with Control, Alt or Meta held it is no click, while Shift
    // does not matter.
    const int k = e->key();
    return (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space)
        && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

template <typename Control>
bool clickByKey(Control *c, QKeyEvent *e)
{
    // A key on a control nothing listens to goes back to the widget's own key handling.
    if (!isClickKey(e) || !c->answersClicks())
        return false;
    e->accept();
    // The repeats of a held key are accepted but emit nothing, so holding the key clicks once.
    if (!e->isAutoRepeat())
        emit c->clicked();
    return true;
}

QString shownButtonCaption(const QString &caption)
{
    // "&&" is a literal ampersand, as on the platform's labels.
    QString shown = caption;
    // Each "&&" is parked as \x01 while single ampersands are removed, then put back: "R&&D
    // &Start" shows as "R&D Start".
    shown.replace(QLatin1String("&&"), QLatin1String("\x01"));
    shown.remove(QLatin1Char('&'));
    shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return shown;
}

int labelFlags(const QLabel *l)
{
    return int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
}

QRect labelTextBox(const QLabel *l)
{
    const int m = l->margin();
    return l->contentsRect().adjusted(m, m, -m, -m);
}

// Labels drawn by QLabel itself: plain text, no picture.
bool isPlainTextLabel(const QLabel *l)
{
    // A picture or rich text is left to QLabel's own painting; AutoText counts as plain when Qt's
    // guess finds no markup.
    return l->pixmap().isNull() && !l->text().isEmpty()
        && (l->textFormat() == Qt::PlainText || (l->textFormat() == Qt::AutoText && !Qt::mightBeRichText(l->text())));
}
}

bool textFits(const QFont &font, const QString &text, const QRect &box, int flags)
{
    // Empty text fits any box, a zero-size one too.
    if (text.isEmpty())
        return true;
    const QFontMetrics fm(font);
    // A word longer than a line sticks out of the width: that counts too.
    const QRect need = fm.boundingRect(QRect(0, 0, box.width(), box.height() * 4), flags, text);
    return need.width() <= box.width() && need.height() <= box.height();
}

QFont fittedFont(const QFont &font, const QString &text, const QRect &box, int flags)
{
    QFont f = font;
    // A font set in points reports pixel size -1; its pixel size is then taken from what the font
    // resolves to, at least 1.
    if (f.pixelSize() <= 0)
        f.setPixelSize(qMax(1, QFontInfo(font).pixelSize()));
    // One pixel a step, stopping at 6 even if the text still overflows; a font at 6 or below comes
    // back unchanged. From 16 pixels with a fit at 13, the loop runs three times.
    while (f.pixelSize() > 6 && !textFits(f, text, box, flags))
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

bool shownCaption(const QWidget *w, QString *text, int *flags)
{
    // A button's caption is its shown form, ampersands resolved, centred and wrapped as its
    // paintEvent draws it.
    if (const auto *b = qobject_cast<const GradientButton *>(w)) {
        *text = shownButtonCaption(b->caption());
        *flags = Qt::AlignCenter | Qt::TextWordWrap;
        return true;
    }
    if (const auto *l = qobject_cast<const QLabel *>(w)) {
        // A label with a picture or rich text has no caption under the rule.
        if (!isPlainTextLabel(l))
            return false;
        *text = l->text();
        *flags = labelFlags(l);
        return true;
    }
    return false;
}

const QFont &CaptionFit::font(const QFont &base, const QString &text, const QRect &box, int flags) const
{
    // Any change of the four refits; m_flags starting at -1 makes the first call with real flags
    // refit. The reference returned stays valid until inputs change.
    if (flags != m_flags || box != m_box || text != m_text || base != m_base) {
        m_base = base;
        m_text = text;
        m_box = box;
        m_flags = flags;
        m_fitted = fittedFont(base, text, box, flags);
    }
    return m_fitted;
}

QFont captionFont(const QWidget *w)
{
    QString text;
    int flags = 0;
    // Only the program's own control kinds draw by the rule.
    if (const auto *b = qobject_cast<const GradientButton *>(w)) {
        shownCaption(w, &text, &flags);
        return b->m_fit.font(w->font(), text, w->rect(), flags);
    }
    const auto *l = qobject_cast<const HoverLabel *>(w);
    // Any other widget, or a label with a picture or rich text, keeps its own font.
    if (!l || !shownCaption(w, &text, &flags))
        return w->font();
    return l->m_fit.font(w->font(), text, labelTextBox(l), flags);
}

bool answersClicks(const QWidget *w)
{
    if (const auto *b = qobject_cast<const GradientButton *>(w))
        return b->answersClicks();
    if (const auto *l = qobject_cast<const HoverLabel *>(w))
        return l->answersClicks();
    if (const auto *p = qobject_cast<const Picture *>(w))
        return p->answersClicks();
    // Other widget kinds never answer, whatever signals they have.
    return false;
}

bool clickControl(QWidget *w)
{
    // A control with no listener reports false like a foreign widget, and nothing is emitted.
    if (!answersClicks(w))
        return false;
    if (auto *b = qobject_cast<GradientButton *>(w))
        emit b->clicked();
    else if (auto *l = qobject_cast<HoverLabel *>(w))
        emit l->clicked();
    else if (auto *p = qobject_cast<Picture *>(w))
        emit p->clicked();
    return true;
}

void place(QWidget *w, int left, int top, int width, int height)
{
    // The geometry divides the twips by 15 and rounds: left 1500 and width 2250 become 100 and 150
    // pixels.
    const QRect twips(left, top, width, height);
    w->setProperty("designRect", twips);
    w->setGeometry(qRound(left / 15.0), qRound(top / 15.0), qRound(width / 15.0), qRound(height / 15.0));
}

void setDesignFont(QWidget *w, const QString &family, double points, bool bold)
{
    // Points become pixels at 96 per inch: 12 points are 16 pixels, 9 points 12; never below 1.
    w->setProperty("designPoints", points);
    QFont f(family);
    f.setPixelSize(qMax(1, qRound(points * 96.0 / 72.0)));
    f.setBold(bold);
    w->setFont(f);
}

QRect designRect(const QWidget *w)
{
    const QVariant v = w->property("designRect");
    // A control never placed has no property and gives a null rectangle.
    return v.isValid() ? v.toRect() : QRect();
}

GradientButton::GradientButton(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void GradientButton::setCaption(const QString &c)
{
    m_caption = c;
    update();
}

void GradientButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A transparent button skips the gradient and lets what is beneath it show.
    if (!m_transparent) {
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, m_start);
        g.setColorAt(1, m_end);
        p.fillRect(rect(), g);
    }
    // An invalid colour means no border; the rectangle is one pixel short at the right and bottom
    // so the line stays inside.
    if (m_border.isValid()) {
        p.setPen(m_border);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // The hover colour is used only when one is set; otherwise the text keeps its normal colour
    // under the pointer.
    p.setPen(m_hover && m_hoverText.isValid() ? m_hoverText : m_text);
    p.setFont(captionFont(this));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, shownButtonCaption(m_caption));
}

bool GradientButton::answersClicks() const
{
    // True only while some slot is connected to clicked; connecting or disconnecting one changes
    // whether keys click it.
    return isSignalConnected(QMetaMethod::fromSignal(&GradientButton::clicked));
}

void GradientButton::keyPressEvent(QKeyEvent *e)
{
    if (!clickByKey(this, e))
        QWidget::keyPressEvent(e);
}

void GradientButton::mouseReleaseEvent(QMouseEvent *e)
{
    // Only a left release inside the control clicks, so moving out before letting go cancels it.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void GradientButton::enterEvent(QEnterEvent *)
{
    // m_hover picks the caption colour in paintEvent, so a repaint is asked for here.
    m_hover = true;
    update();
    emit hovered();
}

void GradientButton::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
    emit left();
}

HoverLabel::HoverLabel(QWidget *parent) : QLabel(parent)
{
    setAttribute(Qt::WA_Hover);
    // Applies the default colours at once: white text, no background painted.
    applyStyle();
}

void HoverLabel::setBackground(const QColor &c)
{
    m_background = c;
    // Any background set makes the label opaque; setTransparentBackground(true) afterwards turns
    // it back.
    m_transparent = false;
    applyStyle();
}

void HoverLabel::setForeground(const QColor &c)
{
    m_foreground = c;
    applyStyle();
}

void HoverLabel::setTransparentBackground(bool on)
{
    m_transparent = on;
    applyStyle();
}

void HoverLabel::applyStyle()
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, m_foreground);
    pal.setColor(QPalette::Window, m_background);
    setPalette(pal);
    // The background is painted in paintEvent. When it covers the label,
    // what lies beneath need not be painted first: a running lap clock
    // redrawn 25 times a second then costs its own few pixels only.
    setAutoFillBackground(false);
    // Only a fully opaque fill on a label that paints its background may skip what is beneath; a
    // half-transparent one needs it painted first.
    setAttribute(Qt::WA_OpaquePaintEvent, !m_transparent && m_background.alpha() == 255);
    update();
}

void HoverLabel::setBorder(const QColor &c, int width)
{
    m_border = c;
    // Negative widths count as 0, so no frame.
    m_borderWidth = qMax(0, width);
    update();
}

void HoverLabel::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    // Background, then frame, then text: the frame lies over the fill and under the caption.
    if (!m_transparent)
        p.fillRect(rect(), m_background);
    if (m_borderWidth > 0)
        drawInnerFrame(p, rect(), m_border, m_borderWidth);
    if (isPlainTextLabel(this)) {
        // Drawn here so that a caption too long for its box is drawn smaller.
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        p.setFont(captionFont(this));
        p.drawText(labelTextBox(this), labelFlags(this), text());
        return;
    }
    // The painter is ended before QLabel paints with its own, over the background and frame drawn
    // here.
    p.end();
    QLabel::paintEvent(e);
}

bool HoverLabel::answersClicks() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&HoverLabel::clicked));
}

void HoverLabel::keyPressEvent(QKeyEvent *e)
{
    if (!clickByKey(this, e))
        QLabel::keyPressEvent(e);
}

void HoverLabel::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void HoverLabel::enterEvent(QEnterEvent *)
{
    emit entered();
}

void HoverLabel::leaveEvent(QEvent *)
{
    emit left();
}

Picture::Picture(QWidget *parent) : QWidget(parent) {}

bool Picture::load(const QString &path)
{
    QImageReader reader(path);
    // The format is read from the file's bytes, so a picture with a wrong extension still loads.
    reader.setDecideFormatFromContent(true);
    const QImage img = reader.read();
    if (img.isNull()) {
        // A failed load also drops the picture shown before, so hasPicture is false afterwards.
        clearPicture();
        return false;
    }
    m_pixmap = QPixmap::fromImage(img);
    m_path = path;
    update();
    return true;
}

void Picture::clearPicture()
{
    m_pixmap = QPixmap();
    m_path.clear();
    update();
}

void Picture::paintEvent(QPaintEvent *)
{
    // An empty picture draws nothing, leaving what lies beneath.
    if (m_pixmap.isNull())
        return;
    QPainter p(this);
    // Stretched to the whole control without keeping the aspect ratio, smoothed as it scales.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), m_pixmap);
}

bool Picture::answersClicks() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&Picture::clicked));
}

void Picture::keyPressEvent(QKeyEvent *e)
{
    if (!clickByKey(this, e))
        QWidget::keyPressEvent(e);
}

void Picture::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void Picture::enterEvent(QEnterEvent *)
{
    emit entered();
}

void Picture::leaveEvent(QEvent *)
{
    emit left();
}

TextField::TextField(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    // Applies the member defaults at once, white text on black.
    setColors(m_background, m_text);
}

void TextField::setColors(const QColor &background, const QColor &text)
{
    m_background = background;
    m_text = text;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, background);
    pal.setColor(QPalette::Text, text);
    setPalette(pal);
}

void TextField::enterEvent(QEnterEvent *)
{
    emit entered();
}

void TextField::focusInEvent(QFocusEvent *e)
{
    // The base handling runs before the signal, so listeners see the field's focus already
    // changed.
    QLineEdit::focusInEvent(e);
    emit focusGained();
}

void TextField::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    emit focusLost();
}

LineControl::LineControl(QWidget *parent) : QWidget(parent)
{
    // Mouse events fall through to the controls beneath the line.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setProperty("noRegion", true);
}

void LineControl::setPoints(int x1, int y1, int x2, int y2)
{
    m_design = QLine(x1, y1, x2, y2);
    // Placed at once at scale 1, as unscaled design twips.
    applyScale(1.0, 1.0);
}

void LineControl::applyScale(double sx, double sy)
{
    // Each end is scaled and divided by 15: (1500, 300) at scale 1.5 becomes (150, 30).
    m_line = QLine(qRound(m_design.x1() * sx / 15.0), qRound(m_design.y1() * sy / 15.0),
                   qRound(m_design.x2() * sx / 15.0), qRound(m_design.y2() * sy / 15.0));
    // The widget is the line's bounding box grown a pixel on every side, so a horizontal or
    // vertical line still gets a box 3 pixels across.
    const QRect box = QRect(m_line.p1(), m_line.p2()).normalized().adjusted(-1, -1, 1, 1);
    setGeometry(box);
    update();
}

void LineControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_color);
    // The line is held in parent coordinates; shifting by the widget's position draws it in the
    // widget's own.
    p.drawLine(m_line.translated(-pos()));
}

ShapeControl::ShapeControl(QWidget *parent) : QWidget(parent) {}

void ShapeControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Fill only after setFill; outline only with a positive width, drawn inside the rectangle.
    if (m_filled)
        p.fillRect(rect(), m_fill);
    if (m_outlineWidth > 0)
        drawInnerFrame(p, rect(), m_outline, m_outlineWidth);
}
GradientButton *makeBarButton(QWidget *parent, const QString &name, int left, int top, int width, int height,
                              bool button, double points)
{
    auto *b = new GradientButton(parent);
    b->setObjectName(name);
    place(b, left, top, width, height);
    setDesignFont(b, QStringLiteral("Arial"), points, true);
    // A caption bar runs black to dark red; a button bar is black throughout.
    b->setGradient(Qt::black, button ? QColor(Qt::black) : palette::darkRed);
    b->setTextColor(Qt::white);
    // Only buttons get the hover colour and grey frame; the constructor has already set the
    // pointing cursor for both kinds.
    if (button) {
        b->setHoverTextColor(palette::yellow);
        b->setBorderColor(palette::midGrey);
        b->setCursor(Qt::PointingHandCursor);
    }
    return b;
}
}
