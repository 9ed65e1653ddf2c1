/*
 * Closes the board onto a racing screen that is still open, or otherwise leaves for `back`.
 */
#include "eventscreens/boardleave.h"
#include "shell/screen.h"
#include "shell/screenmanager.h"

namespace zvt {
void leaveBoard(Screen &board, const QString &back)
{
    Screen *racing = screens().find(QStringLiteral("racing"));
    if (racing && !racing->isClosing())
        board.closeScreen();
    else
        board.leaveTo(back);
}
}
