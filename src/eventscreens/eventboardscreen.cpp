/*
 * Shows an event as a schedule table and a standings table under a title bar, with a row of
 * buttons. On a live board this is the day's event, kept current by EventDay::changed and by a
 * one-second clock for the break countdown. In past mode it is the events kept in the archive,
 * stepped through with arrows. refresh rebuilds both tables from the eventtables lines and chooses
 * which buttons show. Tapping a line chooses a heat or a driver, which RUN AGAIN and WITHDRAW act
 * on. Export and series picking go through eventScreenHooks.
 */
#include "eventscreens/eventboardscreen.h"
#include "archive/archiveconnection.h"
#include "eventday/eventday.h"
#include "eventday/eventtables.h"
#include "eventscreens/boardleave.h"
#include "eventscreens/eventsetupscreen.h"
#include "eventscreens/eventtableview.h"
#include "eventscreens/eventwords.h"
#include "results/eventresults.h"
#include "race/racecontrol.h"
#include "race/racesettings.h"
#include "results/resultexport.h"
#include "results/resultsheet.h"
#include "results/screentable.h"
#include "shell/clock.h"
#include "shell/controls.h"
#include "shell/datafolder.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/palette.h"
#include "shell/screenmanager.h"
#include "shell/settings.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPainter>

namespace zvt {
namespace {
// This is the panel geometry as passed to place. The standings table takes what the schedule and
// the gap leave: 12240 - 7560 - 180 = 4500 wide.
constexpr int kLeft = 1560, kWidth = 12240, kRowHeight = 495;
constexpr int kTableTop = 1560, kTableHeight = 7020;
constexpr int kScheduleWidth = 7560, kGap = 180;
const QString kArial = QStringLiteral("Arial");

// Both table views are created as EventTableView in the constructor, so this cast holds for
// m_scheduleView and m_standingsView.
EventTableView *view(QWidget *w)
{
    return static_cast<EventTableView *>(w);
}
}

// A single set of hooks serves every board and stays empty until filled. Each use checks a hook
// before calling it.
EventScreenHooks &eventScreenHooks()
{
    static EventScreenHooks hooks;
    return hooks;
}

// `past` fixes the screen's name as well as its mode.
EventBoardScreen::EventBoardScreen(QWidget *host, bool past)
    : Screen(past ? QStringLiteral("eventresults") : QStringLiteral("eventboard"), host), m_pastMode(past)
{
    // Over the race board between heats: a panel of its own.
    auto *backdrop = new ShapeControl(this);
    backdrop->setObjectName(QStringLiteral("backdrop"));
    backdrop->setFill(Qt::black);
    backdrop->setOutline(palette::midGrey);
    place(backdrop, kLeft - 240, 780, kWidth + 480, 8640);
    m_title = makeBarButton(this, QStringLiteral("title"), kLeft, 960, kWidth, kRowHeight, false);
    // The events kept, one after the other (past events only).
    m_prev = makeBarButton(this, QStringLiteral("prev"), kLeft, 960, 600, kRowHeight, true);
    m_next = makeBarButton(this, QStringLiteral("next"), kLeft + kWidth - 600, 960, 600, kRowHeight, true);
    m_prev->setCaption(QStringLiteral("\u25C0"));
    m_next->setCaption(QStringLiteral("\u25B6"));
    // showPast clamps the index, so the arrows need no bounds check.
    connect(m_prev, &GradientButton::clicked, this, [this] { showPast(m_pastIndex - 1); });
    connect(m_next, &GradientButton::clicked, this, [this] { showPast(m_pastIndex + 1); });
    auto *schedule = new EventTableView(QStringLiteral("schedule"), scheduleLines, {0.0, 0.12, 0.93}, this);
    place(schedule, kLeft, kTableTop, kScheduleWidth, kTableHeight);
    schedule->onClick = [this](int line) { tableClicked(true, line); };
    m_scheduleView = schedule;
    auto *standings = new EventTableView(QStringLiteral("standings"), standingsLines, {0.0, 0.11, 0.56, 0.80}, this);
    place(standings, kLeft + kScheduleWidth + kGap, kTableTop, kWidth - kScheduleWidth - kGap, kTableHeight);
    standings->onClick = [this](int line) { tableClicked(false, line); };
    m_standingsView = standings;

    const QStringList names{QStringLiteral("nextHeatButton"), QStringLiteral("runAgainButton"),
                            QStringLiteral("withdrawButton"), QStringLiteral("exportButton"),
                            QStringLiteral("endButton"),      QStringLiteral("backButton"),
                            QStringLiteral("lateButton"),     QStringLiteral("seriesButton")};
    // Left to right: NEXT HEAT, RUN AGAIN, LATE DRIVER, WITHDRAW, EXPORT, END EVENT, BACK;
    // IN THE SERIES where END EVENT would be (never both).
    const int positions[] = {0, 1, 3, 4, 5, 6, 2, 5};
    // The row has seven slots with six gaps of 90: (12240 - 540) / 7 = 1671.
    const int width = (kWidth - 6 * 90) / 7;
    for (int n = 0; n < names.size(); ++n)
        m_buttons.append(makeBarButton(this, names.at(n), kLeft + positions[n] * (width + 90), 8760, width, kRowHeight,
                                       true, 10));
    // The one touch after a podium: large and lit.
    m_buttons[0]->setGradient(Qt::black, palette::darkRed);
    // Indexes into m_buttons follow `names`, and refresh and fillCaptions address the buttons by
    // these same indexes.
    connect(m_buttons[0], &GradientButton::clicked, this, [this] { nextHeat(); });
    connect(m_buttons[1], &GradientButton::clicked, this, [this] { runAgain(); });
    connect(m_buttons[2], &GradientButton::clicked, this, [this] { withdraw(); });
    connect(m_buttons[3], &GradientButton::clicked, this, [this] { exportEvent(); });
    connect(m_buttons[4], &GradientButton::clicked, this, [this] { endEvent(); });
    connect(m_buttons[5], &GradientButton::clicked, this, [this] { escape(); });
    connect(m_buttons[6], &GradientButton::clicked, this, [this] { lateDriver(); });
    connect(m_buttons[7], &GradientButton::clicked, this, [this] { toggleInSeries(); });
    // The break before the next heat counts down in the title.
    m_breakClock.setInterval(1000);
    // Each tick redraws only the title, so the countdown moves without rebuilding the tables.
    connect(&m_breakClock, &QTimer::timeout, this, [this] {
        if (!isClosing())
            showTitle();
    });
    if (!past)
        m_breakClock.start();
    // A past board has no day to follow.
    if (EventDay *day = past ? nullptr : eventDay())
        connect(day, &EventDay::changed, this, [this] {
            if (!isClosing())
                refresh();
        });
}

QStringList EventBoardScreen::scheduleTitles()
{
    return {langtext(348, QStringLiteral("HEAT")), langtext(349, QStringLiteral("DRIVERS (CONTROLLER)")), QString()};
}

QStringList EventBoardScreen::standingsTitles(bool points)
{
    return {langtext(216, QStringLiteral("POS")), langtext(217, QStringLiteral("DRIVER NAME")),
            points ? langtext(223, QStringLiteral("PTS")) : langtext(219, QStringLiteral("LAPS")),
            langtext(353, QStringLiteral("HEATS"))};
}

bool EventBoardScreen::escape()
{
    // Goes back to the series while picking events for one, or else to the results.
    if (m_pastMode) {
        leaveTo(picking() ? QStringLiteral("series") : QStringLiteral("results"));
        return true;
    }
    // Over a race board between heats, or from the race setup.
    leaveBoard(*this, QStringLiteral("racesetup"));
    return true;
}

void EventBoardScreen::fillCaptions()
{
    // Caption ids and fallbacks follow the order of m_buttons. refresh replaces the series caption
    // set here.
    const QList<int> captions{354, 355, 356, 119, 357, 121, 371, 385};
    const QStringList fallbacks{QStringLiteral("NEXT HEAT"), QStringLiteral("RUN AGAIN"), QStringLiteral("WITHDRAW"),
                                QStringLiteral("EXPORT"),    QStringLiteral("END EVENT"), QStringLiteral("BACK"),
                                QStringLiteral("LATE DRIVER"), QStringLiteral("IN THE SERIES: NO")};
    for (int n = 0; n < m_buttons.size(); ++n)
        m_buttons[n]->setCaption(langtext(captions.at(n), fallbacks.at(n)));
    // A live board needs only its words and a refresh. A past board first lists the events kept.
    if (!m_pastMode) {
        m_empty = langtext(361, QStringLiteral("NO EVENT YET: EVENT SETUP PLANS ONE."));
        refresh();
        return;
    }
    m_empty = langtext(373, QStringLiteral("NO EVENT KEPT YET"));
    {
        // The archive connection lives only for this block, and showPast opens its own.
        ArchiveConnection db(dataPath(QStringLiteral("races.db")));
        // An archive that cannot be opened leaves the list empty, and the board shows its empty
        // text.
        m_pastEvents = db.isOpen() ? eventresults::list(db.db()) : QVector<EventSummary>();
    }
    showPast(0);
}

void EventBoardScreen::showPast(int index)
{
    // The index is clamped to the list: -1 gives 0, and 5 with three events kept gives 2. An empty
    // list gives 0.
    m_pastIndex = m_pastEvents.isEmpty() ? 0 : qBound(0, index, int(m_pastEvents.size()) - 1);
    m_past.reset();
    m_pastError.clear();
    // The chosen heat and driver belonged to the event shown before, so they are cleared.
    m_chosenHeat = 0;
    m_chosenDriver = 0;
    if (!m_pastEvents.isEmpty()) {
        ArchiveConnection db(dataPath(QStringLiteral("races.db")));
        QString why;
        if (db.isOpen())
            m_past = eventresults::load(db.db(), m_pastEvents.at(m_pastIndex).id, &why);
        else
            why = db.error();
        // An event that cannot be read is named with why, never hidden.
        if (!m_past)
            m_pastError = why.toUpper();
    }
    refresh();
}

const EventRun *EventBoardScreen::shownRun() const
{
    // In past mode this is the loaded event, which is null when none is loaded or it failed to
    // read. On a live board it is the day's run, if there is one.
    if (m_pastMode)
        return m_past ? &m_past->run : nullptr;
    EventDay *day = eventDay();
    return day ? day->run() : nullptr;
}

void EventBoardScreen::refresh()
{
    EventDay *day = m_pastMode ? nullptr : eventDay();
    const EventRun *run = shownRun();
    const int called = day ? day->calledHeat() : 0;
    const bool racing = day && day->heatRunning();
    const EventWords words = eventWords();
    // The rows are rebuilt from scratch each time. So are the heat and driver ids kept beside
    // them, which taps look up by line.
    m_schedule.clear();
    m_scheduleHeats.clear();
    m_standings.clear();
    m_standingDrivers.clear();
    auto *schedule = view(m_scheduleView);
    auto *standings = view(m_standingsView);
    // Marks are set again only for heats still inside the window.
    schedule->marked.clear();
    schedule->chosen.clear();
    standings->chosen.clear();
    if (!run) {
        m_firstHeat = 0;
    } else {
        // The schedule window holds at most scheduleLines table lines and never splits a heat
        // across its end.
        const QVector<ScheduleLine> lines = eventtables::schedule(*run, called, words);
        // A heat of more than three drivers takes two lines: its lanes 1-3,
        // then the rest.
        auto linesOf = [](const ScheduleLine &l) { return l.seats.size() > 3 ? 2 : 1; };
        // The window keeps the heat before the one called (or the last run)
        // in view above it.
        int focus = 0;
        // The last match wins, so with no heat called the focus is the last heat run in schedule
        // order.
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).heat == called || (called == 0 && run->hasRun(lines.at(i).heat)))
                focus = i;
        int first = qMax(0, focus - 1);
        // Back up while the heats from there on leave lines free.
        auto linesFrom = [&](int from) {
            int n = 0;
            for (int i = from; i < lines.size(); ++i)
                n += linesOf(lines.at(i));
            return n;
        };
        // Near the end of the schedule this moves the window back until it is full. Example: room
        // for 12 lines, 20 one-line heats, and the 19th heat called. The window starts at index 17
        // and backs up to index 8, showing the 9th to the 20th heat.
        while (first > 0 && linesFrom(first - 1) <= scheduleLines)
            --first;
        // The heat at the top of the window is kept in m_firstHeat.
        m_firstHeat = lines.isEmpty() ? 0 : lines.at(first).heat;
        for (int i = first; i < lines.size(); ++i) {
            const ScheduleLine &l = lines.at(i);
            // The loop stops at the first heat that does not fit whole, so a two-line heat is
            // never cut.
            if (m_schedule.size() + linesOf(l) > scheduleLines)
                break;
            QVector<int> at;
            const QString sep = QStringLiteral("  \u00B7  ");
            // `at` gathers this heat's table lines, so the called or chosen mark covers both of
            // them.
            at.append(int(m_schedule.size()));
            // Run and next as marks: the words are in the exports.
            const QString mark = l.status == words.run ? QStringLiteral("\u2713")
                                 : l.status == words.next ? QStringLiteral("\u25B6")
                                                          : QString();
            m_schedule.append({l.label, l.seats.mid(0, 3).join(sep), mark});
            m_scheduleHeats.append(l.heat);
            if (linesOf(l) == 2) {
                at.append(int(m_schedule.size()));
                // The second line has no label or mark. m_scheduleHeats still maps it to the heat,
                // so a tap there chooses the heat too.
                m_schedule.append({QString(), l.seats.mid(3).join(sep), QString()});
                m_scheduleHeats.append(l.heat);
            }
            if (l.heat == called)
                schedule->marked = at;
            if (l.heat == m_chosenHeat)
                schedule->chosen = at;
        }
        for (const StandingsLine &s : eventtables::standings(*run, words)) {
            // No place before a driver's first heat.
            m_standings.append({s.heats > 0 ? s.place : QString(), s.driver, s.score,
                                QString::number(s.heats)});
            // Kept line by line with m_standings, so a tap on a line finds its driver.
            m_standingDrivers.append(s.driverId);
            if (s.driverId == m_chosenDriver)
                standings->chosen = {int(m_standings.size()) - 1};
            // Only as many drivers are shown as the table has lines.
            if (m_standings.size() == standingsLines)
                break;
        }
    }
    showTitle();
    m_prev->setVisible(m_pastMode && m_pastIndex > 0);
    m_next->setVisible(m_pastMode && m_pastIndex + 1 < m_pastEvents.size());
    schedule->titles = scheduleTitles();
    schedule->rows = m_schedule;
    schedule->empty = m_pastError.isEmpty() ? m_empty : m_pastError;
    standings->titles = standingsTitles(run && run->scoring().kind == EventScoring::Kind::Points);
    standings->rows = m_standings;
    schedule->update();
    standings->update();
    // "Between heats" means a live day with a run and no heat racing, and most actions show only
    // then. BACK is never hidden.
    const bool between = day && run && !racing;
    m_buttons[0]->setVisible(between && called != 0);
    // With the default words the caption reads NEXT HEAT 4, or NEXT HEAT A FINAL for a final.
    if (between && called != 0)
        if (const Heat *h = run->heat(called))
            m_buttons[0]->setCaption(langtext(354, QStringLiteral("NEXT HEAT")) + QLatin1Char(' ')
                                     + eventtables::heatLabel(*h, words));
    // RUN AGAIN needs a heat that has already run. WITHDRAW and LATE DRIVER show only while the
    // event is not finished. EXPORT shows for any run on display, past ones included.
    m_buttons[1]->setVisible(between && run->heatsRun() > 0);
    m_buttons[2]->setVisible(between && !run->finished());
    m_buttons[3]->setVisible(run != nullptr);
    m_buttons[4]->setVisible(day && run && !racing);
    m_buttons[6]->setVisible(between && !run->finished());
    // Both hooks must be set for the series button to read YES.
    const bool picked = picking() && m_past && eventScreenHooks().inSeries
                        && eventScreenHooks().inSeries(m_past->summary.id);
    m_buttons[7]->setVisible(picking() && m_past.has_value());
    m_buttons[7]->setCaption(picked ? langtext(384, QStringLiteral("IN THE SERIES: YES"))
                                    : langtext(385, QStringLiteral("IN THE SERIES: NO")));
    m_buttons[7]->setTextColor(picked ? palette::yellow : QColor(Qt::white));
}

