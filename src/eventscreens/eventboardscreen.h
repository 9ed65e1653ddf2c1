#pragma once
#include "shell/screen.h"

#include "archive/pooldriver.h"
#include "results/eventresults.h"

#include <QStringList>
#include <QTimer>
#include <QVector>
#include <optional>

#include <functional>

namespace zvt {
class EventDay;

// Work the event screens start but other folders own, set where the
// program is wired together.
struct EventScreenHooks {
    // The folder to export into, asked of the user; empty: none.
    std::function<QString()> chooseExportFolder;
    // Keeps a new driver in the driver pool; false with why.
    std::function<bool(const PoolDriver &driver, QString *why)> addPoolDriver;
    // The series the events kept are picked for (from the series screen's
    // EVENTS); 0: none. Whether an event is in it; putting it in or out.
    std::function<qint64()> seriesPicking;
    std::function<bool(qint64 eventId)> inSeries;
    std::function<bool(qint64 eventId, bool in, QString *why)> setInSeries;
};
EventScreenHooks &eventScreenHooks();
class GradientButton;

// The event board "eventboard": the event between its heats (past: the
// same board as "eventresults" from RESULTS, EVENTS, over the events kept,
// newest first, with the arrows; only EXPORT and BACK there). On the left
// the schedule (heat, its drivers with their controllers, run or next),
// kept around the next heat; on the right the standings after the heats
// run (laps and thousandths of a lap, or points). NEXT HEAT starts the heat
// called on the race board (the one touch after a podium); a heat or a
// driver tapped in the tables is chosen for RUN AGAIN or WITHDRAW, both
// asked first; EXPORT writes the standings and the schedule (CSV, JSON,
// PDF); END EVENT asks and ends it; BACK goes where it came from.
class EventBoardScreen : public Screen {
    Q_OBJECT
public:
    explicit EventBoardScreen(QWidget *host, bool past = false);
    static constexpr int scheduleLines = 16; // a heat of four or more takes two
    static constexpr int standingsLines = 16;

    bool escape() override;

    // The tables as shown (cells by column), for tests and the tour.
    const QVector<QStringList> &scheduleRows() const { return m_schedule; }
    const QVector<QStringList> &standingsRows() const { return m_standings; }
    int firstScheduleHeat() const { return m_firstHeat; }
    GradientButton *title() const { return m_title; }
    // NEXT HEAT, RUN AGAIN, WITHDRAW, EXPORT, END EVENT, BACK, LATE DRIVER,
    // IN THE SERIES (past events picked for a series)
    GradientButton *button(int n) const { return m_buttons.value(n); }
    GradientButton *prevButton() const { return m_prev; }
    GradientButton *nextButton() const { return m_next; }
    // Past events: the one shown (0 the newest), how many there are.
    void showPast(int index);
    int pastCount() const { return int(m_pastEvents.size()); }
    int chosenHeat() const { return m_chosenHeat; }
    int chosenDriver() const { return m_chosenDriver; }
    void chooseHeat(int heat);
    void chooseDriver(int driverId);

    // The buttons' work; false where nothing was done (refused, said no).
    bool nextHeat();
    void lateDriver(); // the event setup, picking late drivers
    // The past event shown into the series it is picked for, or out of it.
    bool toggleInSeries();
    bool runAgain();
    bool withdraw();
    QString exportEvent(); // the folder written to, or empty
    bool endEvent();
    // The schedule and standings columns' titles in the loaded language.
    static QStringList scheduleTitles();
    static QStringList standingsTitles(bool points);

protected:
    void fillCaptions() override;

private:
    void refresh();
    void showTitle();
    const EventRun *shownRun() const;
    bool picking() const; // past events picked for a series
    void tableClicked(bool schedule, int line);

    GradientButton *m_title;
    QWidget *m_scheduleView;
    QWidget *m_standingsView;
    QVector<GradientButton *> m_buttons;
    QVector<QStringList> m_schedule;
    QVector<int> m_scheduleHeats; // heat number of each schedule row
    QVector<QStringList> m_standings;
    QVector<int> m_standingDrivers;
    int m_firstHeat = 0;
    int m_chosenHeat = 0;
    int m_chosenDriver = 0;
    QString m_empty;
    bool m_pastMode = false;
    GradientButton *m_prev = nullptr;
    GradientButton *m_next = nullptr;
    QVector<EventSummary> m_pastEvents;
    int m_pastIndex = 0;
    std::optional<EventResult> m_past;
    QString m_pastError;
    QTimer m_breakClock;
};
}
