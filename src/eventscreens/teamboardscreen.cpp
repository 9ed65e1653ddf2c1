/*
 * The team race's board shows a table of team standings, plus a name field and a stints table for
 * the team tapped, with START RACE, CHANGE DRIVER, END TEAMS and BACK. Everything on it comes from
 * the TeamRace object: refresh rebuilds both tables and the buttons' visibility from its setup and
 * standings. The race's changed signal only marks the board stale, and a one-second timer then
 * redraws at most once a second. Starting copies the teams onto the race controller's grid and
 * picks the race mode from teamRaceLength; ending clears the teams and the heat grid and goes back
 * to the event setup.
 */
#include "eventscreens/teamboardscreen.h"
#include "eventday/eventday.h"
#include "eventscreens/boardleave.h"
#include "eventscreens/eventtableview.h"
#include "race/racecontrol.h"
#include "race/racesettings.h"
#include "results/racecharts.h"
#include "results/resultexport.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/language.h"
#include "shell/palette.h"
#include "shell/screenmanager.h"
#include "teams/teamrace.h"

#include <utility>

namespace zvt {
namespace {
constexpr int kLeft = 1560, kWidth = 12240, kRowHeight = 495;
const QString kArial = QStringLiteral("Arial");

// The cast holds because m_teamsView and m_stintsView are only ever set to EventTableView objects,
// in the constructor.
EventTableView *table(QWidget *w)
{
    return static_cast<EventTableView *>(w);
}

QString seconds(qint64 ms)
{
    return resultexport::secondsText(ms);
}

// A pit time as "28,0 s" is read more easily than milliseconds.
QString pitText(qint64 ms)
{
    // Tenths are cut, not rounded: 28070 ms gives 28 and 0, so "28,0 s"; zero or less gives an
    // empty cell.
    return ms > 0 ? QStringLiteral("%1,%2 s").arg(ms / 1000).arg((ms % 1000) / 100) : QString();
}

// The race's time and laps, as the race setup panel has them.
HeatLength &raceLength()
{
    // One length for the whole run of the program, shared by every caller of teamRaceLength; it
    // starts with HeatLength's defaults.
    static HeatLength length;
    return length;
}
}

TeamBoardScreen::TeamBoardScreen(QWidget *host) : Screen(QStringLiteral("teamboard"), host)
{
    auto *backdrop = new ShapeControl(this);
    backdrop->setObjectName(QStringLiteral("backdrop"));
    backdrop->setFill(Qt::black);
    backdrop->setOutline(palette::midGrey);
    place(backdrop, kLeft - 240, 780, kWidth + 480, 8640);
    m_title = makeBarButton(this, QStringLiteral("title"), kLeft, 960, kWidth, kRowHeight, false);

    // Place, team, the driver in the car, laps, pit stops, pit time.
    auto *teams = new EventTableView(QStringLiteral("teams"), teamLines, {0.0, 0.07, 0.36, 0.66, 0.77, 0.88}, this);
    place(teams, kLeft, 1560, kWidth, 3000);
    // Table lines and m_teamOfRow are filled together in refresh, so the tapped line's entry is
    // the team's index in the setup.
    teams->onClick = [this](int line) { chooseTeam(m_teamOfRow.value(line)); };
    m_teamsView = teams;
    // The team chosen: its name (typed before the race), its stints.
    m_name = new TextField(this);
    m_name->setObjectName(QStringLiteral("name"));
    place(m_name, kLeft, 4680, kWidth, kRowHeight);
    setDesignFont(m_name, kArial, 13, true);
    m_name->setColors(Qt::black, Qt::white);
    m_name->setMaxLength(60);
    // Pressing enter in the name field stores the new name through renameTeam.
    connect(m_name, &TextField::entered, this, [this] { renameTeam(); });
    auto *stints = new EventTableView(QStringLiteral("stints"), stintLines, {0.0, 0.30, 0.50, 0.64, 0.78, 0.92}, this);
    place(stints, kLeft, 5280, kWidth, 3300);
    m_stintsView = stints;

    const QStringList names{QStringLiteral("startButton"), QStringLiteral("changeButton"), QStringLiteral("endButton"),
                            QStringLiteral("backButton")};
    // Four buttons share the width with three gaps of 120 between them: (12240 − 360) / 4 = 2970
    // each.
    const int width = (kWidth - 3 * 120) / 4;
    for (int n = 0; n < names.size(); ++n)
        m_buttons.append(makeBarButton(this, names.at(n), kLeft + n * (width + 120), 8760, width, kRowHeight, true));
    m_buttons[0]->setGradient(Qt::black, palette::darkRed);
    m_buttons[1]->setGradient(Qt::black, palette::darkRed);
    connect(m_buttons[0], &GradientButton::clicked, this, [this] { startRace(); });
    connect(m_buttons[1], &GradientButton::clicked, this, [this] { changeDriver(); });
    connect(m_buttons[2], &GradientButton::clicked, this, [this] { endTeams(); });
    connect(m_buttons[3], &GradientButton::clicked, this, [this] { escape(); });
    // A change comes with every lap: the board follows once a second (the
    // standings are worked out over the race's laps).
    if (TeamRace *race = teamRace())
        connect(race, &TeamRace::changed, this, [this] { m_stale = true; });
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        // std::exchange reads and clears m_stale in one step, so a burst of changes within a
        // second gives one refresh, and a quiet second gives none.
        if (!isClosing() && std::exchange(m_stale, false))
            refresh();
    });
    m_tick.start();
}

