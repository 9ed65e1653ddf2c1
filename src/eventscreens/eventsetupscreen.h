#pragma once
#include "event/eventrun.h"
#include "eventday/eventday.h"
#include "teams/teamsetup.h"

#include <optional>
#include "shell/screen.h"

#include <QSet>
#include <QVector>

namespace zvt {
class GradientButton;
class OnScreenKeyboard;
class TextField;

// What the event setup offers, as chosen (kept while the program runs).
struct EventChoices {
    QString name;          // as typed; empty: "EVENT" and today's date
    HeatFormat format = HeatFormat::Rotation;
    int rounds = 0;        // heats each; 0: once on every car
    int lanes = 6;         // cars in use
    GroupOrder order = GroupOrder::Random;
    bool points = false;   // scoring by points per heat, else laps and distance
    QString pointsText = QStringLiteral("10,8,6,5,4,3");
    int finals = 1;        // 0 none, 1 A, 2 A and B, 3 A, B and C
    bool promote = true;   // the winner of a lower final moves up
    HeatLength length;
    // A team endurance race instead of heats: the drivers picked make teams
    // of teamSize (one car each), with the stint rules in minutes (0: none).
    bool teamRace = false;
    int teamSize = 2;
    int leastStintMinutes = 0;
    int mostStintMinutes = 0;
};

// The event setup "eventsetup" (RACE SETUP, EVENT): the event's name, the
// drivers picked from the driver list (every group) and the driver pool, a
// page of 24 at a time, and the format: rotation or groups, heats each,
// cars, group order, scoring (laps or points), finals and whether a lower
// final's winner moves up, the heat's time and laps. What the choice makes
// (drivers, heats) or why it cannot be planned shows as it changes. PLAN
// HEATS starts the event and opens the event board. The format TEAM RACE
// makes teams of the drivers picked instead (drivers per team, the least and
// the most stint, the race's time and laps): MAKE TEAMS opens the team board. From the event board's
// LATE DRIVER it picks the drivers to add to the event running instead.
class EventSetupScreen : public Screen {
    Q_OBJECT
public:
    explicit EventSetupScreen(QWidget *host);
    static constexpr int pageSize = 24;

    bool escape() override;

    // A driver to pick: from the driver list (slot) or the pool.
    struct Candidate {
        EventEntrant entrant;
        QString key; // "L<slot>" or "P<pool id>"
    };
    const QVector<Candidate> &candidates() const { return m_candidates; }
    int page() const { return m_page; }
    int pageCount() const;
    void showPage(int page);
    void toggle(int indexOnPage);
    void pickAll(bool on);
    bool picked(const QString &key) const { return pickedKeys().contains(key); }
    int pickedCount() const { return int(pickedKeys().size()); }
    // The drivers picked, kept while the program runs (back from a new
    // pool driver, the picks are still there).
    static QSet<QString> &pickedKeys();
    GradientButton *driverButton(int indexOnPage) const { return m_driverButtons.value(indexOnPage); }
    // Option rows: 0 format, 1 heats each, 2 cars, 3 order, 4 scoring,
    // 5 points, 6 finals, 7 winner moves up, 8 heat time, 9 heat laps,
    // 10 break between heats.
    GradientButton *optionValue(int row) const { return m_values.value(row); }
    void stepOption(int row);
    TextField *nameField() const { return m_name; }
    TextField *pointsField() const { return m_points; }
    TextField *minutesField() const { return m_minutes; }
    TextField *lapsField() const { return m_laps; }
    GradientButton *summary() const { return m_summary; }
    // ALL, NONE, KEYBOARD, PLAN HEATS, BACK, NEW DRIVER
    GradientButton *button(int n) const { return m_buttons.value(n); }
    static EventChoices &choices();
    // Set before opening: the screen picks late drivers for the event
    // running (those not in it), and ADD TO THE EVENT adds them.
    static bool &lateEntry();
    bool late() const { return m_late; }
    // ADD TO THE EVENT: false (told) when a driver could not be added.
    bool addLateDrivers();
    // PLAN HEATS: false (told) when the event cannot be planned. For a team
    // race it is MAKE TEAMS: the teams set and their board opened.
    bool planHeats();
    // The teams the drivers picked make (in the order picked, sizes within
    // one); none with *why.
    static std::optional<TeamSetup> teamsOf(const QVector<EventEntrant> &picked, QString *why);

protected:
    void fillCaptions() override;

private:
    void loadCandidates();
    void showOptions();
    void preview();
    QVector<EventEntrant> pickedEntrants() const;
    void takeFields();
    bool makeTeams();

    GradientButton *m_title;
    TextField *m_name;
    GradientButton *m_pageLabel;
    GradientButton *m_prev;
    GradientButton *m_next;
    QVector<GradientButton *> m_driverButtons;
    QVector<GradientButton *> m_labels;
    QVector<GradientButton *> m_values;
    TextField *m_points;
    TextField *m_minutes;
    TextField *m_laps;
    GradientButton *m_summary;
    QVector<GradientButton *> m_buttons;
    OnScreenKeyboard *m_keyboard;
    QVector<Candidate> m_candidates;
    int m_page = 0;
    bool m_late = false;
};
}
