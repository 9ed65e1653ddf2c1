#pragma once
#include <QColor>

// The program's colours that more than one screen uses. A screen's own
// colour (a podium step, a key of the CU setup) stays with that screen.
namespace zvt::palette {
inline const QColor yellow{0xF8, 0xDA, 0x2E};   // button gradients, the first car's ID
inline const QColor darkRed{0x80, 0x00, 0x00};  // captions and frames on grey
inline const QColor darkGrey{0x40, 0x40, 0x40}; // text on light grounds, borders
inline const QColor midGrey{0x60, 0x60, 0x60};  // frames, shadows
inline const QColor amber{0xFF, 0xC1, 0x07};    // something waits: a race held, a lap flagged (black text)
inline const QColor alertRed{0xB7, 0x1C, 0x1C}; // a race paused, a penalty (white text)
}
