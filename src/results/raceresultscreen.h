#pragma once
#include "results/raceresults.h"
#include "teams/keptteams.h"
#include "shell/screen.h"

#include <optional>

namespace zvt {
class GradientButton;

// One past race "raceresult" (the one chosen in the results list): the
// standings (place in the row's colour, driver, car, laps, total time, best
// lap and its lap), the lap chart or the lap times over the race (and, for a
// team race, its teams: place, laps, pit stops, each driver's laps), EXPORT
// (CSV, JSON and the PDF sheet into the folder the user picks), DELETE (asks
// first) and BACK to the list.
class RaceResultScreen : public Screen {
    Q_OBJECT
public:
    explicit RaceResultScreen(QWidget *host);

    bool escape() override;
    // The standings' column titles in the loaded language.
    static QStringList tableTitles();
    const std::optional<RaceResult> &race() const { return m_race; }
    bool showingLapTimes() const { return m_picture == Picture::LapTimes; }
    bool showingTeams() const { return m_picture == Picture::Teams; }
    // The race's teams when it was a team race.
    const std::optional<KeptTeamRace> &teams() const { return m_teams; }
    GradientButton *chartButton() const { return m_chart; }
    GradientButton *exportButton() const { return m_export; }
    GradientButton *deleteButton() const { return m_delete; }
    GradientButton *directorButton() const { return m_director; }
    void toggleChart();
    // Asks where to, then writes the four files; the folder they went to,
    // or empty (told, or no folder picked).
    QString exportRace();
    void deleteRace();
    // The race director on this race (not on one still running).
    void openDirector();

protected:
    void fillCaptions() override;

private:
    GradientButton *m_title;
    QWidget *m_standings;
    QWidget *m_chartView;
    GradientButton *m_chart;
    GradientButton *m_export;
    GradientButton *m_delete;
    GradientButton *m_director;
    GradientButton *m_back;
    std::optional<RaceResult> m_race;
    std::optional<KeptTeamRace> m_teams;
    enum class Picture { LapChart, LapTimes, Teams };
    Picture m_picture = Picture::LapChart;
    void showPictureButton();
};
}
