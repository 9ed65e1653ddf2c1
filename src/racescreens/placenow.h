#pragma once
class QWidget;

namespace zvt {
// Gives a control a new design rectangle (twips) and applies the screen
// manager's current scale at once: for controls that move while their
// screen is open (the fuel gauge, the step buttons, the ticker).
void placeNow(QWidget *w, int left, int top, int width, int height);
// Design twips to screen pixels along x and y.
int twipsToPixelsX(int twips);
int twipsToPixelsY(int twips);
// Screen pixels to design twips along x.
int pixelsToTwipsX(int pixels);
}
