/*
 * Builds and runs the end-of-race result ceremony. The constructor lays out, in design units, a
 * background, three podium steps, six place boxes with a text and a flag each, a ticker and a
 * continue button. fillCaptions fills these from the race engine's standings, sizes the ticker to
 * five copies of its text and plays a cheer. A 50 ms timer calls scrollticker, which moves the
 * ticker left and wraps after one copy's width. finish, reached from the button or escape, acts
 * once: it stops the timer, fades out and closes the screen.
 */
#include "racescreens/resultceremony.h"
#include "shell/palette.h"
#include "culink/laptime.h"
#include "racescreens/placenow.h"
#include "race/racecontrol.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/language.h"
#include "shell/screenmanager.h"
#include "shell/sound.h"

#include <QLabel>

namespace zvt {
namespace {
const QString kArial = QStringLiteral("Arial");
// placeText removes every occurrence of this text from the best-lap value, so that value's line
// ends with nothing after its label.
const QString kSentinel = QStringLiteral("99999,999");
// The design is sized for reading from the track: place texts of 18
// points (24 pixels at 1024 x 768) in columns wide enough for them.
constexpr int kBoxWidth = 4500;
constexpr int kPodiumBoxHeight = 2550;
constexpr int kRowBoxHeight = 2100;
// The place number column at a box's left; the place text starts right after it.
constexpr int kNumberWidth = 660;
constexpr int kTickerHeight = 435;
constexpr double kTextPoints = 18;

// Top-left corner of a place box in design units; kPlaces is indexed by place, so entry 0 is never
// used for a box.
struct PlaceDesign {
    int left;
    int top;
};
// Boxes of places 1..6: the podium's middle, left and right, then a row
// below it.
const PlaceDesign kPlaces[7] = {{0, 0}, {5430, 2250}, {360, 2250}, {10500, 2250},
                                {360, 8130}, {5430, 8130}, {10500, 8130}};

// A number text read back as a whole number; anything else as it is.
QString wholeNumber(const QString &text)
{
    bool ok = false;
    // Example: " 0012 " trims to "0012", parses as 12 and comes back as "12"; "abc" fails to parse
    // and comes back as "abc".
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? QString::number(v) : text.trimmed();
}

// A best-lap text ("00003,456") with three decimals ("3,456"); empty stays empty.
QString threeDecimals(const QString &text)
{
    // When secondsTextToMs gives no value (an empty or unreadable text), the text is returned
    // unchanged.
    if (const auto ms = secondsTextToMs(text))
        return msToSecondsText(*ms);
    return text;
}

// A label owned by parent, with the font set through setDesignFont and white text set in its
// palette's WindowText role.
QLabel *whiteLabel(QWidget *parent, double points, bool bold)
{
    auto *l = new QLabel(parent);
    setDesignFont(l, kArial, points, bold);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    return l;
}
}

// Column 1 is the driver name (fillCaptions matches it against the board rows); then column 2,
// laps from column 4, time from column 5 and the best lap from column 3, each on its own line.
QString ResultScreen::placeText(const Standings &posgrid, int row)
{
    const QChar cr(13);
    // The sentinel is removed before threeDecimals, so a best lap holding only the sentinel
    // becomes empty and stays empty.
    QString best = posgrid.text(row, 3);
    best.remove(kSentinel);
    return posgrid.text(row, 1) + cr + posgrid.text(row, 2) + cr + langtext(56, QStringLiteral("LAPS"))
        + QStringLiteral(": ") + wholeNumber(posgrid.text(row, 4)) + cr + langtext(57, QStringLiteral("TIME"))
        + QStringLiteral(": ") + formattime(posgrid.text(row, 5)) + cr + langtext(65, QStringLiteral("F.TIME"))
        + QStringLiteral(": ") + threeDecimals(best);
}

// Example with two rows: " +++ P: 1  <name>   L: 12   T: <time> +++ P: 2 ..."; P is the row index
// plus one and is not read from a column.
QString ResultScreen::tickerEntries(const Standings &posgrid)
{
    QString text;
    for (int j = 0; j < posgrid.rowCount(); ++j) {
        text += QStringLiteral(" +++ P: ") + QString::number(j + 1) + QStringLiteral("  ") + posgrid.text(j, 1)
            + QStringLiteral("   L: ") + wholeNumber(posgrid.text(j, 4)) + QStringLiteral("   T: ")
            + formattime(posgrid.text(j, 5));
    }
    return text;
}

// Every widget is a child of this screen, the background or a box, so Qt's parent ownership
// deletes them with the screen.
ResultScreen::ResultScreen(RaceController &race, QWidget *parent)
    : Screen(QStringLiteral("siegerehrung"), parent), m_race(race)
{
    fadeInLimit = 240;
    fadeOutStart = 240;

    // Decoration: the background and the three steps of the podium.
    auto *background = new ShapeControl(this);
    background->setObjectName(QStringLiteral("background"));
    background->setFill(QColor(0x18, 0x18, 0x18));
    background->setOutline(palette::yellow, 2);
    // The background starts at (240, 600), so its children are placed relative to that point.
    place(background, 240, 600, 15120 - 240, 9720);
    const struct {
        int place;
        int top;
        QColor color;
    } steps[] = {{1, 4950, QColor(0xD4, 0xAF, 0x37)}, {2, 5550, QColor(0xB0, 0xB0, 0xB8)},
                 {3, 6150, QColor(0xB0, 0x70, 0x38)}};
    constexpr int kStepsBottom = 8010;
    // Each step runs from its top down to kStepsBottom, giving heights of 3060, 2460 and 1860 for
    // places 1, 2 and 3.
    for (const auto &st : steps) {
        auto *podium = new ShapeControl(background);
        podium->setObjectName(QStringLiteral("podium%1").arg(st.place));
        podium->setFill(st.color);
        // Example for place 1: left 5430 - 240 = 5190 and top 4950 - 600 = 4350 inside the
        // background.
        place(podium, kPlaces[st.place].left - 240, st.top - 600, kBoxWidth, kStepsBottom - st.top);
    }

    // Slot 0 of m_texts and m_flags stays null, so places 1..6 index the arrays directly.
    for (int p = 1; p <= 6; ++p) {
        const int height = p <= 3 ? kPodiumBoxHeight : kRowBoxHeight;
        auto *box = new ShapeControl(this);
        box->setObjectName(QStringLiteral("place%1").arg(p));
        box->setFill(QColor(0x30, 0x30, 0x30));
        place(box, kPlaces[p].left, kPlaces[p].top, kBoxWidth, height);

        QLabel *number = whiteLabel(box, 28, true);
        number->setObjectName(QStringLiteral("placenumber%1").arg(p));
        number->setText(QString::number(p));
        number->setAlignment(Qt::AlignCenter);
        auto *text = new HoverLabel(box);
        text->setObjectName(QStringLiteral("placetext%1").arg(p));
        text->setForeground(Qt::white);
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setDesignFont(text, kArial, kTextPoints);
        // The text takes the box width left of the number column less a 60 margin: 4500 - 660 - 60
        // = 3780.
        place(text, kNumberWidth, 0, kBoxWidth - kNumberWidth - 60, height);
        m_texts[size_t(p)] = text;

        // Podium flags are children of the screen and sit above their boxes at top 720; row flags
        // sit in their box's corner, with the number moved down 465 below them.
        auto *flag = new Picture(p <= 3 ? static_cast<QWidget *>(this) : box);
        flag->setObjectName(QStringLiteral("placeflag%1").arg(p));
        if (p <= 3) {
            // Centred over the box: left + (4500 - 2190) / 2 = left + 1155.
            place(flag, kPlaces[p].left + (kBoxWidth - 2190) / 2, 720, 2190, 1455);
            place(number, 0, 0, kNumberWidth, height);
        } else {
            place(flag, 60, 60, 540, 405);
            place(number, 0, 465, kNumberWidth, height - 465);
        }
        m_flags[size_t(p)] = flag;
    }

    m_ticker = new HoverLabel(this);
    m_ticker->setObjectName(QStringLiteral("laufband"));
    // A first size only; fillCaptions sets the width again from the text.
    place(m_ticker, 0, 0, 15375, kTickerHeight);
    setDesignFont(m_ticker, QStringLiteral("Arial Narrow"), 18);
    m_ticker->setBackground(QColor(0xC0, 0xC0, 0xC0));
    m_ticker->setForeground(Qt::black);

    m_continue = new GradientButton(this);
    m_continue->setObjectName(QStringLiteral("continue"));
    place(m_continue, 13200, 10560, 2055, 855);
    setDesignFont(m_continue, kArial, 12, true);
    m_continue->setGradient(Qt::black, Qt::black);
    m_continue->setTextColor(Qt::white);
    m_continue->setBorderColor(palette::midGrey);
    m_continue->setHoverTextColor(palette::yellow);
    connect(m_continue, &GradientButton::clicked, this, &ResultScreen::finish);

    // The timer starts here and runs until finish stops it.
    tickerTimer.setInterval(50);
    connect(&tickerTimer, &QTimer::timeout, this, &ResultScreen::scrollticker);
    tickerTimer.start();
}

ResultScreen::~ResultScreen() = default;

void ResultScreen::fillCaptions()
{
    // Cleared first, so places with no standings row stay empty when fewer than six drivers raced.
    for (int p = 1; p <= 6; ++p) {
        m_texts[size_t(p)]->clear();
        m_flags[size_t(p)]->clearPicture();
    }
    m_continue->setCaption(langtext(54, QStringLiteral("CONTINUE")));

    const RaceEngine &engine = m_race.engine();
    const Standings &posgrid = engine.posgrid();
    // The loop stops at the table's end: a table of four rows fills places 1 to 4.
    for (int p = 1; p <= 6 && p - 1 < posgrid.rowCount(); ++p) {
        QLabel *text = m_texts[size_t(p)];
        // The text grows with the screen, as the boxes do.
        setDesignFont(text, kArial, kTextPoints * qMax(1.0, screens().scaley()));
        // Carriage returns are the line breaks of the place text.
        text->setText(placeText(posgrid, p - 1).replace(QChar(13), QLatin1Char('\n')));
        // The flag of the first board row with this driver's name.
        const QString driver = posgrid.text(p - 1, 1);
        // The first board row with the same name ends the search, even if it has no flag, which
        // then leaves the place's flag cleared.
        for (int r = 1; r <= RaceEngine::rowCount; ++r) {
            if (engine.row(r).drivername != driver)
                continue;
            if (!engine.row(r).flagPath.isEmpty())
                m_flags[size_t(p)]->load(engine.row(r).flagPath);
            break;
        }
    }

    const QString once = tickerEntries(posgrid);
    // Five copies, so that scrollticker can jump back after one copy's width (a fifth of the
    // whole) with the same text under view.
    m_lbtext = once.repeated(5);
    m_lbpos = 1;
    m_ticker->setText(m_lbtext);
    // The ticker takes the width of its text.
    const int widthPx = m_ticker->fontMetrics().horizontalAdvance(m_lbtext) + 2;
    // The pixel width is turned back into twips because placeNow takes design units.
    placeNow(m_ticker, 0, 0, pixelsToTwipsX(widthPx), kTickerHeight);
    playsound(QStringLiteral("jubel.wav"), 102);
}

int ResultScreen::tickerWidthTwips() const
{
    return designRect(m_ticker).width();
}

void ResultScreen::scrollticker()
{
    m_lbpos += 10;
    // Example: a ticker 30000 twips wide wraps at 6000, after 600 steps of 10 twips, which is 30 s
    // at 50 ms a step.
    if (m_lbpos >= tickerWidthTwips() / 5)
        m_lbpos = 0;
    // A growing m_lbpos gives a more negative x, so the text moves left.
    m_ticker->move(-twipsToPixelsX(m_lbpos), m_ticker->y());
}

void ResultScreen::finish()
{
    // The button and escape can both call finish; m_leaving makes every call after the first do
    // nothing.
    if (m_leaving || isClosing())
        return;
    m_leaving = true;
    tickerTimer.stop();
    fadeout(this, fadeOutStart, 15);
    closeScreen();
}
}
