/*
 * Builds the race board screen: the classic labels and six row views, with the BY PLACE view,
 * record legend and stand mark over them. Race events set bits in a dirty-row mask or the header
 * flag and start a zero-interval single-shot timer. Its draw, refreshNow, redraws dirty rows and
 * the header and, in the BY PLACE layout, rebuilds the sorted place lines. The 100 ms timer runs
 * only while lap clocks show. Until raceStarted sets m_showRace, refreshNow only discards the
 * dirty state, so nothing is drawn before a race. Out reasons and record marks are kept here and
 * fed into both layouts.
 */
#include "racescreens/raceboard.h"
#include "shell/palette.h"
#include "racescreens/boardrowview.h"
#include "racescreens/lapdisplayprobe.h"
#include "racescreens/placeboardview.h"
#include "racescreens/placenow.h"
#include "race/raceclock.h"
#include "race/racecontrol.h"
#include "racescreens/racescreenhooks.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screenmanager.h"
#include "shell/startscreen.h"

#include <QLabel>

namespace zvt {
namespace {
const QString kArial = QStringLiteral("Arial");

// Each reason's language text is upper-cased; a value outside the four cases gives an empty
// string.
QString outReasonText(RaceEvents::OutReason why)
{
    switch (why) {
    case RaceEvents::OutReason::Finished: return langtext(208, QStringLiteral("finished")).toUpper();
    case RaceEvents::OutReason::TooSlow: return langtext(209, QStringLiteral("too slow")).toUpper();
    case RaceEvents::OutReason::TooFast: return langtext(210, QStringLiteral("too fast")).toUpper();
    case RaceEvents::OutReason::NoCrossing: return langtext(211, QStringLiteral("no crossing")).toUpper();
    }
    return QString();
}
}

QString RaceBoard::gasTitle()
{
    return QStringLiteral("G\rA\rS\r");
}

RaceBoard::RaceBoard(RaceController &race, QWidget *parent)
    : Screen(QStringLiteral("RBS"), parent), m_race(race)
{
    fadeInLimit = 255;
    fadeOutStart = 230;
    clipped = false;
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    m_arcemode = new HoverLabel(this);
    m_arcemode->setObjectName(QStringLiteral("arcemode"));
    place(m_arcemode, 0, 0, 3840, 1215);
    setDesignFont(m_arcemode, kArial, 20, true);
    m_arcemode->setAlignment(Qt::AlignCenter);
    m_arcemode->setBackground(QColor(0xE1, 0xE1, 0xE1));
    m_arcemode->setForeground(palette::darkGrey);
    m_arcemode->setBorder(palette::darkGrey, 2);

    m_aktlap = new QLabel(this);
    m_aktlap->setObjectName(QStringLiteral("aktlap"));
    place(m_aktlap, 6720, 0, 2880, 1215);
    setDesignFont(m_aktlap, kArial, 48, true);
    m_aktlap->setAlignment(Qt::AlignCenter);

    m_akttime = new QLabel(this);
    m_akttime->setObjectName(QStringLiteral("akttime"));
    place(m_akttime, 11040, 0, 4215, 1215);
    setDesignFont(m_akttime, kArial, 36, true);
    m_akttime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // White text, so that it reads on the black window set above.
    for (QLabel *l : {m_aktlap, m_akttime}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(p);
    }

    // Column titles: fixed texts, not translated.
    title(QStringLiteral("ID"), 0, 1230, 855, 225, 7.5);
    title(QStringLiteral("POS"), 0, 1455, 855, 225, 7.5);
    title(QStringLiteral("NATION"), 0, 1680, 855, 225, 7.5);
    title(QStringLiteral("DRIVER NAME"), 960, 1245, 5175, 360, 12);
    title(QStringLiteral("CAR"), 960, 1605, 5175, 300, 9);
    m_gas = title(QString(), 6240, 1215, 600, 705, 7.5);
    m_gas->setObjectName(QStringLiteral("gastitle"));
    // The label shows each carriage return as a line break.
    m_gas->setProperty("caption", gasTitle());
    // "G\rA\rS\r" becomes "G\nA\nS\n", and trimming drops the last break, so the label shows three
    // lines with no empty fourth; the raw text stays in the "caption" property.
    m_gas->setText(gasTitle().replace(QLatin1Char('\r'), QLatin1Char('\n')).trimmed());
    title(QStringLiteral("LAPS"), 6840, 1500, 2640, 390, 12);
    title(QStringLiteral("TIME"), 9600, 1500, 2400, 390, 12);
    title(QStringLiteral("F. TIME"), 12120, 1245, 1800, 330, 9);
    title(QStringLiteral("F. LAP"), 12120, 1575, 1800, 330, 9);
    title(QStringLiteral("LEG."), 13920, 1500, 1440, 390, 9);

    // Rows are indexed 1..6 to match the board rows, so m_rows[0] stays null.
    for (int r = 1; r <= 6; ++r) {
        m_rows[size_t(r)] = new BoardRowView(r, this);
        m_classic.append(m_rows[size_t(r)]);
    }
    // m_classic holds everything applyLayout hides while the BY PLACE layout shows.
    m_classic << m_arcemode << m_aktlap << m_akttime;

    // Over the classic widgets: the BY PLACE board fills the board above the
    // control strip; the legend and the stand mark lie over either layout.
    m_placeView = new PlaceBoardView(this);
    // The BY PLACE view covers the top-left 15375 x 9840 twips.
    place(m_placeView, 0, 0, 15375, 9840);
    m_legend = new RecordLegend(this);
    m_standMark = new StandMark(this);
    place(m_standMark, 2880, 3900, 9600, 2100);
    // The layout setting is read now and again at each race start, so a change made between races
    // takes effect.
    applyLayout();

    m_refresh.setInterval(refreshIntervalMs);
    connect(&m_refresh, &QTimer::timeout, this, &RaceBoard::refreshNow);
    m_drawSoon.setSingleShot(true);
    // A zero-interval single shot fires once control is back in the event loop, so every change
    // made in one event pass is drawn together.
    m_drawSoon.setInterval(0);
    connect(&m_drawSoon, &QTimer::timeout, this, &RaceBoard::refreshNow);
    // returnToMenu stops this timer at its first tick, so starting it leads to one return only.
    returnTimer.setInterval(10);
    connect(&returnTimer, &QTimer::timeout, this, &RaceBoard::returnToMenu);
    connectRace();
    LapDisplayProbe::attachIfRequested(this);
}

RaceBoard::~RaceBoard() = default;

QLabel *RaceBoard::title(const QString &text, int left, int top, int width, int height, double points)
{
    auto *l = new QLabel(text, this);
    m_classic.append(l);
    place(l, left, top, width, height);
    setDesignFont(l, kArial, points, true);
    l->setAlignment(Qt::AlignCenter);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    return l;
}

void RaceBoard::connectRace()
{
    RaceController &rc = m_race;
    RaceEvents &events = rc.events();
    connect(&events, &RaceEvents::rowChanged, this, &RaceBoard::rowChanged);
    connect(&events, &RaceEvents::raceClockChanged, this, &RaceBoard::headerChanged);
    connect(&events, &RaceEvents::lapCounterChanged, this, &RaceBoard::headerChanged);
    connect(&events, &RaceEvents::raceStarted, this, &RaceBoard::raceStarted);
    connect(&events, &RaceEvents::raceResumed, this,
            [this](const RaceStart &, qint64, const ResumePoint &point) {
                // raceStarted clears m_outWhy, so the resume point's outs must be added after it
                // or they would be lost.
                raceStarted();
                takeOutsOf(point);
            });
    connect(&events, &RaceEvents::carOut, this,
            [this](int row, RaceEvents::OutReason why, qint64) { carOut(row, why); });
    // The stand mark: a pause, a hold, and their ends.
    connect(&events, &RaceEvents::paused, this, [this](qint64) {
        // A copy of the current stand changes only the pause flag, so a pause during a hold keeps
        // the hold and its reason.
        BoardStand s = m_stand;
        s.paused = true;
        setStand(s);
    });
    connect(&events, &RaceEvents::resumed, this, [this](qint64) {
        BoardStand s = m_stand;
        s.paused = false;
        setStand(s);
    });
    connect(&events, &RaceEvents::holdBegan, this, [this](RaceEvents::Hold why, qint64) {
        BoardStand s = m_stand;
        s.held = true;
        s.why = why;
        setStand(s);
    });
    connect(&events, &RaceEvents::holdEnded, this, [this](qint64) {
        BoardStand s = m_stand;
        s.held = false;
        setStand(s);
    });
    // Every way a race stops clears the stand mark.
    for (auto over : {&RaceEvents::raceAbandoned, &RaceEvents::raceCutOff})
        connect(&events, over, this, [this](qint64) { setStand(BoardStand{}); });
    connect(&events, &RaceEvents::raceEnded, this, [this] { setStand(BoardStand{}); });
    connect(&events, &RaceEvents::recordLap, this,
            [this](int row, qint64, RaceEvents::Record kind, qint64) { recordLap(row, kind); });
    // The lap clocks run on the clock, not on ticks: the refresh timer draws
    // them while they run. A pause or a restart of the activities starts or
    // stops it at the next draw.
    connect(&rc, &RaceController::activitiesChanged, this, &RaceBoard::schedule);
}

void RaceBoard::fillCaptions()
{
    m_arcemode->setText(QStringLiteral("TRAINING"));
    m_aktlap->setText(QStringLiteral("0"));
    m_akttime->setText(QStringLiteral("00:00.00"));
    for (int r = 1; r <= 6; ++r)
        m_rows[size_t(r)]->showDefaults();
    // Only acts in the BY PLACE layout; there it shows six placeholder lines while no race has
    // started.
    showPlaceBoard();
}

void RaceBoard::applyLayout()
{
    // Setting value 1 selects BY PLACE; any other value gives the classic layout.
    m_byPlace = configform().setupdata.intValue(setting::BoardLayout) == 1;
    for (QWidget *w : std::as_const(m_classic))
        w->setVisible(!m_byPlace);
    m_placeView->setVisible(m_byPlace);
    // The legend where it hides nothing: above the classic LAPS and TIME
    // titles, or on the BY PLACE board's last line.
    if (m_byPlace)
        placeNow(m_legend, 120, 9480, 12000, 330);
    else
        placeNow(m_legend, 6840, 1230, 5160, 255);
    // Raised so that the legend and the stand mark stay on top of whichever layout is visible.
    m_legend->raise();
    m_standMark->raise();
}

void RaceBoard::setStand(const BoardStand &stand)
{
    m_stand = stand;
    m_standMark->showStand(stand);
}

void RaceBoard::carOut(int row, RaceEvents::OutReason why)
{
    // The reason is stored before the row is marked dirty, because showPlaceBoard reads it when
    // the row is drawn.
    m_outWhy.insert(row, why);
    rowChanged(row);
}

void RaceBoard::takeOutsOf(const ResumePoint &point)
{
    for (const ResumePoint::Out &o : point.outs)
        m_outWhy.insert(o.row, o.why);
    // 0x7E sets bits 1..6, so all six rows are redrawn; bit 0 is never used because rows start at
    // 1.
    m_dirtyRows |= 0x7E;
    schedule();
}

void RaceBoard::showLegendIfMarked()
{
    bool marked = false;
    // The legend shows while at least one row has a record mark of either kind.
    for (int r = 1; r <= 6; ++r)
        marked = marked || m_rows[size_t(r)]->recordMark() != BoardRowView::RecordMark::None;
    m_legend->setVisible(marked);
}

void RaceBoard::showPlaceBoard()
{
    if (!m_byPlace)
        return;
    const RaceController &rc = m_race;
    const RaceEngine &engine = rc.engine();
    PlaceHeader header;
    QVector<PlaceLine> lines;
    // Before a race, the six placeholder lines keep place 0 and so stay in row order.
    if (!m_showRace) {
        // Before a race: the rows as the classic board shows them.
        header.mode = m_arcemode->text();
        for (int r = 1; r <= 6; ++r) {
            PlaceLine l;
            l.row = r;
            l.id = QString::number(r);
            l.driver = QStringLiteral("DRIVER %1").arg(r);
            lines.append(l);
        }
        m_placeView->setHeader(header);
        m_placeView->setLines(lines);
        return;
    }
    const RaceEngine::State &state = engine.state();
    header.mode = m_arcemode->text();
    header.lapCaption = langtext(219, QStringLiteral("LAPS"));
    // With a lap limit this gives, for example, "7 / 12"; without one, only the leader's laps.
    header.lap = state.targetLaps > 0 ? QStringLiteral("%1 / %2").arg(state.leaderLaps).arg(state.targetLaps)
                                      : QString::number(state.leaderLaps);
    // A time limit shows the remaining time (restzeit); otherwise the elapsed time, raceMs / 1000
    // in seconds.
    if (rc.raceTimeLimitSeconds() > 0) {
        header.clockCaption = langtext(235, QStringLiteral("TIME LEFT"));
        header.clock = raceClockShortText(state.restzeit);
    } else {
        header.clockCaption = langtext(236, QStringLiteral("ELAPSED"));
        header.clock = raceClockShortText(engine.raceMs() / 1000);
    }
    const bool training = state.training();
    for (int r = 1; r <= 6; ++r) {
        const BoardRow &row = engine.row(r);
        // Rows without a driver get no line, so the board can show fewer than six cars.
        if (!row.hasDriver())
            continue;
        PlaceLine l;
        l.row = r;
        l.place = row.pos.toInt();
        l.id = row.id;
        l.flagPath = row.flagPath;
        l.driver = row.drivername;
        l.car = row.carname;
        l.laps = row.lapsText();
        l.last = row.lasttimeText();
        l.best = row.shownBestText();
        l.bestLap = row.flapText();
        l.lapClock = row.lapClockVisible ? engine.lapClockText(r) : QString();
        l.fuel = row.fuel;
        l.record = m_rows[size_t(r)]->recordMark();
        l.mark = row.penaltyMark;
        l.flagged = row.flagged;
        // Disqualification is checked before out, so a disqualified car always shows as out with
        // that text.
        if (row.disqualified) {
            l.state = PlaceLine::State::Out;
            l.outReason = langtext(306, QStringLiteral("DISQUALIFIED"));
        } else if (row.out) {
            // A car that is out with no stored reason counts as finished and keeps its colours.
            const auto why = m_outWhy.value(r, RaceEvents::OutReason::Finished);
            l.state = why == RaceEvents::OutReason::Finished ? PlaceLine::State::Finished : PlaceLine::State::Out;
            l.outReason = outReasonText(why);
        }
        lines.append(l);
    }
    // The gap to the car one place ahead.
    std::stable_sort(lines.begin(), lines.end(), [](const PlaceLine &a, const PlaceLine &b) {
        // Place 0 sorts as 99, behind every placed car, and the stable sort keeps unplaced cars in
        // row order. Example: rows 1, 2, 3 with places 2, 0, 1 give the order row 3, row 1, row 2.
        return (a.place > 0 ? a.place : 99) < (b.place > 0 ? b.place : 99);
    });
    // The first line gets no gap; each other line is compared with the line just above it.
    for (int i = 1; i < lines.size(); ++i)
        lines[i].gap = gapToAheadText(engine.row(lines.at(i - 1).row), engine.row(lines.at(i).row), training);
    m_placeView->setHeader(header);
    m_placeView->setLines(lines);
}

void RaceBoard::afterFadeIn()
{
    // A cut-off race goes on at once, an event's heat starts at once;
    // otherwise the setup panel opens.
    const bool atOnce = m_race.hasPendingResume() || m_race.takeStartOnBoard();
    screens().show(atOnce ? QStringLiteral("racing") : QStringLiteral("RBS_STATUS"));
}

void RaceBoard::raceStarted()
{
    // m_showRace must be set before refreshNow runs, or that draw would discard the dirty state
    // without drawing.
    m_showRace = true;
    applyLayout();
    setStand(BoardStand{});
    // The previous race's out reasons and record marks are cleared here.
    m_outWhy.clear();
    m_legend->hide();
    for (int r = 1; r <= 6; ++r)
        m_rows[size_t(r)]->showRecord(BoardRowView::RecordMark::None);
    m_arcemode->setText(langtext(m_race.modeTextNumber()));
    // All six rows and the header are marked dirty and drawn at once. settle then stops any
    // slides, so the new race's lines do not slide from the old race's places.
    m_dirtyRows = 0x7E;
    m_headerDirty = true;
    refreshNow();
    m_placeView->settle();
}

void RaceBoard::recordLap(int row, RaceEvents::Record kind)
{
    // Rows outside 1..6 are ignored.
    if (row < 1 || row > 6)
        return;
    using Mark = BoardRowView::RecordMark;
    // Only one row at a time keeps the all-time mark; the row that had it drops back to its
    // driver's record.
    if (kind == RaceEvents::Record::AllTime) {
        // Only one best lap of all: an earlier one is still its driver's record.
        for (int r = 1; r <= 6; ++r)
            if (r != row && m_rows[size_t(r)]->recordMark() == Mark::AllTime)
                m_rows[size_t(r)]->showRecord(Mark::Driver);
        m_rows[size_t(row)]->showRecord(Mark::AllTime);
    } else if (m_rows[size_t(row)]->recordMark() != Mark::AllTime) {
        m_rows[size_t(row)]->showRecord(Mark::Driver);
    }
    showLegendIfMarked();
    // The classic cells took their colours above; the BY PLACE board draws
    // them with the rows (a best of all may take another row's mark back).
    if (m_byPlace) {
        // An all-time record can change another row's mark, so every row is redrawn; otherwise
        // only this row, for example 1 << 3 = 0x08 for row 3.
        m_dirtyRows |= kind == RaceEvents::Record::AllTime ? 0x7E : 1 << row;
        schedule();
    }
}

void RaceBoard::rowChanged(int r)
{
    if (r < 1 || r > 6)
        return;
    // Bit r of the mask marks row r; repeated changes before the draw set the same bit once.
    m_dirtyRows |= 1 << r;
    schedule();
}

void RaceBoard::headerChanged()
{
    m_headerDirty = true;
    schedule();
}

void RaceBoard::schedule()
{
    // Drawn right after the current event, not on the next refresh tick: a
    // lap should show within a frame of the engine counting it.
    if (!m_drawSoon.isActive() && !isClosing())
        m_drawSoon.start();
}

bool RaceBoard::lapClocksRunning() const
{
    const RaceController &rc = m_race;
    // With the LapClocks activity off this is false, even when rows have visible clocks.
    if (!rc.isActive(RaceController::LapClocks))
        return false;
    for (int r = 1; r <= 6; ++r)
        if (rc.engine().row(r).lapClockVisible)
            return true;
    return false;
}

void RaceBoard::refreshNow()
{
    // Stopping the single shot lets a refresh tick also cover a draw that was still pending.
    m_drawSoon.stop();
    if (!m_showRace) {
        m_dirtyRows = 0;
        m_headerDirty = false;
        m_refresh.stop();
        return;
    }
    const RaceController &rc = m_race;
    const bool clocks = lapClocksRunning();
    const RaceEngine &engine = rc.engine();
    for (int r = 1; r <= 6; ++r) {
        const BoardRow &row = engine.row(r);
        // A clock's text only where it shows.
        const QString clockText = row.lapClockVisible ? engine.lapClockText(r) : QString();
        // A dirty row is redrawn in full; a clean row only gets its lap clock updated, and only
        // while clocks run.
        if (m_dirtyRows & (1 << r))
            m_rows[size_t(r)]->showRow(row, clockText);
        else if (clocks)
            m_rows[size_t(r)]->showLapClock(row, clockText);
    }
    if (m_headerDirty) {
        setTextIfChanged(m_aktlap, rc.engine().state().aktlap);
        setTextIfChanged(m_akttime, rc.akttime());
    }
    // The BY PLACE lines are rebuilt from the engine whenever anything changed or a clock runs,
    // since its view takes whole line sets.
    if (m_byPlace && (m_dirtyRows || m_headerDirty || clocks))
        showPlaceBoard();
    m_dirtyRows = 0;
    m_headerDirty = false;
    // Tick only while running lap clocks are on show.
    if (!clocks)
        m_refresh.stop();
    else if (!m_refresh.isActive() && !isClosing())
        m_refresh.start();
}

void RaceBoard::returnToMenu()
{
    // The timer is stopped first, and a board that is already closing does nothing, so it fades
    // and closes once.
    returnTimer.stop();
    if (isClosing())
        return;
    m_refresh.stop();
    m_drawSoon.stop();
    fadeout(this, fadeOutStart, 15);
    // The start screen's Timer1 is restarted only when PictureChangeOff is 0 and the host is a
    // StartScreen.
    if (configform().setupdata.intValue(setting::PictureChangeOff) == 0) {
        if (auto *start = qobject_cast<StartScreen *>(screens().host()))
            start->Timer1.start();
    }
    // The hook is optional and is called only when it is set.
    if (raceScreenHooks().boardLeft)
        raceScreenHooks().boardLeft();
    // The board closes before the main menu is asked for.
    closeScreen();
    screens().show(QStringLiteral("menue"));
}
}
