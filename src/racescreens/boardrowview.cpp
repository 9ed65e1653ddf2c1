/*
 * Builds and fills one row of the race board and its lap list. BoardRowView lays out its cells in
 * design units through place, creates the fuel gauge before the labels, and starts from
 * showDefaults. showRow then copies an engine BoardRow into the cells. It goes through
 * setTextIfChanged and cached state (record mark, fuel level, strike-out), so unchanged cells
 * cause no repaint. showLapClock is the cheap path for the running clock alone. LapListView keeps
 * only the newest lap entries and paints them bottom-up, with the newest highlighted.
 */
#include "racescreens/boardrowview.h"
#include "shell/palette.h"
#include "racescreens/boardmarks.h"
#include "race/boardrow.h"
#include "shell/controls.h"
#include "racescreens/placenow.h"

#include <QLabel>
#include <QPainter>

namespace zvt {
namespace {
// Row size and fuel-gauge column, in the design units that place takes.
constexpr int kRowWidth = 15375;
constexpr int kRowHeight = 1335;
constexpr int kTankLeft = 6240;
constexpr int kTankWidth = 600;
const QString kArial = QStringLiteral("Arial");
}

void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

LapListView::LapListView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("legende"));
}

void LapListView::setLaps(const QStringList &laps, int revision)
{
    const int n = int(laps.size());
    // With the same length and the same revision there is nothing new to copy or paint.
    if (n == m_count && revision == m_revision)
        return;
    // A shorter list or a new revision means the list was cleared or rewritten, so the tail is
    // rebuilt from scratch.
    if (n < m_count || revision != m_revision) {
        m_revision = revision;
        m_tail.clear(); // a new race
        m_count = 0;
    }
    // Copies of single entries only: sharing the car's list would make the
    // race's next append copy all of it.
    for (int i = qMax(m_count, n - keptEntries); i < n; ++i)
        m_tail.append(QString(laps.at(i)));
    // Only entries past those already taken are appended, at most the last keptEntries of them.
    // With 1000 entries and none kept, the loop copies entries 960..999 and nothing is trimmed
    // here.
    while (m_tail.size() > keptEntries)
        m_tail.removeFirst();
    m_count = n;
    update();
}

void LapListView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setFont(font());
    const int lineHeight = qMax(1, fontMetrics().height());
    // Newest at the bottom, older ones above as far as they fit.
    int y = height() - lineHeight;
    // The loop stops once a line would lie wholly above the top edge.
    for (int i = int(m_tail.size()) - 1; i >= 0 && y > -lineHeight; --i, y -= lineHeight) {
        const QRect line(0, y, width(), lineHeight);
        // The newest entry is drawn white on dark blue as the selection.
        if (i == m_tail.size() - 1) {
            p.fillRect(line, QColor(0, 0, 0x80));
            p.setPen(Qt::white);
        } else {
            p.setPen(Qt::black);
        }
        p.drawText(line.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, m_tail.at(i));
    }
}

QColor BoardRowView::idColor(int row)
{
    static const QColor colors[] = {palette::yellow, QColor(0x00, 0xC0, 0x00), QColor(0xFF, 0x00, 0x00),
                                    QColor(0x00, 0xC0, 0xC0), QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0x00, 0xFF)};
    // Rows outside 1..6 get white.
    return (row >= 1 && row <= 6) ? colors[row - 1] : QColor(Qt::white);
}

int BoardRowView::fuelUnitTwips()
{
    return (kRowHeight + 7) / 15; // 89: the row height / 15, rounded
}

BoardRowView::BoardRowView(int row, QWidget *parent) : GradientButton(parent), m_row(row)
{
    setObjectName(QStringLiteral("row%1").arg(row));
    setCursor(Qt::ArrowCursor);
    setGradient(Qt::white, palette::yellow);
    setBorderColor(Qt::black);
    // Rows stand 1320 units apart from a board top of 1920, so row 3 starts at 4560.
    place(this, 0, 1920 + 1320 * (row - 1), kRowWidth, kRowHeight);

    // The gauge lies under the other cells.
    m_tank = new ShapeControl(this);
    // The gauge is made before every label. Sibling widgets created later stack above earlier
    // ones, which keeps the gauge underneath.
    m_tank->setObjectName(QStringLiteral("tank"));
    m_tank->setFill(QColor(0x00, 0xB0, 0x00)); // black text reads on it
    place(m_tank, kTankLeft, 0, kTankWidth, kRowHeight);

    m_id = cell(QStringLiteral("id"), 0, 0, 855, 375, 12, true, Qt::AlignCenter);
    m_id->setBackground(idColor(row));
    m_pos = cell(QStringLiteral("pos"), 0, 375, 855, 615, 20, true, Qt::AlignCenter);
    m_flag = new Picture(this);
    m_flag->setObjectName(QStringLiteral("flag"));
    place(m_flag, 0, 960, 855, 375);

    m_drivername = cell(QStringLiteral("drivername"), 960, 0, 5175, 795, 26.25, true, Qt::AlignLeft | Qt::AlignVCenter);
    m_carname = cell(QStringLiteral("carname"), 960, 795, 5175, 480, 14.25, true, Qt::AlignLeft | Qt::AlignVCenter);
    m_penalty = cell(QStringLiteral("penalty"), 3735, 795, 2400, 480, 14.25, true, Qt::AlignCenter);
    m_penalty->hide();
    m_gaspercent = cell(QStringLiteral("gaspercent"), kTankLeft, 540, kTankWidth, 255, 9.75, true, Qt::AlignCenter);
    m_laps = cell(QStringLiteral("laps"), 6840, 0, 2640, kRowHeight, 45.75, true, Qt::AlignCenter);
    m_lasttime = cell(QStringLiteral("lasttime"), 9600, 60, 2400, 900, 36, true, Qt::AlignCenter);
    m_lfdzeit = cell(QStringLiteral("lfdzeit"), 9480, 1005, 2520, 285, 9.75, false, Qt::AlignCenter);
    m_lfdzeit->setBackground(QColor(0xE0, 0xE0, 0xE0));
    m_ftime = cell(QStringLiteral("ftime"), 12480, 60, 1440, 600, 18, true, Qt::AlignCenter);
    m_flap = cell(QStringLiteral("flap"), 12120, 735, 1800, 540, 18, true, Qt::AlignCenter);
    m_legende = new LapListView(this);
    place(m_legende, 13920, 0, 1440, kRowHeight);
    setDesignFont(m_legende, QStringLiteral("Courier New"), 8.25);
    showDefaults();
}

