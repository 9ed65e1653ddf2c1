#pragma once
#include "shell/palette.h"
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

// The control kinds the screens are built from. Every control carries its
// place in the 1024 x 768 design in twips (15 per pixel); the screen
// framework scales it to the real screen when the screen opens.
namespace zvt {

// Sets a control's design rectangle in twips (and places it unscaled).
void place(QWidget *w, int left, int top, int width, int height);
// Sets a control's design font: family and size in points, applied as a
// pixel size so the look does not depend on the system's dots per inch.
void setDesignFont(QWidget *w, const QString &family, double points, bool bold = false);
// The design rectangle, or a null rectangle when the control has none.
QRect designRect(const QWidget *w);

// The one rule for captions that do not fit their box: the font is drawn
// smaller, a pixel at a time, until the text fits (never below 6 pixels).
// flags are Qt's text flags (alignment, Qt::TextWordWrap).
QFont fittedFont(const QFont &font, const QString &text, const QRect &box, int flags);
// True when the text fits the box in that font.
bool textFits(const QFont &font, const QString &text, const QRect &box, int flags);
// The text a control shows and the flags it is drawn with; false for
// controls without a caption of their own.
bool shownCaption(const QWidget *w, QString *text, int *flags);
// The font a control's caption is drawn in: by the rule above for the
// program's own kinds (GradientButton, HoverLabel), the control's font else.
QFont captionFont(const QWidget *w);

// True for a control that answers clicks (a GradientButton, HoverLabel or
// Picture something listens to): such a control also answers Enter and
// Space while it has the keyboard focus.
bool answersClicks(const QWidget *w);
// Does what a click on such a control does; false for any other widget.
bool clickControl(QWidget *w);

// The fitted font of the last caption drawn, so a repaint of an unchanged
// caption (a running lap clock's cell, ten times a second) measures nothing.
class CaptionFit {
public:
    const QFont &font(const QFont &base, const QString &text, const QRect &box, int flags) const;
private:
    mutable QFont m_base;
    mutable QString m_text;
    mutable QRect m_box;
    mutable int m_flags = -1;
    mutable QFont m_fitted;
};

// Gradient button: a centred caption on a two-colour gradient.
class GradientButton : public QWidget {
    Q_OBJECT
public:
    explicit GradientButton(QWidget *parent = nullptr);
    QString caption() const { return m_caption; }
    void setCaption(const QString &c);
    void setTextColor(const QColor &c) { m_text = c; update(); }
    void setHoverTextColor(const QColor &c) { m_hoverText = c; update(); }
    void setGradient(const QColor &start, const QColor &end) { m_start = start; m_end = end; update(); }
    void setGradientStart(const QColor &c) { m_start = c; update(); }
    QColor gradientStart() const { return m_start; }
    QColor gradientEnd() const { return m_end; }
    void setBorderColor(const QColor &c) { m_border = c; update(); }
    void setTransparentBackground(bool on) { m_transparent = on; update(); }
    QString tag;
    bool answersClicks() const;
signals:
    void clicked();
    void hovered();
    void left();
protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
private:
    QString m_caption;
    QColor m_text = Qt::white;
    QColor m_hoverText;
    QColor m_start = Qt::black;
    QColor m_end = palette::darkRed;
    QColor m_border;
    bool m_transparent = false;
    bool m_hover = false;
    CaptionFit m_fit;
    friend QFont captionFont(const QWidget *w);
};

// Hover label: a label that reports the pointer entering, leaving and
// clicking, and paints its own background and border.
class HoverLabel : public QLabel {
    Q_OBJECT
public:
    explicit HoverLabel(QWidget *parent = nullptr);
    void setBackground(const QColor &c);   // also makes it opaque
    QColor background() const { return m_background; }
    void setForeground(const QColor &c);
    QColor foreground() const { return m_foreground; }
    void setTransparentBackground(bool on);
    bool transparentBackground() const { return m_transparent; }
    // A frame of that width drawn inside the label; 0: none.
    void setBorder(const QColor &c, int width);
    QString tag;
    bool answersClicks() const;
signals:
    void clicked();
    void entered();
    void left();
protected:
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
private:
    void applyStyle();
    QColor m_background = Qt::black;
    QColor m_foreground = Qt::white;
    bool m_transparent = true;
    QColor m_border;
    int m_borderWidth = 0;
    CaptionFit m_fit;
    friend QFont captionFont(const QWidget *w);
};

// Picture: loads JPEG, BMP, GIF or PNG and stretches it to the control.
class Picture : public QWidget {
    Q_OBJECT
public:
    explicit Picture(QWidget *parent = nullptr);
    bool load(const QString &path);  // false, and no picture, when it cannot be read
    void clearPicture();
    bool hasPicture() const { return !m_pixmap.isNull(); }
    QString path() const { return m_path; }
    void setPixmap(const QPixmap &p) { m_pixmap = p; update(); }
    QString tag;
    bool answersClicks() const;
signals:
    void clicked();
    void entered();
    void left();
protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
private:
    QPixmap m_pixmap;
    QString m_path;
};

// Text field with a maximum length and colours.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget *parent = nullptr);
    void setColors(const QColor &background, const QColor &text);
    QColor background() const { return m_background; }
signals:
    void entered();
    void focusGained();
    void focusLost();
protected:
    void enterEvent(QEnterEvent *) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
private:
    QColor m_background = Qt::black;
    QColor m_text = Qt::white;
};

// A line between two design points; it occupies no area of the screen's
// visible region (like a timer, it has no rectangle of its own).
class LineControl : public QWidget {
    Q_OBJECT
public:
    explicit LineControl(QWidget *parent = nullptr);
    void setPoints(int x1, int y1, int x2, int y2); // design twips
    void setColor(const QColor &c) { m_color = c; update(); }
    QLine line() const { return m_line; }
    void applyScale(double sx, double sy);
protected:
    void paintEvent(QPaintEvent *) override;
private:
    QLine m_design;
    QLine m_line;
    QColor m_color = Qt::white;
};

// A filled or outlined rectangle (shapes, frames, gauge bars).
class ShapeControl : public QWidget {
    Q_OBJECT
public:
    explicit ShapeControl(QWidget *parent = nullptr);
    void setFill(const QColor &c) { m_fill = c; m_filled = true; update(); }
    void setOutline(const QColor &c, int width = 1) { m_outline = c; m_outlineWidth = width; update(); }
protected:
    void paintEvent(QPaintEvent *) override;
private:
    QColor m_fill;
    QColor m_outline;
    int m_outlineWidth = 0;
    bool m_filled = false;
};
// A bar of the results and race director screens in Arial bold: a
// caption on black to dark red, or (button) a black button with a grey
// frame whose text turns yellow under the pointer.
GradientButton *makeBarButton(QWidget *parent, const QString &name, int left, int top, int width, int height,
                              bool button, double points = 12);
}
