/*
 * Builds the parts that the message and question dialogs share, placed in twips on the 1024 x 768
 * design, which is 15360 x 11520 twips; callers add their buttons with makeDialogButton.
 */
#include "online/messagedialog.h"
#include "shell/palette.h"
#include "shell/controls.h"

#include <QFrame>

namespace zvt {

MessageDialog makeMessageDialog(QWidget *screen, int width, int height, int textHeight, double textPoints,
                                bool textBold)
{
    MessageDialog d{};
    d.frame = new QFrame(screen);
    d.frame->setObjectName(QStringLiteral("Frame1"));
    // Centres the frame: a 7695 x 2880 dialog starts at (15360 - 7695) / 2 = 3832 and (11520 -
    // 2880) / 2 = 4320.
    place(d.frame, (15360 - width) / 2, (11520 - height) / 2, width, height);
    QPalette pal = d.frame->palette();
    pal.setColor(QPalette::Window, palette::darkGrey);
    d.frame->setPalette(pal);
    d.frame->setAutoFillBackground(true);

    d.title = new GradientButton(d.frame);
    d.title->setObjectName(QStringLiteral("roLabel1"));
    place(d.title, 0, 0, width, 615);
    setDesignFont(d.title, QStringLiteral("Arial"), 9.75, true);
    d.title->setGradient(QColor(0, 0, 0), palette::darkRed);
    d.title->setCursor(Qt::ArrowCursor);

    d.text = new HoverLabel(d.frame);
    d.text->setObjectName(QStringLiteral("sevLabel1"));
    // The text starts 105 twips below the 615-high title and keeps a 120-twip margin on both
    // sides.
    place(d.text, 120, 720, width - 240, textHeight);
    setDesignFont(d.text, QStringLiteral("Arial"), textPoints, textBold);
    d.text->setTransparentBackground(true);
    d.text->setForeground(Qt::white);
    d.text->setAlignment(Qt::AlignCenter);
    d.text->setWordWrap(true);
    // Plain text, so tags or entities in a server's message are shown as written.
    d.text->setTextFormat(Qt::PlainText);
    return d;
}

GradientButton *makeDialogButton(QFrame *frame, const char *name, int left, int top)
{
    auto *b = new GradientButton(frame);
    b->setObjectName(QString::fromLatin1(name));
    place(b, left, top, 2055, 735);
    setDesignFont(b, QStringLiteral("Arial"), 12);
    b->setGradient(QColor(0, 0, 0), palette::darkRed);
    return b;
}
}
