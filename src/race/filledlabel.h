#pragma once
#include <QColor>
#include <QLabel>

namespace zvt {

// A label that paints its own background colour and reports the pointer
// entering, leaving and clicking. Unlike a label that lets the widget
// system fill its background, it is drawn as part of its screen, so it
// stays visible on screens that are faded (drawn through an opacity
// effect), where such "opaque" children can be left out of the screen's
// repaint on some platforms.
class FilledLabel : public QLabel {
    Q_OBJECT
public:
    explicit FilledLabel(QWidget *parent = nullptr);
    void setBackground(const QColor &c);
    QColor background() const { return m_background; }
    void setForeground(const QColor &c);
    QColor foreground() const { return m_foreground; }
    void setBorder(const QColor &c, int width);
signals:
    void clicked();
    void entered();
    void left();
protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
private:
    QColor m_background;
    QColor m_foreground = Qt::black;
    QColor m_border;
    int m_borderWidth = 0;
};
}
