/*
 * Shows one series at a time from m_all at m_index: editable name and points fields, a join
 * toggle, its standings table and a row of buttons. reload lists the series, showSeries picks and
 * clamps an index, loadTable works out the standings into m_table, and showFields fills the
 * widgets from the stored entry. saveEdits writes typed changes on Enter, on focus loss and before
 * any move away. store writes to the database and then replaces the cached entry. pickingSeries()
 * carries the series id to the results or event screens, and fillCaptions reads it back on return.
 */
#include "results/seriesscreen.h"
#include "results/exportfolder.h"
#include "results/resultexport.h"
#include "results/resultsdb.h"
#include "results/resultsheet.h"
#include "results/screentable.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/keyboard.h"
#include "shell/language.h"
#include "shell/palette.h"
#include "shell/settings.h"

#include <QDir>
#include <QJsonDocument>
#include <QPainter>

#include <algorithm>

namespace zvt {
namespace {
// The left edge and width, in design units, shared by the title, field, table and button rows.
constexpr int kLeft = 1560, kWidth = 12240;
const QString kArial = QStringLiteral("Arial");

// The series table, painted like the results' standings: a line a driver.
class SeriesTableView : public QWidget {
public:
    // Keeps references to the screen's m_table and m_all, so each paint shows their current
    // contents. loadTable calls update after refilling them.
    SeriesTableView(const QVector<SeriesLine> &table, const QVector<Series> &all, QWidget *parent)
        : QWidget(parent), m_table(table), m_all(all)
    {
        setObjectName(QStringLiteral("seriesTable"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // With no series there is no table, only a centred message sized like one table line.
        if (m_all.isEmpty()) {
            p.fillRect(rect(), Qt::black);
            QFont font(kArial);
            font.setPixelSize(int(height() / qreal(SeriesScreen::tableLines + 1) * 0.5));
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(rect(), Qt::AlignCenter, langtext(136, QStringLiteral("NO SERIES YET: NEW MAKES ONE.")));
            return;
        }
        // The best lap column is left empty for a line with bestLap 0.
        QVector<QStringList> rows;
        for (const SeriesLine &l : m_table)
            rows.append({QString::number(l.place), l.driver, QString::number(l.points), QString::number(l.wins),
                         QString::number(l.races), l.bestLap > 0 ? resultexport::secondsText(l.bestMs) : QString()});
        // Place, driver, points, wins, races, best lap.
        paintScreenTable(p, rect(), SeriesScreen::tableLines + 1, {0.0, 0.08, 0.50, 0.62, 0.74, 0.86},
                         SeriesScreen::tableTitles(), rows);
    }

private:
    const QVector<SeriesLine> &m_table;
    const QVector<Series> &m_all;
};
}

SeriesScreen::SeriesScreen(QWidget *host) : Screen(QStringLiteral("series"), host)
{
    m_title = makeBarButton(this, QStringLiteral("title"), kLeft, 960, kWidth, 495, false);
    // The arrows are 600 units wide, at the two ends of the name row.
    m_prev = makeBarButton(this, QStringLiteral("prev"), kLeft, 1560, 600, 495, true);
    m_next = makeBarButton(this, QStringLiteral("next"), kLeft + kWidth - 600, 1560, 600, 495, true);
    m_prev->setCaption(QStringLiteral("\u25C0"));
    m_next->setCaption(QStringLiteral("\u25B6"));
    // An arrow passes the index one step away; showSeries clamps it to the list.
    connect(m_prev, &GradientButton::clicked, this, [this] { showSeries(m_index - 1); });
    connect(m_next, &GradientButton::clicked, this, [this] { showSeries(m_index + 1); });

    // Every text field saves on Enter and when it loses focus.
    auto field = [this](const QString &name, int l, int t, int w) {
        auto *f = new TextField(this);
        f->setObjectName(name);
        place(f, l, t, w, 495);
        setDesignFont(f, kArial, 14, true);
        f->setColors(Qt::black, Qt::white);
        connect(f, &TextField::entered, this, [this] { saveEdits(); });
        connect(f, &TextField::focusLost, this, [this] { saveEdits(); });
        return f;
    };
    // The name field fills the row between the arrows, 720 units in from each side.
    m_name = field(QStringLiteral("name"), kLeft + 720, 1560, kWidth - 1440);
    m_name->setMaxLength(60);
    m_pointsLabel = makeBarButton(this, QStringLiteral("pointsLabel"), kLeft, 2160, 1800, 495, false);
    m_points = field(QStringLiteral("points"), kLeft + 1920, 2160, 3480);
    m_points->setMaxLength(200);
    m_join = makeBarButton(this, QStringLiteral("join"), kLeft + 5520, 2160, 4200, 495, true);
    m_keys = makeBarButton(this, QStringLiteral("keyboardButton"), kLeft + 9840, 2160, 2400, 495, true);
    connect(m_join, &GradientButton::clicked, this, &SeriesScreen::toggleJoin);
    connect(m_keys, &GradientButton::clicked, this, &SeriesScreen::toggleKeyboard);

    m_tableView = new SeriesTableView(m_table, m_all, this);
    place(m_tableView, kLeft, 2760, kWidth, 5820);

    // The keyboard's tag records which field last had focus, "0" for the name and "1" for the
    // points. Reopening the keyboard returns focus to that field.
    m_keyboard = new OnScreenKeyboard(m_name, m_points, this);
    place(m_keyboard, kLeft + (kWidth - 7800) / 2, 7200, 7800, 1335);
    m_keyboard->hide();
    m_keyboard->onCancel = [this] { toggleKeyboard(); };
    connect(m_name, &TextField::focusGained, this, [this] { m_keyboard->tag = QStringLiteral("0"); });
    connect(m_points, &TextField::focusGained, this, [this] { m_keyboard->tag = QStringLiteral("1"); });

    // This order fixes the indices used by button(n), the connections below and the captions in
    // fillCaptions. positions maps each index to a slot, so eventsButton at index 5 sits in slot
    // 2.
    const QStringList names{QStringLiteral("newButton"),    QStringLiteral("racesButton"),
                            QStringLiteral("exportButton"), QStringLiteral("deleteButton"),
                            QStringLiteral("backButton"),   QStringLiteral("eventsButton")};
    // Left to right: NEW, RACES, EVENTS, EXPORT, DELETE, BACK.
    const int positions[] = {0, 1, 3, 4, 5, 2};
    // Six buttons with five 90-unit gaps: (12240 - 450) / 6 = 1965 units each.
    const int width = (kWidth - 5 * 90) / 6;
    for (int n = 0; n < names.size(); ++n)
        m_buttons.append(makeBarButton(this, names.at(n), kLeft + positions[n] * (width + 90), 8760, width, 495, true));
    connect(m_buttons[0], &GradientButton::clicked, this, &SeriesScreen::newSeries);
    connect(m_buttons[1], &GradientButton::clicked, this, &SeriesScreen::pickRaces);
    connect(m_buttons[2], &GradientButton::clicked, this, [this] { exportSeries(); });
    connect(m_buttons[3], &GradientButton::clicked, this, &SeriesScreen::deleteSeries);
    connect(m_buttons[4], &GradientButton::clicked, this, [this] { escape(); });
    connect(m_buttons[5], &GradientButton::clicked, this, &SeriesScreen::pickEvents);
}

QStringList SeriesScreen::tableTitles()
{
    return {langtext(216, QStringLiteral("POS")),  langtext(217, QStringLiteral("DRIVER NAME")),
            langtext(223, QStringLiteral("PTS")),  langtext(224, QStringLiteral("WINS")),
            langtext(225, QStringLiteral("RACES")), langtext(221, QStringLiteral("F. TIME"))};
}

void SeriesScreen::fillCaptions()
{
    m_pointsLabel->setCaption(langtext(133, QStringLiteral("POINTS")));
    m_keys->setCaption(langtext(140, QStringLiteral("KEYBOARD")));
    // Caption numbers and fallbacks follow the same order as m_buttons.
    const QList<int> captions{131, 132, 119, 120, 121, 370};
    const QStringList fallbacks{QStringLiteral("NEW"),    QStringLiteral("RACES"), QStringLiteral("EXPORT"),
                                QStringLiteral("DELETE"), QStringLiteral("BACK"),  QStringLiteral("EVENTS")};
    for (int n = 0; n < m_buttons.size(); ++n)
        m_buttons[n]->setCaption(langtext(captions.at(n), fallbacks.at(n)));
    m_keyboard->hide();
    // Back from choosing races: the series they were chosen for.
    const qint64 picked = pickingSeries();
    pickingSeries() = 0;
    reload(picked);
}

void SeriesScreen::reload(qint64 showId)
{
    {
        // The database is scoped, so it is closed before the list is shown. A database that does
        // not open gives an empty list.
        ResultsDb db;
        m_all = db.isOpen() ? series::list(db.db()) : QVector<Series>();
    }
    int index = 0;
    for (int i = 0; i < m_all.size(); ++i)
        if (m_all.at(i).id == showId)
            index = i;
    // With m_index set to -1, showSeries does not save the fields, since they belong to a list
    // that is now replaced. An id not in the list shows index 0.
    m_index = -1;
    showSeries(index);
}

void SeriesScreen::showSeries(int index)
{
    // Moving to another series saves the typed edits first; a save that fails keeps the current
    // series.
    if (index != m_index && m_index >= 0 && !saveEdits())
        return;
    // For an empty list the index is 0, and current() gives null because 0 is not below 0.
    m_index = m_all.isEmpty() ? 0 : qBound(0, index, int(m_all.size()) - 1);
    loadTable();
    showFields();
}

void SeriesScreen::loadTable()
{
    m_table.clear();
    if (const Series *s = current()) {
        ResultsDb db;
        if (db.isOpen())
            m_table = series::standings(db.db(), s->id);
    }
    m_tableView->update();
}

void SeriesScreen::showFields()
{
    const Series *s = current();
    QString title = langtext(130, QStringLiteral("SERIES"));
    if (s)
        title += QStringLiteral("   %1 / %2   \u00B7   %3: %4")
                     .arg(m_index + 1)
                     .arg(m_all.size())
                     .arg(langtext(132, QStringLiteral("RACES")))
                     .arg(s->races.size());
    if (s && !s->events.isEmpty())
        title += QStringLiteral("   \u00B7   %1: %2").arg(langtext(370, QStringLiteral("EVENTS"))).arg(s->events.size());
    m_title->setCaption(title);
    m_name->setText(s ? s->name : QString());
    m_points->setText(s ? series::pointsText(s->points) : QString());
    m_join->setCaption(s && s->addNewRaces ? langtext(134, QStringLiteral("NEW RACES JOIN: YES"))
                                           : langtext(135, QStringLiteral("NEW RACES JOIN: NO")));
    // Only NEW and BACK stay visible without a series.
    for (QWidget *w : std::initializer_list<QWidget *>{m_prev, m_next, m_name, m_pointsLabel, m_points, m_join, m_keys,
                                                       m_buttons[1], m_buttons[2], m_buttons[3], m_buttons[5]})
        w->setVisible(s != nullptr);
    // An arrow shows only where there is a series to go to.
    m_prev->setVisible(s && m_index > 0);
    m_next->setVisible(s && m_index + 1 < m_all.size());
}

bool SeriesScreen::store(const Series &changed)
{
    QString error;
    {
        ResultsDb db(true);
        // A database that does not open reports its path as the error.
        if (!db.isOpen())
            error = QDir::toNativeSeparators(ResultsDb::path());
        else
            series::update(db.db(), changed, &error);
    }
    if (!error.isEmpty()) {
        showerror(langtext(130, QStringLiteral("SERIES")), error);
        return false;
    }
    // The cached entry changes only after the write succeeded.
    m_all[m_index] = changed;
    return true;
}

bool SeriesScreen::saveEdits()
{
    const Series *s = current();
    // While a message is open, a second call from focus loss returns true without saving.
    if (!s || m_saving)
        return true;
    Series changed = *s;
    changed.name = m_name->text().trimmed();
    changed.points = series::parsePoints(m_points->text());
    const bool pointsChanged = changed.points != s->points;
    // Nothing is written when neither the name nor the points changed.
    if (changed.name == s->name && !pointsChanged)
        return true;
    // A message takes the focus from the field: no second save from that.
    m_saving = true;
    // Names must differ from every other series, ignoring case.
    const bool nameTaken = std::any_of(m_all.begin(), m_all.end(), [&changed](const Series &o) {
        return o.id != changed.id && o.name.compare(changed.name, Qt::CaseInsensitive) == 0;
    });
    bool ok = false;
    // On an invalid entry a message is shown and ok stays false. The showFields call below then
    // puts the stored values back in the fields.
    if (changed.name.isEmpty() || nameTaken)
        showerror(langtext(130, QStringLiteral("SERIES")), langtext(139, QStringLiteral("A SERIES NEEDS A NAME OF ITS OWN.")));
    else if (changed.points.isEmpty())
        showerror(langtext(130, QStringLiteral("SERIES")),
                  langtext(138, QStringLiteral("POINTS ARE WHOLE NUMBERS BY PLACE, SEPARATED BY COMMAS: 10,8,6,5,4,3")));
    else
        ok = store(changed);
    if (ok && pointsChanged)
        loadTable(); // the table by the new points
    showFields(); // what is stored, not what was typed
    m_saving = false;
    return ok;
}

void SeriesScreen::toggleJoin()
{
    // Typed edits are saved first, so the flip starts from the stored entry.
    if (!saveEdits() || !current())
        return;
    Series changed = *current();
    changed.addNewRaces = !changed.addNewRaces;
    store(changed);
    showFields();
}

void SeriesScreen::newSeries()
{
    if (!saveEdits())
        return;
    QString name;
    // Numbering starts at the count plus one and rises until a name is free. With two series this
    // tries "SERIES 3", and if that is taken, "SERIES 4".
    for (int n = int(m_all.size()) + 1;; ++n) {
        name = langtext(143, QStringLiteral("SERIES %1")).arg(n);
        if (std::none_of(m_all.begin(), m_all.end(),
                         [&name](const Series &o) { return o.name.compare(name, Qt::CaseInsensitive) == 0; }))
            break;
    }
    QString error;
    qint64 id = 0;
    {
        ResultsDb db(true);
        if (!db.isOpen())
            error = QDir::toNativeSeparators(ResultsDb::path());
        else
            id = series::create(db.db(), name, series::defaultPoints(), false, &error);
    }
    // An id of 0 means creating failed.
    if (id == 0) {
        showerror(langtext(130, QStringLiteral("SERIES")), error);
        return;
    }
    reload(id);
    // Typing replaces the made-up name.
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
}

void SeriesScreen::pickRaces()
{
    // The typed edits are saved before leaving. The id in pickingSeries() brings this series back
    // on return.
    if (isClosing() || !saveEdits() || !current())
        return;
    pickingSeries() = current()->id;
    leaveTo(QStringLiteral("results"));
}

void SeriesScreen::pickEvents()
{
    if (isClosing() || !saveEdits() || !current())
        return;
    pickingSeries() = current()->id;
    leaveTo(QStringLiteral("eventresults")); // the events kept, each put in or taken out
}

QString SeriesScreen::exportSeries()
{
    if (!saveEdits() || !current())
        return QString();
    // An empty folder means nothing was chosen, and nothing is written.
    const QString folder = chooseExportFolder();
    if (folder.isEmpty())
        return QString();
    const QDir dir(folder);
    const Series &s = *current();
    // Files are named by the series id; for id 7: series-7-standings.csv, series-7.json and
    // series-7.pdf.
    const QString base = QStringLiteral("series-%1").arg(s.id);
    const auto style = resultexport::CsvStyle::forLanguage(configform().setupdata.intValue(setting::Language));
    QString error;
    // The chain stops at the first failure, whose message is in error. It exports m_table as last
    // loaded.
    const bool ok =
        resultexport::makeFolder(folder, &error)
        && resultexport::writeFile(dir.filePath(base + QStringLiteral("-standings.csv")),
                                resultexport::seriesCsv(m_table, style), &error)
        && resultexport::writeFile(dir.filePath(base + QStringLiteral(".json")),
                                   QJsonDocument(resultexport::seriesJson(s, m_table)).toJson(), &error)
        && writeSeriesSheet(s, m_table, dir.filePath(base + QStringLiteral(".pdf")), &error);
    showerror(langtext(119, QStringLiteral("EXPORT")),
              ok ? langtext(123, QStringLiteral("EXPORTED TO %1")).arg(QDir::toNativeSeparators(folder))
                 : QDir::toNativeSeparators(error));
    return ok ? folder : QString();
}

void SeriesScreen::deleteSeries()
{
    const Series *s = current();
    if (!s || isClosing())
        return;
    if (!askyesno(langtext(120, QStringLiteral("DELETE")),
                  langtext(137, QStringLiteral("DELETE THIS SERIES? ITS RACES STAY IN THE RACE ARCHIVE.")).arg(s->name)))
        return;
    QString error;
    {
        ResultsDb db(true);
        if (!db.isOpen())
            error = QDir::toNativeSeparators(ResultsDb::path());
        else
            series::remove(db.db(), s->id, &error);
    }
    if (!error.isEmpty()) {
        showerror(langtext(120, QStringLiteral("DELETE")), error);
        return;
    }
    // After deleting, the screen shows the next series, else the previous one, else none.
    const qint64 next = m_index + 1 < m_all.size() ? m_all.at(m_index + 1).id
                        : m_index > 0             ? m_all.at(m_index - 1).id
                                                  : 0;
    reload(next);
}

void SeriesScreen::toggleKeyboard()
{
    // The keyboard opens only when there is a series. Closing it saves the fields.
    if (m_keyboard->isHidden() && current()) {
        m_keyboard->show();
        m_keyboard->raise();
        (m_keyboard->tag == QLatin1String("1") ? m_points : m_name)->setFocus(Qt::OtherFocusReason);
    } else {
        m_keyboard->hide();
        saveEdits();
    }
}

bool SeriesScreen::escape()
{
    if (isClosing())
        return true;
    // An open keyboard closes first. Otherwise the edits are saved and the screen leaves; a failed
    // save stays. The key counts as handled in every case.
    if (!m_keyboard->isHidden()) {
        toggleKeyboard();
        return true;
    }
    if (saveEdits())
        leaveTo(QStringLiteral("results"));
    return true;
}
}
