/*
 * Shows one archived race: a title, the standings painted as on the board, a chart area, and
 * buttons for the chart, export, race director, delete and back. fillCaptions() reloads the race
 * and any team race into m_race and m_teams. Both views hold references to those members and paint
 * whatever was loaded last when update() is called. The chart button cycles through the pictures,
 * and closing the director screen reloads everything. Deleting the race goes back to the results
 * list.
 */
#include "results/raceresultscreen.h"
#include "race/racesettings.h"
#include "results/exportfolder.h"
#include "results/racecharts.h"
#include "results/resultexport.h"
#include "results/resultsdb.h"
#include "results/resultsheet.h"
#include "results/resultsscreen.h"
#include "results/screentable.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/palette.h"
#include "shell/screenmanager.h"
#include "shell/settings.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QPainter>


namespace zvt {
namespace {
// Design units passed to place(). The five buttons step by 2478 and are each 2358 wide, leaving
// 120 between them.
constexpr int kLeft = 1560, kWidth = 12240;
const QString kArial = QStringLiteral("Arial");

// A time, or empty where there is none.
QString seconds(bool there, qint64 ms)
{
    // An empty cell instead of a time when there is nothing to show.
    return there ? resultexport::secondsText(ms) : QString();
}

// The standings, painted: a line a driver on black, as on the race board.
class StandingsView : public QWidget {
public:
    // The view keeps a reference to the screen's optional, so it shows a race only after the
    // screen loads one. WA_OpaquePaintEvent tells Qt the widget paints its whole area, so Qt skips
    // clearing it first.
    explicit StandingsView(const std::optional<RaceResult> &race, QWidget *parent) : QWidget(parent), m_race(race)
    {
        setObjectName(QStringLiteral("standings"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QVector<QStringList> rows;
        QVector<QColor> colours;
        // Without a race the list is empty and only the titles are painted.
        for (const DriverResult &d : m_race ? m_race->drivers : QVector<DriverResult>()) {
            const StandingLine &s = d.standing;
            const int language = configform().setupdata.intValue(setting::Language);
            // The reason appears in capitals in parentheses after the name, except for a finished
            // car or one that is not out.
            const QString out =
                d.outReason.isEmpty() || d.outReason == QLatin1String("finished")
                    ? QString()
                    : QStringLiteral(" (%1)").arg(resultexport::outReasonWord(d.outReason, language).toUpper());
            // A best lap is told by its number (its time may be 0).
            const QString mark = s.mark.isEmpty() ? QString() : QStringLiteral("  [%1]").arg(s.mark);
            // The total time shows only once the car has a lap, and the best time and its lap only
            // once it has a best lap.
            rows.append({QString::number(s.place), s.driver + out + mark, s.carName, QString::number(s.laps),
                         seconds(s.laps > 0, s.totalMs), seconds(s.bestLap > 0, s.bestMs),
                         s.bestLap > 0 ? QString::number(s.bestLap) : QString()});
            // Each line takes the colour of the car's board row, in its dark-background form.
            colours.append(racecharts::rowColour(s.row, true));
        }
        // Place, driver, car, laps, time, best lap, its lap.
        paintScreenTable(p, rect(), 7, {0.0, 0.07, 0.38, 0.60, 0.70, 0.80, 0.91}, RaceResultScreen::tableTitles(),
                         rows, colours);
    }

private:
    const std::optional<RaceResult> &m_race;
};

// The lap chart, the lap times or a team race's teams, painted.
class ChartView : public QWidget {
public:
    ChartView(const std::optional<RaceResult> &race, const std::optional<KeptTeamRace> &teams, QWidget *parent)
        : QWidget(parent), m_race(race), m_teams(teams)
    {
        setObjectName(QStringLiteral("chart"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (!m_race)
            return;
        // The pictures are inset from the black background by 6 px at the sides, 8 at the top and
        // 4 at the bottom.
        const QRectF area = QRectF(rect()).adjusted(6, 8, -6, -4);
        // When picture is 2 but there is no team race, the else branch paints the lap chart.
        if (picture == 2 && m_teams)
            paintTeams(p);
        else if (picture == 1)
            racecharts::paintLapTimes(p, *m_race, area, true);
        else
            racecharts::paintLapChart(p, *m_race, area, true);
    }

public:
    // Set from int(m_picture), so Picture's values must keep this order.
    int picture = 0; // 0 lap chart, 1 lap times, 2 teams

private:
    void paintTeams(QPainter &p)
    {
        QVector<QStringList> rows;
        QVector<QColor> colours;
        for (const TeamStanding &t : m_teams->standings) {
            QStringList drivers;
            for (const DriverShare &d : t.drivers)
                drivers << QStringLiteral("%1 %2").arg(d.name).arg(d.laps);
            // The place is left blank for a team with no laps. The drivers column lists each
            // driver's name and laps, separated by middle dots.
            rows.append({t.laps > 0 ? QString::number(t.place) : QString(), t.name, QString::number(t.laps),
                         QString::number(t.pitStops.size()), drivers.join(QStringLiteral("  \u00B7  "))});
            colours.append(racecharts::rowColour(t.row, true));
        }
        paintScreenTable(p, rect(), 10, {0.0, 0.07, 0.30, 0.40, 0.50},
                         {langtext(216, QStringLiteral("POS")), langtext(390, QStringLiteral("TEAM")),
                          langtext(219, QStringLiteral("LAPS")), langtext(392, QStringLiteral("PITS")),
                          langtext(125, QStringLiteral("DRIVERS"))},
                         rows, colours);
    }

    const std::optional<RaceResult> &m_race;
    const std::optional<KeptTeamRace> &m_teams;
};

// Button n of 0 to 4 on the bottom line, from left to right.
GradientButton *makeButton(QWidget *parent, const QString &name, int n)
{
    auto *b = new GradientButton(parent);
    b->setObjectName(name);
    place(b, kLeft + n * 2478, 8760, 2358, 495);
    setDesignFont(b, kArial, 12, true);
    b->setGradient(Qt::black, Qt::black);
    b->setTextColor(Qt::white);
    b->setHoverTextColor(palette::yellow);
    b->setBorderColor(palette::midGrey);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
}

RaceResultScreen::RaceResultScreen(QWidget *host) : Screen(QStringLiteral("raceresult"), host)
{
    m_title = new GradientButton(this);
    m_title->setObjectName(QStringLiteral("title"));
    place(m_title, kLeft, 960, kWidth, 495);
    setDesignFont(m_title, kArial, 12, true);
    m_title->setGradient(Qt::black, palette::darkRed);
    m_title->setTextColor(Qt::white);

    // Both views are made before any race is loaded and stay empty until fillCaptions() fills
    // m_race.
    m_standings = new StandingsView(m_race, this);
    place(m_standings, kLeft, 1560, kWidth, 2820); // up to the chart: no gap to see through
    m_chartView = new ChartView(m_race, m_teams, this);
    place(m_chartView, kLeft, 4380, kWidth, 4200);

    m_chart = makeButton(this, QStringLiteral("chartButton"), 0);
    m_export = makeButton(this, QStringLiteral("exportButton"), 1);
    m_director = makeButton(this, QStringLiteral("directorButton"), 2);
    m_delete = makeButton(this, QStringLiteral("deleteButton"), 3);
    m_back = makeButton(this, QStringLiteral("backButton"), 4);
    connect(m_director, &GradientButton::clicked, this, &RaceResultScreen::openDirector);
    connect(m_chart, &GradientButton::clicked, this, &RaceResultScreen::toggleChart);
    connect(m_export, &GradientButton::clicked, this, [this] { exportRace(); });
    connect(m_delete, &GradientButton::clicked, this, &RaceResultScreen::deleteRace);
    connect(m_back, &GradientButton::clicked, this, [this] { escape(); });
}

QStringList RaceResultScreen::tableTitles()
{
    // The board's column words, in the user's language.
    return {langtext(216, QStringLiteral("POS")),    langtext(217, QStringLiteral("DRIVER NAME")),
            langtext(218, QStringLiteral("CAR")),    langtext(219, QStringLiteral("LAPS")),
            langtext(220, QStringLiteral("TIME")),   langtext(221, QStringLiteral("F. TIME")),
            langtext(222, QStringLiteral("F. LAP"))};
}

void RaceResultScreen::fillCaptions()
{
    {
        ResultsDb db;
        // The database is open only for this block. If it cannot be opened, the screen shows no
        // race.
        m_race = db.isOpen() ? raceresults::load(db.db(), chosenRace()) : std::nullopt;
        // A team race's teams; a damaged record of them leaves the race as it is.
        m_teams = db.isOpen() && m_race ? loadKeptTeamRace(db.db(), chosenRace()) : std::nullopt;
    }
    QString title = langtext(112, QStringLiteral("RESULTS"));
    if (m_race) {
        const RaceSummary &s = m_race->summary;
        const QDateTime when = QDateTime::fromString(s.startedAt, Qt::ISODate);
        const ClockTexts t = clockTexts(when, configform().setupdata.intValue(setting::Language));
        // A mode entry that is not a race mode is named as mode 3. The date and clock are shown
        // when startedAt parses, otherwise the raw text.
        title = langtext(raceModeTextNumber(isRaceModeEntry(s.modeEntry) ? s.modeEntry : 3)) + QStringLiteral("   ")
                + (when.isValid() ? t.date + QLatin1Char(' ') + t.clock : s.startedAt);
        if (!ResultsScreen::statusText(s.status).isEmpty())
            title += QStringLiteral("   ") + ResultsScreen::statusText(s.status);
    }
    m_title->setCaption(title);
    // Each reload starts again at the lap chart.
    m_picture = Picture::LapChart;
    showPictureButton();
    m_export->setCaption(langtext(119, QStringLiteral("EXPORT")));
    m_delete->setCaption(langtext(120, QStringLiteral("DELETE")));
    m_back->setCaption(langtext(121, QStringLiteral("BACK")));
    m_export->setVisible(m_race.has_value());
    // A running race cannot be deleted, and the director button follows the delete button's
    // visibility. isVisibleTo() asks relative to this screen, so it holds even before the screen
    // is shown.
    m_delete->setVisible(m_race.has_value() && m_race->summary.status != QLatin1String("running"));
    m_director->setCaption(langtext(258, QStringLiteral("RACE DIRECTOR")));
    m_director->setVisible(m_delete->isVisibleTo(this));
    m_chart->setVisible(m_race.has_value());
    m_standings->update();
    m_chartView->update();
}

void RaceResultScreen::toggleChart()
{
    // Lap chart, lap times, then a team race's teams, round and round.
    m_picture = m_picture == Picture::LapChart                ? Picture::LapTimes
                : m_picture == Picture::LapTimes && m_teams ? Picture::Teams
                                                            : Picture::LapChart;
    showPictureButton();
    m_chartView->update();
}

void RaceResultScreen::showPictureButton()
{
    // m_chartView is always the ChartView made in the constructor.
    static_cast<ChartView *>(m_chartView)->picture = int(m_picture);
    // The button names the next picture.
    const bool teamsNext = m_picture == Picture::LapTimes && m_teams;
    // Following toggleChart(): "lap times" while on the lap chart, "teams" only when they come
    // next, otherwise "lap chart".
    m_chart->setCaption(m_picture == Picture::LapChart ? langtext(118, QStringLiteral("LAP TIMES"))
                        : teamsNext                    ? langtext(386, QStringLiteral("TEAMS"))
                                                       : langtext(117, QStringLiteral("LAP CHART")));
}

// Returns the folder written to, or empty when there is no race, the folder choice is cancelled or
// the export fails. A cancelled choice shows no message.
QString RaceResultScreen::exportRace()
{
    if (!m_race)
        return QString();
    const QString folder = chooseExportFolder();
    if (folder.isEmpty())
        return QString();
    const auto style = resultexport::CsvStyle::forLanguage(configform().setupdata.intValue(setting::Language));
    QString error;
    const bool ok = resultexport::writeRaceFiles(*m_race, folder, style, &error, writeResultSheet);
    showerror(langtext(119, QStringLiteral("EXPORT")),
              ok ? langtext(123, QStringLiteral("EXPORTED TO %1")).arg(QDir::toNativeSeparators(folder))
                 : QDir::toNativeSeparators(error));
    return ok ? folder : QString();
}

void RaceResultScreen::deleteRace()
{
    if (!m_race || isClosing())
        return;
    if (!askyesno(langtext(120, QStringLiteral("DELETE")), langtext(122, QStringLiteral("DELETE THIS RACE?"))))
        return;
    QString error;
    bool ok = false;
    {
        ResultsDb db(true);
        // The connection is closed at the end of the block, before any message or screen change.
        ok = db.isOpen() && raceresults::remove(db.db(), m_race->summary.id, &error);
    }
    if (!ok) {
        showerror(langtext(120, QStringLiteral("DELETE")), error);
        return;
    }
    // The deleted race cannot be shown again, so the screen leaves for the results list.
    leaveTo(QStringLiteral("results"));
}

void RaceResultScreen::openDirector()
{
    // The visibility check stops the director from opening for a running race even when this is
    // called directly.
    if (!m_race || isClosing() || !m_director->isVisibleTo(this))
        return;
    // The race's standings and laps as the director leaves them.
    if (Screen *director = screens().show(QStringLiteral("pastracedirector")))
        connect(director, &Screen::closed, this, [this] {
            // Once the director screen closes, the race is reloaded so its decisions show, unless
            // this screen is itself closing.
            if (!isClosing())
                fillCaptions();
        });
}

// Always reports the key as handled, even while closing.
bool RaceResultScreen::escape()
{
    if (!isClosing())
        leaveTo(QStringLiteral("results"));
    return true;
}
}
