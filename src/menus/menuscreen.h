#pragma once
#include "shell/screen.h"

#include <QColor>
#include <QMap>
#include <QRect>
#include <QVector>

namespace zvt {
class GradientButton;
class HoverLabel;

// Language texts on the menus' button-like labels: " & " is doubled so the
// ampersand shows instead of marking a keyboard shortcut.
QString menuCaption(const QString &text);

// The design the three menus share: a title bar, large entry buttons each
// with a pointer frame over its upper part and a description bar across its
// bottom that lights up while the pointer is on the entry, and buttons that
// lead elsewhere. Entries are numbered by position; their buttons keep the
// index the menu gives them.
class MenuScreen : public Screen {
    Q_OBJECT
public:
    struct Entry {
        GradientButton *button = nullptr;   // command1(n)
        HoverLabel *frame = nullptr;        // sevLabel1(i)
        GradientButton *bar = nullptr;      // roLabel1(i)
        HoverLabel *description = nullptr;  // sevLabel2(i)
    };

    MenuScreen(const QString &name, QWidget *host);

    GradientButton *title() const { return m_title; }
    const Entry &entry(int position) const { return m_entries.at(position); }
    // command1(n), by button index.
    GradientButton *command1(int n) const { return m_buttons.value(n); }
    bool hoverFlag() const { return m_hover; }
    // Description text of an entry the pointer is not on: dimmed, readable.
    static QColor dimmedText() { return QColor(200, 200, 200); }

protected:
    // Entry at the next position; rectangles in design pixels.
    void addEntry(int buttonIndex, const QRect &buttonPx, const QRect &barPx);
    // A plain menu button (MENU, LANGUAGE, EXIT/END).
    GradientButton *addButton(const QRect &px, int buttonIndex = -1);
    void setTexts(const QString &titleText, const QStringList &captions, const QStringList &descriptions);

    void fillCaptions() override;
    void afterFadeIn() override;
    void mouseMoveEvent(QMouseEvent *e) override;
    // Enter and Space choose the entry lit up; the arrows and Tab move the
    // focus as on every screen, and the entry with the focus lights up.
    void keyPressEvent(QKeyEvent *e) override;

    // The entry at a position was chosen.
    virtual void entryChosen(int position) = 0;
    // Fades out, closes the menu and opens the target; a target that is not
    // available yet brings up the main menu instead.
    void go(const QString &target);

private:
    void highlight(int position);
    void resetEntries();
    void setEntryDark(int position);

    GradientButton *m_title;
    QVector<Entry> m_entries;
    QMap<int, GradientButton *> m_buttons;
    bool m_hover = false;
};
}