bool TeamBoardScreen::escape()
{
    // Over the race (F9) it closes; else back to the event setup.
    leaveBoard(*this, QStringLiteral("eventsetup"));
    return true;
}

void TeamBoardScreen::fillCaptions()
{
    const QList<int> captions{387, 388, 389, 121};
    const QStringList fallbacks{QStringLiteral("START RACE"), QStringLiteral("CHANGE DRIVER"),
                                QStringLiteral("END TEAMS"), QStringLiteral("BACK")};
    for (int n = 0; n < m_buttons.size(); ++n)
        m_buttons[n]->setCaption(langtext(captions.at(n), fallbacks.at(n)));
    // Filling the captions ends with a refresh, so the tables and the buttons' visibility are
    // current each time the captions are filled.
    refresh();
}

void TeamBoardScreen::chooseTeam(int team)
{
    // m_chosen is a team's index in the setup, not a table line, so the choice stays with the team
    // as the standings reorder.
    m_chosen = team;
    refresh();
}

void TeamBoardScreen::refresh()
{
    TeamRace *race = teamRace();
    m_teamRows.clear();
    m_teamOfRow.clear();
    m_stintRows.clear();
    auto *teams = table(m_teamsView);
    auto *stints = table(m_stintsView);
    teams->colours.clear();
    teams->chosen.clear();
    // With no team race there is an empty setup and no standings, so both tables are empty and the
    // teams table shows its empty text.
    const TeamSetup setup = race ? race->setup() : TeamSetup{};
    const QVector<TeamStanding> standings = race ? race->standings() : QVector<TeamStanding>{};
    for (const TeamStanding &t : standings) {
        const Team &team = setup.teams.at(t.team);
        // A team with no laps shows no place, and the driver in the car is looked up by index,
        // giving an empty name when the index is out of range.
        m_teamRows.append({t.laps > 0 ? QString::number(t.place) : QString(), t.name,
                           team.drivers.value(t.driverInCar), QString::number(t.laps),
                           QString::number(t.pitStops.size()), pitText(t.pitMs)});
        m_teamOfRow.append(t.team);
        teams->colours.append(racecharts::rowColour(t.row, true));
        if (t.team == m_chosen)
            teams->chosen = {int(m_teamRows.size()) - 1};
    }
    teams->titles = {langtext(216, QStringLiteral("POS")), langtext(390, QStringLiteral("TEAM")),
                     langtext(391, QStringLiteral("IN THE CAR")), langtext(219, QStringLiteral("LAPS")),
                     langtext(392, QStringLiteral("PITS")), langtext(393, QStringLiteral("PIT TIME"))};
    teams->rows = m_teamRows;
    teams->empty = langtext(394, QStringLiteral("NO TEAMS: EVENT SETUP, FORMAT TEAM RACE, MAKES THEM."));

    // The team chosen: its drivers' shares first, then its stints.
    const auto chosen = std::find_if(standings.begin(), standings.end(),
                                     [this](const TeamStanding &t) { return t.team == m_chosen; });
    if (chosen != standings.end()) {
        const Team &team = setup.teams.at(chosen->team);
        for (const DriverShare &d : chosen->drivers)
            m_stintRows.append({d.name, QString(), QString(), QString::number(d.laps), d.ms > 0 ? seconds(d.ms) : QString(),
                                QString()});
        for (const TeamStint &st : chosen->stints)
            m_stintRows.append({QStringLiteral("  ") + team.drivers.value(st.driver), QString::number(st.fromLap),
                                QString::number(st.toLap), QString::number(st.laps), seconds(st.ms),
                                st.tooShort ? langtext(395, QStringLiteral("SHORT"))
                                : st.tooLong ? langtext(396, QStringLiteral("LONG"))
                                             : (st.bestMs > 0 ? seconds(st.bestMs) : QString())});
        // The newest stints stay in view.
        while (m_stintRows.size() > stintLines)
            m_stintRows.removeAt(chosen->drivers.size());
        // While the name field has the focus, refresh leaves it alone so the once-a-second redraw
        // does not overwrite what is being typed.
        if (!m_name->hasFocus())
            m_name->setText(team.name);
    }
    stints->titles = {langtext(217, QStringLiteral("DRIVER NAME")), langtext(397, QStringLiteral("FROM LAP")),
                      langtext(398, QStringLiteral("TO LAP")), langtext(219, QStringLiteral("LAPS")),
                      langtext(220, QStringLiteral("TIME")), langtext(221, QStringLiteral("F. TIME"))};
    stints->rows = m_stintRows;
    teams->update();
    stints->update();

    const bool has = race && race->hasTeams();
    const bool running = race && race->running();
    m_title->setCaption(langtext(399, QStringLiteral("TEAM RACE")) + QStringLiteral("   \u00B7   ")
                        + langtext(400, QStringLiteral("%1 TEAMS")).arg(setup.teams.size()));
    // The name field shows only once teams exist and can be edited only while the team race is not
    // running.
    m_name->setVisible(has);
    m_name->setReadOnly(running);
    // START shows only when teams exist and neither the team race nor the race controller is
    // running.
    m_buttons[0]->setVisible(has && !running && !racecontrol().running());
    m_buttons[1]->setVisible(running);
    m_buttons[2]->setVisible(has && !running);
    if (running && chosen != standings.end()) {
        const Team &team = setup.teams.at(chosen->team);
        // The next driver wraps round the team: with three drivers and driver 2 in the car, (2 +
        // 1) % 3 = 0, the first; qMax keeps a team with no drivers from dividing by zero.
        const QString next = team.drivers.value((chosen->driverInCar + 1) % qMax(1, int(team.drivers.size())));
        m_buttons[1]->setCaption(langtext(388, QStringLiteral("CHANGE DRIVER")) + QStringLiteral(": ") + next);
    }
}