HoverLabel *BoardRowView::cell(const QString &name, int left, int top, int width, int height, double points,
                                bool bold, Qt::Alignment align)
{
    auto *l = new HoverLabel(this);
    l->setObjectName(name);
    place(l, left, top, width, height);
    setDesignFont(l, kArial, points, bold);
    l->setAlignment(align);
    l->setForeground(Qt::black);
    return l;
}

void BoardRowView::setStruck(bool out)
{
    // The font is left alone when the strike-out already matches, so the label is not given a new
    // font on each update.
    if (m_drivername->font().strikeOut() == out)
        return;
    QFont f = m_drivername->font();
    f.setStrikeOut(out);
    m_drivername->setFont(f);
}

void BoardRowView::showDefaults()
{
    setTextIfChanged(m_drivername, QStringLiteral("DRIVER %1").arg(m_row));
    setTextIfChanged(m_id, QString::number(m_row));
    for (QLabel *l : std::initializer_list<QLabel *>{m_carname, m_laps, m_lasttime, m_ftime, m_flap, m_pos, m_gaspercent})
        setTextIfChanged(l, QString());
    m_lfdzeit->hide();
    setStruck(false);
    m_penalty->hide();
    showRecord(RecordMark::None);
}

void BoardRowView::showRecord(RecordMark mark)
{
    if (mark == m_record)
        return;
    m_record = mark;
    // With no record, the best-lap cell goes back to a transparent background with black text.
    if (mark == RecordMark::None) {
        m_ftime->setTransparentBackground(true);
        m_ftime->setForeground(Qt::black);
        return;
    }
    m_ftime->setBackground(mark == RecordMark::AllTime ? recordmark::allTimeBest : recordmark::driverBest);
    m_ftime->setForeground(Qt::white);
}

void BoardRowView::showRow(const BoardRow &row, const QString &clockText)
{
    setTextIfChanged(m_drivername, row.drivername);
    // Both an out driver and a disqualified driver are struck through.
    setStruck(row.out || row.disqualified);
    setTextIfChanged(m_carname, row.carname);
    setTextIfChanged(m_id, row.id);
    setTextIfChanged(m_pos, row.pos);
    // The flag is reloaded only when its path changes. An empty path or a failed load leaves the
    // cell blank.
    if (row.flagPath != m_flag->path()) {
        if (row.flagPath.isEmpty() || !m_flag->load(row.flagPath))
            m_flag->clearPicture();
    }
    setTextIfChanged(m_laps, row.lapsText());
    setTextIfChanged(m_lasttime, row.lasttimeText());
    setTextIfChanged(m_ftime, row.shownBestText());
    setTextIfChanged(m_flap, row.flapText());
    m_legende->setLaps(row.legende, row.legendeRevision);
    showPenalty(row);
    // The gauge keeps its place until the race reports a level.
    if (row.fuel >= 0)
        showfuel(row.fuel);
    setTextIfChanged(m_gaspercent, row.gaspercent);
    // Visibility is set only on a change. It is checked relative to this row, so the comparison
    // still holds while the board itself is hidden.
    if (m_lfdzeit->isVisibleTo(this) != row.lapClockVisible)
        m_lfdzeit->setVisible(row.lapClockVisible);
    showLapClock(row, clockText);
}

void BoardRowView::showPenalty(const BoardRow &row)
{
    // A flagged lap adds "?". Mark "+10 s" flagged gives "+10 s ?", and no mark flagged gives just
    // "?".
    const QString text = row.flagged ? (row.penaltyMark + QStringLiteral(" ?")).trimmed() : row.penaltyMark;
    if (text.isEmpty()) {
        m_penalty->hide();
        return;
    }
    // The colours below follow the decided mark alone, so a flagged lap that also has a decision
    // stays red.
    setTextIfChanged(m_penalty, text);
    // A decision white on red; a lap waiting for the director's look on amber.
    m_penalty->setBackground(row.penaltyMark.isEmpty() ? palette::amber : palette::alertRed);
    m_penalty->setForeground(row.penaltyMark.isEmpty() ? QColor(Qt::black) : QColor(Qt::white));
    m_penalty->show();
}

void BoardRowView::showLapClock(const BoardRow &row, const QString &clockText)
{
    // A hidden clock keeps its last text; it is not cleared.
    if (row.lapClockVisible)
        setTextIfChanged(m_lfdzeit, clockText);
}

void BoardRowView::showfuel(int level)
{
    // Levels are clamped to 0..15, and an unchanged level moves nothing.
    level = qBound(0, level, 15);
    if (level == m_fuel)
        return;
    // Level 10 puts the bar's top at 5 × 89 = 445 units, leaving 890 of the 1335-unit row visible.
    // Level 0 pushes the top to 1335, fully hidden.
    m_fuel = level;
    // The bar keeps its height; the row's lower edge cuts it off.
    placeNow(m_tank, kTankLeft, (15 - level) * fuelUnitTwips(), kTankWidth, kRowHeight);
}
}
