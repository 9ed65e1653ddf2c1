#pragma once
#include "shell/screen.h"

#include <QMap>

class QLabel;

namespace zvt {
class RaceController;
class GradientButton;
class RaceTimers;
class ShapeControl;
class TextField;

// The race control strip `racing` over the bottom of the race board: the
// race menu (TRAINING, SINGLE, SERIAL, PAUSE, CONTINUE, ABORT, RACE MENU)
// with its key captions, and a key field outside the visible area that
// keeps the focus and takes F1..F10. Tab and the arrows move the focus to
// the entries (Enter or Space chooses one); F1..F10 work there too. It starts the handed-over race when it
// opens and runs the race activities in real time while it is open; the
// menu shows what the race controller offers.
class RaceControlScreen : public Screen {
    Q_OBJECT
public:
    // A view over this race control (it outlives the screen).
    RaceControlScreen(RaceController &race, QWidget *parent = nullptr);
    ~RaceControlScreen() override;

    // Tests drive the race activities themselves; the screen then runs no
    // timers of its own. On by default.
    static void setRealTimeDriving(bool on);

    static const QList<int> &entries(); // 1, 3, 4, 5, 6, 8, 10
    GradientButton *racemenue(int entry) const { return m_buttons.value(entry); }
    QLabel *racemenuelabel(int entry) const { return m_keyLabels.value(entry); }
    TextField *keyField() const { return m_keyField; }
    ShapeControl *strip() const { return m_strip; }
    GradientButton *director() const { return m_director; }
    // TEAMS (F9): the team race's board, while there is a team race.
    GradientButton *teams() const { return m_teams; }
    void openTeams();
    // A note that must not stop the race, between the entries.
    QLabel *notice() const { return m_notice; }

protected:
    void fillCaptions() override;
    void afterFadeIn() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // F1..F10 while an entry has the focus.
    void keyPressEvent(QKeyEvent *event) override;

private:
    RaceController &m_race;
    bool functionKey(int key);
    void showMenu();
    void refocus();
    void openStartLight();
    void closeStartLight();
    void toRaceMenu();
    void openDirector();

    ShapeControl *m_strip;
    TextField *m_keyField;
    QMap<int, GradientButton *> m_buttons;
    QMap<int, QLabel *> m_keyLabels;
    GradientButton *m_director;
    QLabel *m_directorKey;
    GradientButton *m_teams;
    QLabel *m_teamsKey;
    bool teamRaceOn() const;
    void showTeamsButton();
    QLabel *m_notice = nullptr;
    RaceTimers *m_timers = nullptr;
    bool m_leaving = false;
};
}