bool TeamBoardScreen::renameTeam()
{
    TeamRace *race = teamRace();
    // A rename needs a team race that is not running and a chosen team within the setup.
    if (!race || race->running() || m_chosen < 0 || m_chosen >= race->setup().teams.size())
        return false;
    // The setup is copied, changed and handed back whole through setTeams, which may refuse it and
    // give a reason.
    TeamSetup setup = race->setup();
    setup.teams[m_chosen].name = m_name->text().trimmed();
    QString why;
    if (!race->setTeams(setup, &why)) {
        showerror(langtext(399, QStringLiteral("TEAM RACE")), why.toUpper());
        // On refusal the field goes back to the name the race still holds.
        m_name->setText(race->setup().teams.at(m_chosen).name);
        return false;
    }
    refresh();
    return true;
}

bool TeamBoardScreen::startRace()
{
    TeamRace *race = teamRace();
    RaceController &control = racecontrol();
    if (!race || !race->hasTeams() || race->running() || control.running() || isClosing())
        return false;
    // A name typed but not yet entered is stored before the start; the result is not checked, so a
    // refused name does not stop the start.
    renameTeam();
    // The teams on their cars: the team's name where a driver's would be,
    // its drivers where the car's name would be.
    QVector<RaceEntry> grid;
    for (const Team &t : race->setup().teams)
        grid.append({t.row, t.row, t.name, t.drivers.join(QStringLiteral(" / ")), QString::number(t.row), QString()});
    control.setHeatGrid(grid);
    const HeatLength &l = teamRaceLength();
    // Anything but Started is reported as the time and laps not being raceable, and the board
    // stays where it is.
    if (chooseRaceMode(3, l.minutes, l.laps, &control.parameters()) != RaceModeChoice::Started) {
        showerror(langtext(399, QStringLiteral("TEAM RACE")),
                  langtext(363, QStringLiteral("THE HEAT'S TIME AND LAPS CANNOT BE RACED.")));
        return false;
    }
    // Only once the mode has started does the board set the start on the board and leave for
    // "RBS".
    control.setStartOnBoard(true);
    leaveTo(QStringLiteral("RBS"));
    return true;
}

bool TeamBoardScreen::changeDriver()
{
    TeamRace *race = teamRace();
    if (!race || !race->running())
        return false;
    const QVector<TeamStanding> standings = race->standings();
    const auto chosen = std::find_if(standings.begin(), standings.end(),
                                     [this](const TeamStanding &t) { return t.team == m_chosen; });
    if (chosen == standings.end())
        return false;
    const Team &team = race->setup().teams.at(chosen->team);
    QString why;
    // The change is marked by the team's car row, not its index, and names the driver after the
    // one in the car, wrapping to the first after the last.
    if (!race->markChange(team.row, (chosen->driverInCar + 1) % int(team.drivers.size()), &why)) {
        showerror(langtext(399, QStringLiteral("TEAM RACE")), why.toUpper());
        return false;
    }
    refresh();
    return true;
}

bool TeamBoardScreen::endTeams()
{
    TeamRace *race = teamRace();
    if (!race || race->running())
        return false;
    // The board asks first; answering no leaves the teams as they are.
    if (!askyesno(langtext(389, QStringLiteral("END TEAMS")),
                  langtext(401, QStringLiteral("RACE WITHOUT TEAMS FROM NOW ON?"))))
        return false;
    QString why;
    // A failed clear returns without a message and stays on the board.
    if (!race->clearTeams(&why))
        return false;
    // With the teams gone, the race controller's heat grid is set to none, so the team grid no
    // longer applies.
    racecontrol().setHeatGrid(std::nullopt);
    leaveTo(QStringLiteral("eventsetup"));
    return true;
}

HeatLength &teamRaceLength()
{
    // Exposes the file-local length so other code reads and sets the same team race time and laps
    // that startRace uses.
    return raceLength();
}
}
