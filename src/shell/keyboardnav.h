#pragma once
#include <QList>

class QWidget;

// Keyboard navigation, shared by every screen: which controls the keys
// reach, in which order, and which one an arrow key leads to. The screen
// framework (`Screen`) moves the focus with it; the controls themselves act
// on Enter and Space as on a click.
namespace zvt {

// A control the keys reach: a text field, or a control that answers clicks
// (a button, a clickable label or picture). Not one that is hidden, disabled,
// marked to be skipped, or lies inside another such control (a driver's name
// on its slot: the slot is reached).
bool isKeyboardControl(const QWidget *w);
// Leaves a control out: a second pointer area of something reached already
// (a menu entry's frame, a caption beside its check box), a field that only
// listens for keys.
void setKeyboardSkip(QWidget *w, bool skip = true);

// The keyboard controls inside a screen, not those of a screen within it.
QList<QWidget *> keyboardControlsIn(const QWidget *screen);
// Sorted as a page is read: line by line from the top, each line from the
// left; controls whose middles lie within one another's height share a line.
QList<QWidget *> inReadingOrder(QList<QWidget *> controls, const QWidget *screen);
// The control an arrow key (Qt::Key_Up, _Down, _Left, _Right) leads to from
// `from`: the nearest one in that direction, preferring those in line with
// it; null when there is none.
QWidget *neighbourOf(const QList<QWidget *> &controls, const QWidget *from, int key, const QWidget *screen);

// The open screen in front (in the window) that has controls for the keys;
// the status line only when no other screen has any. Null when none.
class Screen;
Screen *frontScreenWithControls(QWidget *window);

// Whether a person is using the keys: switched on by Tab and the arrow keys,
// off by a pointer press or a touch. The focus mark shows only then, so a
// mouse or touch user sees the screens as before.
bool keyboardInUse();
void setKeyboardInUse(bool on);

// Installs, once, what follows the keys and the focus for the whole
// program: the focus mark, and Tab or an arrow key when the focus is in no
// open screen (it goes to the front screen's first control).
void installKeyboardNavigation();
}
