#include "shell/fadecover.h"

#include <QPainter>

namespace zvt {

FadeCover::FadeCover(QWidget *screen) : QWidget(screen->parentWidget()), m_picture(snapshot(screen))
{
    setObjectName(QStringLiteral("fadecover"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(screen->geometry());
    // Right above the screen: screens opened over it stay in front.
    raise();
    const QObjectList siblings = screen->parentWidget()->children();
    for (qsizetype i = siblings.indexOf(screen) + 1; i < siblings.size(); ++i) {
        auto *w = qobject_cast<QWidget *>(siblings.at(i));
        if (w && w != this && !w->isWindow()) {
            stackUnder(w);
            break;
        }
    }
    show();
}

QPixmap FadeCover::snapshot(QWidget *screen)
{
    const qreal dpr = screen->devicePixelRatioF();
    QPixmap picture(screen->size() * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    // The controls one by one, in stacking order: the screen's own mask
    // (which hides it during the fade) must not cut them off.
    for (QObject *o : screen->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow() || w->isHidden())
            continue;
        w->render(&p, w->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    return picture;
}

void FadeCover::setOpacity(int value)
{
    m_opacity = qBound(0, value, 255);
    update();
}

void FadeCover::paintEvent(QPaintEvent *)
{
    if (m_opacity <= 0)
        return;
    QPainter p(this);
    p.setOpacity(m_opacity / 255.0);
    p.drawPixmap(0, 0, m_picture);
}
}
