#pragma once
#include <QPixmap>
#include <QWidget>

namespace zvt {

// Stands in for a screen while it fades: a picture of the screen's controls
// drawn at the fade's opacity over whatever lies below. The screen itself
// is not drawn meanwhile. Drawing the live screen through an opacity effect
// instead leaves out every control that fills its own background and
// misplaces clipped ones on a real display (see the shell's README).
class FadeCover : public QWidget {
    Q_OBJECT
public:
    // A cover over the screen, with a picture of it taken now.
    explicit FadeCover(QWidget *screen);
    // The screen's controls as they would be drawn, on a transparent picture.
    static QPixmap snapshot(QWidget *screen);

    void setOpacity(int value); // 0..255
    int opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPixmap m_picture;
    int m_opacity = 0;
};
}