void EventBoardScreen::showTitle()
{
    const EventRun *run = shownRun();
    EventDay *day = m_pastMode ? nullptr : eventDay();
    const int called = day ? day->calledHeat() : 0;
    // With no run, the title is just the word EVENT.
    if (!run) {
        m_title->setCaption(langtext(317, QStringLiteral("EVENT")));
        return;
    }
    const int heats = int(run->heats().size());
    QString title;
    // An example past title: "2 / 5 · Club night · 7 / 12 HEATS".
    if (m_pastMode) {
        // Which of the events kept, and how far it came.
        title = QStringLiteral("%1 / %2   \u00B7   %3   \u00B7   %4 / %5 %6")
                    .arg(m_pastIndex + 1)
                    .arg(m_pastEvents.size())
                    .arg(run->name())
                    .arg(run->heatsRun())
                    .arg(heats)
                    .arg(langtext(353, QStringLiteral("HEATS")));
    } else {
        // A finished event says so. A called heat gives its number out of all the heats; otherwise
        // the title gives the heats run out of all.
        const QString state = run->finished() ? langtext(347, QStringLiteral("THE EVENT IS OVER"))
                              : called > 0    ? langtext(346, QStringLiteral("HEAT %1 OF %2")).arg(called).arg(heats)
                                              : QStringLiteral("%1 / %2").arg(run->heatsRun()).arg(heats);
        title = run->name() + QStringLiteral("   \u00B7   ") + state;
        // The break after a heat, counting down to the next.
        if (const qint64 due = day->nextHeatDueMs()) {
            // The time left is rounded up to whole seconds and never goes below 0. For example,
            // 61500 ms left gives 62 seconds, shown as 1:02.
            const qint64 left = qMax<qint64>(0, due - clock().nowMs() + 999) / 1000;
            title += QStringLiteral("   \u00B7   ")
                     + langtext(382, QStringLiteral("NEXT HEAT IN %1"))
                           .arg(QStringLiteral("%1:%2").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0')));
        }
    }
    m_title->setCaption(title);
}

void EventBoardScreen::tableClicked(bool schedule, int line)
{
    // value gives 0 for a line beyond the rows, and choosing 0 clears the choice.
    if (schedule)
        chooseHeat(m_scheduleHeats.value(line));
    else
        chooseDriver(m_standingDrivers.value(line));
}

void EventBoardScreen::chooseHeat(int heat)
{
    // Tapping the chosen heat again clears it.
    m_chosenHeat = m_chosenHeat == heat ? 0 : heat;
    refresh();
}

void EventBoardScreen::chooseDriver(int driverId)
{
    m_chosenDriver = m_chosenDriver == driverId ? 0 : driverId;
    refresh();
}

bool EventBoardScreen::nextHeat()
{
    EventDay *day = m_pastMode ? nullptr : eventDay();
    // Nothing starts without an open event, while a heat is running, or while the board is
    // closing.
    if (!day || !day->hasEvent() || day->heatRunning() || isClosing())
        return false;
    // If no heat is called, one is called first. A return of 0 means no heat is left to call.
    if (day->calledHeat() == 0 && day->callNextHeat() == 0)
        return false;
    RaceController &race = racecontrol();
    if (race.running())
        return false;
    const HeatLength &l = day->length();
    // The heat's minutes and laps set the race control's parameters. A combination it cannot race
    // stops here with a message.
    if (chooseRaceMode(3, l.minutes, l.laps, &race.parameters()) != RaceModeChoice::Started) {
        showerror(langtext(317, QStringLiteral("EVENT")), langtext(363, QStringLiteral("THE HEAT'S TIME AND LAPS CANNOT BE RACED.")));
        return false;
    }
    // Over the race control between heats: the heat starts there; else the
    // race board opens with it.
    Screen *racing = screens().find(QStringLiteral("racing"));
    if (racing && !racing->isClosing()) {
        // The heat starts on the race control, and closing the board shows that screen beneath.
        race.startFromHandover();
        closeScreen();
    } else {
        // Otherwise the race board is told to start the heat when it opens.
        race.setStartOnBoard(true);
        leaveTo(QStringLiteral("RBS"));
    }
    return true;
}

bool EventBoardScreen::picking() const
{
    // Only a past board picks, and only while the hook returns a nonzero value.
    return m_pastMode && eventScreenHooks().seriesPicking && eventScreenHooks().seriesPicking() != 0;
}

bool EventBoardScreen::toggleInSeries()
{
    const EventScreenHooks &h = eventScreenHooks();
    if (!picking() || !m_past || !h.inSeries || !h.setInSeries)
        return false;
    QString why;
    // This flips the event's membership. On success, refresh rewrites the caption and its colour.
    if (!h.setInSeries(m_past->summary.id, !h.inSeries(m_past->summary.id), &why)) {
        showerror(langtext(370, QStringLiteral("EVENTS")), why.toUpper());
        return false;
    }
    refresh();
    return true;
}

void EventBoardScreen::lateDriver()
{
    EventDay *day = m_pastMode ? nullptr : eventDay();
    if (!day || !day->run() || day->heatRunning() || isClosing())
        return;
    // The flag is set before the setup screen is shown.
    EventSetupScreen::lateEntry() = true;
    leaveTo(QStringLiteral("eventsetup"));
}

bool EventBoardScreen::runAgain()
{
    EventDay *day = m_pastMode ? nullptr : eventDay();
    if (!day || !day->run())
        return false;
    // The heat chosen, else the last heat run.
    int heat = m_chosenHeat;
    // A heat chosen but not yet run falls back to the last heat run in schedule order.
    if (heat == 0 || !day->run()->hasRun(heat))
        for (const Heat &h : day->run()->heats())
            if (day->run()->hasRun(h.number))
                heat = h.number;
    const Heat *h = day->run()->heat(heat);
    // With no heat run yet, there is nothing to run again.
    if (!h || !day->run()->hasRun(heat))
        return false;
    const QString title = langtext(355, QStringLiteral("RUN AGAIN"));
    if (!askyesno(title, langtext(360, QStringLiteral("RUN HEAT %1 AGAIN? ITS RESULTS ARE DROPPED."))
                             .arg(eventtables::heatLabel(*h, eventWords()))))
        return false;
    QString why;
    if (!day->rerun(heat, &why)) {
        showerror(title, why.toUpper());
        return false;
    }
    // The chosen heat is cleared, since its results were dropped.
    m_chosenHeat = 0;
    refresh();
    return true;
}

bool EventBoardScreen::withdraw()
{
    EventDay *day = m_pastMode ? nullptr : eventDay();
    if (!day || !day->run())
        return false;
    const QString title = langtext(356, QStringLiteral("WITHDRAW"));
    const EventDriver *d = day->run()->driver(m_chosenDriver);
    // A driver must be chosen in the standings first. When no driver is found for the chosen id,
    // the hint is shown instead.
    if (!d) {
        showerror(title, langtext(364, QStringLiteral("TAP A DRIVER IN THE STANDINGS FIRST.")));
        return false;
    }
    if (!askyesno(title, langtext(359, QStringLiteral("WITHDRAW %1 FROM THE EVENT?")).arg(d->name)))
        return false;
    QString why;
    if (!day->withdraw(m_chosenDriver, &why)) {
        showerror(title, why.toUpper());
        return false;
    }
    m_chosenDriver = 0;
    refresh();
    return true;
}

// Writes four files into a folder the hook asks for: standings and schedule as CSV, the event as
// JSON, and both tables as a PDF. It returns the folder, or empty when nothing is shown, no folder
// was chosen, or a write failed.
QString EventBoardScreen::exportEvent()
{
    EventDay *day = m_pastMode ? nullptr : eventDay();
    const EventRun *shown = shownRun();
    if (!shown)
        return QString();
    const QString folder = eventScreenHooks().chooseExportFolder ? eventScreenHooks().chooseExportFolder() : QString();
    if (folder.isEmpty())
        return QString();
    const EventRun &run = *shown;
    const int called = day ? day->calledHeat() : 0;
    const EventWords words = eventWords();
    const auto style = resultexport::CsvStyle::forLanguage(configform().setupdata.intValue(setting::Language));
    const bool points = run.scoring().kind == EventScoring::Kind::Points;

    SheetTable standings{langtext(365, QStringLiteral("STANDINGS")), {0, 48, 300, 400}, standingsTitles(points), {}};
    for (const StandingsLine &s : eventtables::standings(run, words))
        standings.rows.append({s.place, s.driver,
                               s.score,
                               QString::number(s.heats)});
    QStringList heatTitles = scheduleTitles();
    // The status column has no title in the exports.
    heatTitles.last() = QString();
    SheetTable schedule{langtext(366, QStringLiteral("SCHEDULE")), {0, 70, 460}, heatTitles, {}};
    for (const ScheduleLine &l : eventtables::schedule(run, called, words))
        schedule.rows.append({l.label, l.seats.join(QStringLiteral(", ")), l.status});
    // Decimal signs as the language writes them, in the CSV.
    QVector<QStringList> csvRows{standings.titles};
    for (QStringList row : std::as_const(standings.rows)) {
        // Distance scores come from distanceText with ',' and take the language's decimal sign
        // here. Points have no decimal sign to change.
        if (!points)
            row[2].replace(QLatin1Char(','), style.decimal);
        csvRows.append(row);
    }
    QVector<QStringList> scheduleCsv{schedule.titles};
    scheduleCsv += schedule.rows;

    // `shown` is non-null, so on a past board m_past is loaded here. The standings are added with
    // their raw numbers beside the event's own JSON.
    QJsonObject json = day ? day->toJson() : m_past->json;
    QJsonArray table;
    for (const EventStanding &s : run.standings())
        table.append(QJsonObject{{"place", s.place},
                                 {"driver", run.driver(s.driverId) ? run.driver(s.driverId)->name : QString()},
                                 {"heats", s.heats},
                                 {"laps", s.laps},
                                 {"fraction", s.fraction},
                                 {"totalMs", s.totalMs},
                                 {"points", s.points},
                                 {"final", s.final}});
    json.insert(QStringLiteral("standings"), table);

    const QDir dir(folder);
    const qint64 id = day ? day->eventId() : m_past->summary.id;
    // The files are named event-<id>, or after today's date when the event has no id above 0.
    const QString base = QStringLiteral("event-%1").arg(id > 0 ? QString::number(id)
                                                             : QDate::currentDate().toString(Qt::ISODate));
    QString error;
    // The files are written in order. The first failure stops the rest, and its error is the one
    // shown.
    const bool ok =
        resultexport::makeFolder(folder, &error)
        && resultexport::writeFile(dir.filePath(base + QStringLiteral("-standings.csv")),
                                   resultexport::rowsCsv(csvRows, style), &error)
        && resultexport::writeFile(dir.filePath(base + QStringLiteral("-schedule.csv")),
                                   resultexport::rowsCsv(scheduleCsv, style), &error)
        && resultexport::writeFile(dir.filePath(base + QStringLiteral(".json")), QJsonDocument(json).toJson(), &error)
        && writeTablesSheet(dir.filePath(base + QStringLiteral(".pdf")), run.name(),
                            QDate::currentDate().toString(Qt::ISODate), {standings, schedule}, &error);
    // The same message box reports both success and failure.
    showerror(langtext(119, QStringLiteral("EXPORT")),
              ok ? langtext(123, QStringLiteral("EXPORTED TO %1")).arg(QDir::toNativeSeparators(folder))
                 : QDir::toNativeSeparators(error));
    return ok ? folder : QString();
}

bool EventBoardScreen::endEvent()
{
    EventDay *day = m_pastMode ? nullptr : eventDay();
    if (!day || !day->run() || day->heatRunning())
        return false;
    // An event that is not finished asks first, because its heats not yet run are dropped.
    if (!day->run()->finished()
        && !askyesno(langtext(357, QStringLiteral("END EVENT")),
                     langtext(358, QStringLiteral("END THE EVENT NOW? HEATS NOT RUN ARE DROPPED."))))
        return false;
    // Closes the day's event, then refresh shows the board as it now stands.
    day->close();
    refresh();
    return true;
}
}
