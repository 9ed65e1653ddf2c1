#pragma once
#include "eventday/eventday.h"
#include "shell/screen.h"

#include <QStringList>
#include <QTimer>
#include <QVector>

namespace zvt {
class GradientButton;
class TeamRace;
class TextField;

// The team race's board "teamboard": the teams on their cars by place (the
// car's colour, team, the driver in the car, laps, pit stops and their
// time) and, for the team tapped, its drivers' laps and its stints (driver,
// laps from and to, time, best lap, too short or too long by the rules).
// Before the race the team's name can be typed; START RACE runs the race on
// the teams' cars (the race board opens with it); during it CHANGE DRIVER
// marks the next driver of the team tapped in the car, at the race time
// now (F9 on the race control opens the board, the race goes on beneath).
// END TEAMS (asked) makes the next races plain races again.
class TeamBoardScreen : public Screen {
    Q_OBJECT
public:
    explicit TeamBoardScreen(QWidget *host);
    static constexpr int teamLines = 6;
    static constexpr int stintLines = 9;

    bool escape() override;

    const QVector<QStringList> &teamRows() const { return m_teamRows; }
    const QVector<QStringList> &stintRows() const { return m_stintRows; }
    int chosenTeam() const { return m_chosen; } // index in the setup's teams
    void chooseTeam(int team);
    TextField *nameField() const { return m_name; }
    GradientButton *button(int n) const { return m_buttons.value(n); } // START RACE, CHANGE DRIVER, END TEAMS, BACK

    bool startRace();
    // The next driver of the team chosen into its car; false (told) when no
    // team race runs.
    bool changeDriver();
    bool endTeams();
    // The name typed for the team chosen (before the race).
    bool renameTeam();

protected:
    void fillCaptions() override;

private:
    void refresh();

    GradientButton *m_title;
    QWidget *m_teamsView;
    QWidget *m_stintsView;
    TextField *m_name;
    QVector<GradientButton *> m_buttons;
    QVector<QStringList> m_teamRows;
    QVector<int> m_teamOfRow;
    QVector<QStringList> m_stintRows;
    int m_chosen = 0;
    QTimer m_tick; // the race's laps come in between changes
    bool m_stale = false;
};

// The team race's time and laps, as the event setup set them.
HeatLength &teamRaceLength();
}
