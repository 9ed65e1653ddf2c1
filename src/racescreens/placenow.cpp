/*
 * Converts design twips to screen pixels with the screen manager's scale (15 twips per pixel at
 * scale 1) and moves a control to its new rectangle at once.
 */
#include "racescreens/placenow.h"
#include "shell/controls.h"
#include "shell/screenmanager.h"

#include <QWidget>

namespace zvt {

int twipsToPixelsX(int twips)
{
    return qRound(twips * screens().scalex() / 15.0);
}

int twipsToPixelsY(int twips)
{
    return qRound(twips * screens().scaley() / 15.0);
}

int pixelsToTwipsX(int pixels)
{
    const double sx = screens().scalex();
    // A scale of zero or less falls back to 15 twips per pixel.
    return sx > 0 ? qRound(pixels * 15.0 / sx) : pixels * 15;
}

void placeNow(QWidget *w, int left, int top, int width, int height)
{
    place(w, left, top, width, height);
    w->setGeometry(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
}
}
