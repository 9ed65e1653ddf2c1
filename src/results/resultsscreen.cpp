/*
 * Runs the results list screen: reads the archive's race summaries, shows six rows at a time and
 * sends a tapped race to the race screen or, while a series' races are being chosen, adds it to or
 * removes it from that series. fillCaptions reloads races and the chosen series each time the
 * screen fills its captions and resets the scroll; showRows redraws the six rows from m_first;
 * scrollBy moves m_first within the list. It works with the other screens through the shared
 * values chosenRace() and pickingSeries().
 */
#include "results/resultsscreen.h"
#include "results/resultsdb.h"
#include "results/series.h"
#include "race/racesettings.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/palette.h"
#include "shell/settings.h"

#include <QDateTime>
#include <QApplication>
#include <QKeyEvent>

namespace zvt {
namespace {
// Layout in the design units that place() takes: row n's top is 3360 + 600 n, so the sixth row
// ends at 6360 + 495 = 6855, above the button line at 7080.
constexpr int kLeft = 2760, kWidth = 9840, kRowTop = 3360, kRowPitch = 600, kRowHeight = 495;
const QString kArial = QStringLiteral("Arial");

// A bar with a black to dark red gradient, white bold Arial 12.
GradientButton *makeBar(QWidget *parent, const QString &name, int l, int t, int w, int h)
{
    auto *b = new GradientButton(parent);
    b->setObjectName(name);
    place(b, l, t, w, h);
    setDesignFont(b, kArial, 12, true);
    b->setGradient(Qt::black, palette::darkRed);
    b->setTextColor(Qt::white);
    return b;
}

// A black bar on the button line with yellow text on hover and a hand cursor.
GradientButton *makeButton(QWidget *parent, const QString &name, int l, int w)
{
    GradientButton *b = makeBar(parent, name, l, 7080, w, 495);
    b->setGradient(Qt::black, Qt::black);
    b->setHoverTextColor(palette::yellow);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
}

ResultsScreen::ResultsScreen(QWidget *host) : Screen(QStringLiteral("results"), host)
{
    m_title = makeBar(this, QStringLiteral("title"), kLeft, 2160, kWidth, 495);
    m_count = makeBar(this, QStringLiteral("count"), kLeft, 2760, kWidth, 375);
    setDesignFont(m_count, kArial, 9.75, true);
    m_count->setGradient(Qt::black, Qt::black);
    // Each row is a button with a label over it; tapping either opens the same row, and hovering
    // turns the row black until the pointer leaves.
    for (int n = 0; n < rows; ++n) {
        GradientButton *row = makeBar(this, QStringLiteral("race%1").arg(n), kLeft, kRowTop + kRowPitch * n, kWidth,
                                      kRowHeight);
        row->setGradient(palette::darkRed, Qt::black);
        row->setCursor(Qt::PointingHandCursor);
        auto *text = new HoverLabel(row);
        text->setObjectName(QStringLiteral("raceText%1").arg(n));
        place(text, 180, 0, kWidth - 240, kRowHeight);
        text->setTransparentBackground(true);
        text->setForeground(Qt::white);
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setDesignFont(text, kArial, 8.25, false);
        connect(row, &GradientButton::clicked, this, [this, n] { openRow(n); });
        connect(text, &HoverLabel::clicked, this, [this, n] { openRow(n); });
        connect(row, &GradientButton::hovered, row, [row] { row->setGradient(Qt::black, Qt::black); });
        connect(row, &GradientButton::left, row, [row] { row->setGradient(palette::darkRed, Qt::black); });
        m_rows.append(row);
        m_texts.append(text);
    }
    // Races the archive could not keep in this run are not in the list:
    // how many writes failed says so (only when any did).
    m_writeErrors = makeBar(this, QStringLiteral("writeErrors"), kLeft, 7680, kWidth, 375);
    setDesignFont(m_writeErrors, kArial, 9.75, true);
    m_writeErrors->setGradient(Qt::black, Qt::black);
    m_writeErrors->setTextColor(palette::amber);
    m_up = makeButton(this, QStringLiteral("up"), kLeft, 1500);
    m_down = makeButton(this, QStringLiteral("down"), kLeft + 1620, 1500);
    m_series = makeButton(this, QStringLiteral("series"), kLeft + 3240, 1440);
    m_events = makeButton(this, QStringLiteral("events"), kLeft + 4800, 1440);
    m_menu = makeButton(this, QStringLiteral("menu"), kLeft + kWidth - 3420, 3420);
    m_up->setCaption(QStringLiteral("\u25B2"));
    m_down->setCaption(QStringLiteral("\u25BC"));
    connect(m_up, &GradientButton::clicked, this, [this] { scrollBy(-rows); });
    connect(m_down, &GradientButton::clicked, this, [this] { scrollBy(rows); });
    connect(m_series, &GradientButton::clicked, this, [this] {
        // Ignored while the screen is already leaving, so a second tap does not start a second
        // change.
        if (!isClosing())
            leaveTo(QStringLiteral("series"));
    });
    connect(m_events, &GradientButton::clicked, this, [this] {
        if (!isClosing())
            leaveTo(QStringLiteral("eventresults"));
    });
    // Goes the same way as the Escape key: back to race setup, or to the series while choosing.
    connect(m_menu, &GradientButton::clicked, this, [this] { escape(); });
    setFocusPolicy(Qt::StrongFocus);
}

QString ResultsScreen::rowText(const RaceSummary &race, int language)
{
    const QDateTime when = QDateTime::fromString(race.startedAt, Qt::ISODate);
    const ClockTexts t = clockTexts(when, language);
    // A mode entry the program does not know is shown with entry 3's text instead of failing.
    const int entry = isRaceModeEntry(race.modeEntry) ? race.modeEntry : 3;
    // A start time that does not parse is shown as stored.
    QString first = (when.isValid() ? t.date + QLatin1Char(' ') + t.clock : race.startedAt) + QStringLiteral("   ")
                    + langtext(raceModeTextNumber(entry));
    QStringList second{QStringLiteral("%1 %2").arg(race.laps).arg(langtext(126, QStringLiteral("LAPS"))),
                       QStringLiteral("%1 %2").arg(race.drivers).arg(langtext(125, QStringLiteral("DRIVERS")))};
    // The winner leads the second line when there is one; then laps and drivers, then a word for a
    // race that did not end.
    if (!race.winner.isEmpty())
        second.prepend(langtext(116, QStringLiteral("WINNER")) + QLatin1Char(' ') + race.winner);
    if (!statusText(race.status).isEmpty())
        second << statusText(race.status);
    // A line separator inside one text gives the label its two lines.
    return first + QChar(QChar::LineSeparator) + second.join(QStringLiteral("  \u00B7  "));
}

QString ResultsScreen::statusText(const QString &status)
{
    if (status == QLatin1String("ended"))
        return QString();
    if (status == QLatin1String("abandoned"))
        return langtext(127, QStringLiteral("ABORTED"));
    // The archive could not write all of it: what it holds stops there.
    if (status == QLatin1String("not kept"))
        return langtext(316, QStringLiteral("INCOMPLETE"));
    // Any status not handled above, unknown ones included, shows as interrupted.
    return langtext(124, QStringLiteral("INTERRUPTED"));
}

void ResultsScreen::fillCaptions()
{
    // The series being chosen is read again each time, so the screen follows whichever series was
    // set before it opened.
    m_choosingFor = pickingSeries();
    m_seriesName.clear();
    m_seriesRaces.clear();
    {
        // Read-only and scoped: the connection closes before the widgets are updated.
        ResultsDb db;
        m_races = db.isOpen() ? raceresults::list(db.db()) : QVector<RaceSummary>();
        // A series id not found leaves the name and the race set empty, so no box is ticked.
        if (m_choosingFor != 0 && db.isOpen())
            for (const Series &s : series::list(db.db()))
                if (s.id == m_choosingFor) {
                    m_seriesName = s.name;
                    m_seriesRaces = s.races;
                }
    }
    const bool choosing = m_choosingFor != 0;
    m_title->setCaption(choosing ? langtext(130, QStringLiteral("SERIES")) + QStringLiteral(": ") + m_seriesName
                                 : langtext(112, QStringLiteral("RESULTS")));
    m_series->setCaption(langtext(130, QStringLiteral("SERIES")));
    m_series->setVisible(!choosing);
    m_events->setCaption(langtext(370, QStringLiteral("EVENTS")));
    m_events->setVisible(!choosing);
    m_menu->setCaption(choosing ? langtext(142, QStringLiteral("DONE")) : langtext(11, QStringLiteral("MENU")));
    // Each fill starts at the top of the list.
    m_first = 0;
    // NO RACE KEPT YET takes precedence even while a series is being chosen.
    if (m_races.isEmpty())
        m_count->setCaption(langtext(114, QStringLiteral("NO RACE KEPT YET")));
    else if (choosing)
        m_count->setCaption(langtext(141, QStringLiteral("TAP A RACE TO PUT IT INTO THE SERIES OR TAKE IT OUT")));
    else
        m_count->setCaption(langtext(115, QStringLiteral("%1 RACES")).arg(m_races.size()));
    // An unset counter counts as no failures.
    const qint64 failed = archiveWriteErrors() ? archiveWriteErrors()() : 0;
    m_writeErrors->setCaption(langtext(315, QStringLiteral("ARCHIVE WRITE ERRORS: %1")).arg(failed));
    m_writeErrors->setVisible(failed > 0 && !choosing);
    showRows();
}

bool ResultsScreen::inSeries(int n) const
{
    // n is a row on screen, so the race index is offset by the first race shown.
    const int i = m_first + n;
    return i >= 0 && i < m_races.size() && m_seriesRaces.contains(m_races.at(i).id);
}

void ResultsScreen::showRows()
{
    const int language = configform().setupdata.intValue(setting::Language);
    for (int n = 0; n < rows; ++n) {
        const int i = m_first + n;
        // Rows past the list's end are hidden.
        const bool any = i < m_races.size();
        m_rows[n]->setVisible(any);
        QString text = any ? rowText(m_races.at(i), language) : QString();
        // Choosing a series' races: a box, ticked for a race in the series.
        if (any && m_choosingFor != 0)
            text.prepend(inSeries(n) ? QStringLiteral("\u2611  ") : QStringLiteral("\u2610  "));
        m_texts[n]->setText(text);
    }
    // UP and DOWN stay where a finger expects them; at an end they do nothing.
}

void ResultsScreen::scrollBy(int rowsDown)
{
    // The last start leaves a full page where possible: 14 races give 8, so DOWN from 6 goes to 8
    // and shows races 9 to 14.
    const int last = qMax(0, int(m_races.size()) - rows);
    const int first = qBound(0, m_first + rowsDown, last);
    // Unchanged when clamped at an end, so nothing is redrawn.
    if (first == m_first)
        return;
    m_first = first;
    showRows();
}

void ResultsScreen::openRow(int n)
{
    const int i = m_first + n;
    // A row with no race behind it, or a tap while leaving, does nothing.
    if (isClosing() || i < 0 || i >= m_races.size())
        return;
    if (m_choosingFor != 0) {
        toggleInSeries(m_races.at(i).id);
        return;
    }
    // The race screen reads the id from chosenRace(), so it must be set before leaving.
    chosenRace() = m_races.at(i).id;
    leaveTo(QStringLiteral("raceresult"));
}

void ResultsScreen::toggleInSeries(qint64 raceId)
{
    const bool in = m_seriesRaces.contains(raceId);
    QString error;
    bool ok = false;
    {
        // Writable and scoped, so the change is written and the connection closed before the list
        // is redrawn.
        ResultsDb db(true);
        ok = db.isOpen()
             && (in ? series::removeRace(db.db(), m_choosingFor, raceId, &error)
                    : series::addRace(db.db(), m_choosingFor, raceId, &error));
    }
    // On failure the reason is shown and the local set is left as it was, matching the archive.
    if (!ok) {
        showerror(langtext(130, QStringLiteral("SERIES")), error);
        return;
    }
    // The local set follows the change without a new read of the archive.
    if (in)
        m_seriesRaces.removeAll(raceId);
    else
        m_seriesRaces.append(raceId);
    showRows();
}

void ResultsScreen::keyPressEvent(QKeyEvent *event)
{
    // Up and Down scroll the list, unless a row or button has the focus:
    // then they move it, as on every screen.
    const bool onControl = keyboardControls().contains(QApplication::focusWidget());
    if (onControl && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        Screen::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up: scrollBy(-1); break;
    case Qt::Key_Down: scrollBy(1); break;
    case Qt::Key_PageUp: scrollBy(-rows); break;
    case Qt::Key_PageDown: scrollBy(rows); break;
    // Home and End move by the whole list, which the clamp in scrollBy turns into the first and
    // last page.
    case Qt::Key_Home: scrollBy(-int(m_races.size())); break;
    case Qt::Key_End: scrollBy(int(m_races.size())); break;
    default: Screen::keyPressEvent(event); return;
    }
}

bool ResultsScreen::escape()
{
    // Always reports the key as handled, even when the screen is already closing.
    if (!isClosing())
        leaveTo(m_choosingFor != 0 ? QStringLiteral("series") : QStringLiteral("racesetup"));
    return true;
}
}
