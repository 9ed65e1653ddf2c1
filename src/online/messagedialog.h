#pragma once
class QFrame;
class QWidget;

namespace zvt {
class GradientButton;
class HoverLabel;

// The dialog the message and question screens share: a dark grey frame
// centred on the 1024 x 768 design (the layout keeps it centred on any
// screen), a title bar across its top and a centred, wrapped text below.
struct MessageDialog {
    QFrame *frame;
    GradientButton *title;
    HoverLabel *text;
};
// Sizes in twips; the text starts under the title bar.
MessageDialog makeMessageDialog(QWidget *screen, int width, int height, int textHeight, double textPoints,
                                bool textBold);
// A button of the dialog at the given place in the frame.
GradientButton *makeDialogButton(QFrame *frame, const char *name, int left, int top);
}
