/*
 * Shared ground of the configuration screens. The helpers place widgets in twips and give them
 * object names such as roLabel1_n, sevText1_n and optionlabel1_n. bar, valueField and choice find
 * widgets again only by those names. Each row added is kept in m_rows and opened after fillTexts
 * whenever the captions are filled. leaveScreen runs a screen's beforeLeaving at most once and
 * then leaves to the back target. From then on, m_leaving stops the screen from being brought to
 * the front again.
 */
#include "config/configscreen.h"
#include "shell/palette.h"
#include "config/optionbar.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/optionrow.h"

#include <QApplication>

namespace zvt {

namespace {
const QString kFont = QStringLiteral("Arial");
}

QString buttonText(const QString &text)
{
    QString out = text;
    // For example, "R&D" becomes "R&&D", which shows as "R&D" with no mnemonic underline.
    out.replace(QLatin1Char('&'), QLatin1String("&&"));
    return out;
}

ConfigScreen::ConfigScreen(const QString &name, const QString &backTarget, QWidget *host)
    : Screen(name, host), m_backTarget(backTarget)
{
    setShowAgainOnFocusLoss(true);
}

void ConfigScreen::fillCaptions()
{
    // Captions first, then the rows open and show the current settings.
    fillTexts();
    for (OptionRow *r : std::as_const(m_rows))
        r->open();
}

void ConfigScreen::leaveScreen()
{
    // m_leaving is never cleared here, so a screen runs beforeLeaving only once, however often the
    // back button or escape is pressed.
    if (m_leaving || isClosing())
        return;
    m_leaving = true;
    beforeLeaving();
    leaveTo(m_backTarget);
}

bool ConfigScreen::mayComeToFront() const
{
    // Keeps the show-again-on-focus-loss behaviour from bringing back a screen that is already
    // leaving.
    return !m_leaving;
}

void ConfigScreen::saveSettingsOrReport()
{
    // A failed write is reported with the settings file's path in the message.
    if (!savesettings())
        showerror(QStringLiteral("SETUP.DAT"),
                  langtext(226, QStringLiteral("THE SETTINGS COULD NOT BE SAVED TO %1")).arg(settingsPath()));
}

GradientButton *ConfigScreen::makeTitle(int left, int top)
{
    auto *title = new GradientButton(this);
    title->setObjectName(QStringLiteral("roLabel4"));
    // Every title has the same size, 2775 × 740 twips; only its position varies.
    place(title, left, top, 2775, 740);
    setDesignFont(title, kFont, 9.75, true);
    title->setGradient(Qt::black, darkRed());
    title->setCursor(Qt::ArrowCursor);
    return title;
}

GradientButton *ConfigScreen::makeButton(const QString &name, int left, int top)
{
    auto *button = new GradientButton(this);
    button->setObjectName(name);
    place(button, left, top, 2055, 740);
    setDesignFont(button, kFont, 9.75, true);
    button->setGradient(Qt::black, palette::darkGrey);
    button->setBorderColor(palette::midGrey);
    button->setHoverTextColor(palette::yellow);
    return button;
}

GradientButton *ConfigScreen::makeBackButton(int left, int top)
{
    // The name "command10" is fixed for every screen's back button.
    GradientButton *button = makeButton(QStringLiteral("command10"), left, top);
    connect(button, &GradientButton::clicked, this, &ConfigScreen::leaveScreen);
    return button;
}

HoverLabel *ConfigScreen::makeChoiceLabel(const QString &name, int left, int top, int width, int height)
{
    auto *label = new HoverLabel(this);
    label->setObjectName(name);
    place(label, left, top, width, height);
    setDesignFont(label, kFont, 12, true);
    label->setAlignment(Qt::AlignCenter);
    // Starts in the look of a choice not chosen; OptionRow switches it when chosen.
    OptionRow::showChoice(label, false);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

HoverLabel *ConfigScreen::makeNoteLabel(const QString &name, int left, int top, int width, int height,
                                        double points, Qt::Alignment alignment, int margin)
{
    auto *label = new HoverLabel(this);
    label->setObjectName(name);
    place(label, left, top, width, height);
    setDesignFont(label, kFont, points, true);
    label->setAlignment(alignment);
    label->setWordWrap(true);
    label->setMargin(margin);
    label->setBackground(Qt::black);
    label->setForeground(Qt::white);
    return label;
}

OptionRow *ConfigScreen::addValueRow(int row, int setting, int left, int top, int barWidth,
                                     int valueLeft, int endCapLeft, Qt::Alignment captionSide)
{
    // Value rows are 855 twips high; choice rows are 860.
    const int height = 855;
    auto *rowBar = new OptionBar(captionSide, this);
    rowBar->setObjectName(QStringLiteral("roLabel1_%1").arg(row));
    place(rowBar, left, top, barWidth, height);
    setDesignFont(rowBar, kFont, 12, true);
    rowBar->setGradient(Qt::black, darkRed());

    // A label over the bar's own rectangle.
    auto *frame = new HoverLabel(this);
    frame->setObjectName(QStringLiteral("sevLabel1_%1").arg(row));
    place(frame, left, top, barWidth, height);

    auto *value = new TextField(this);
    value->setObjectName(QStringLiteral("sevText1_%1").arg(row));
    // A default width of 1815 twips; a screen may place the field again with another width.
    place(value, valueLeft, top, 1815, height);
    setDesignFont(value, kFont, 14, true);
    value->setAlignment(Qt::AlignCenter);
    value->setColors(darkRed(), Qt::white);

    auto *endCap = new HoverLabel(this);
    endCap->setObjectName(QStringLiteral("sevLabel2_%1").arg(row));
    place(endCap, endCapLeft, top, 255, height);
    endCap->setBackground(darkRed());

    // A value row has no choices.
    auto *r = new OptionRow(setting, rowBar, frame, value, {}, this);
    r->setEndCap(endCap);
    m_rows.append(r);
    return r;
}

OptionRow *ConfigScreen::addChoiceRow(int row, int setting, int left, int top, int firstChoice)
{
    const int height = 860;
    auto *rowBar = new OptionBar(Qt::AlignLeft, this);
    rowBar->setObjectName(QStringLiteral("roLabel1_%1").arg(row));
    place(rowBar, left, top, 8655, height);
    setDesignFont(rowBar, kFont, 12, true);
    rowBar->setGradient(Qt::black, red());

    auto *frame = new HoverLabel(this);
    frame->setObjectName(QStringLiteral("sevLabel1_%1").arg(row));
    place(frame, left, top, 8655, height);

    auto *value = new TextField(this);
    value->setObjectName(QStringLiteral("sevText1_%1").arg(row));
    // Hidden: the choices show the setting, and the field holds its value for the row.
    place(value, left, top, 1815, height);
    value->hide();

    QVector<HoverLabel *> choices;
    // Choice lefts relative to the row. With left 4080, the choices start at 10080 and 11400, and
    // the second ends at 12735, the same as 4080 + 8655.
    const int offsets[2] = {6000, 7320};
    for (int c = 0; c < 2; ++c)
        choices.append(makeChoiceLabel(QStringLiteral("optionlabel1_%1").arg(firstChoice + c), left + offsets[c], top,
                                       1335, height));

    auto *r = new OptionRow(setting, rowBar, frame, value, choices, this);
    m_rows.append(r);
    return r;
}

OptionBar *ConfigScreen::bar(int row) const
{
    // nullptr when no row of that number was added.
    return findChild<OptionBar *>(QStringLiteral("roLabel1_%1").arg(row));
}

TextField *ConfigScreen::valueField(int row) const
{
    return findChild<TextField *>(QStringLiteral("sevText1_%1").arg(row));
}

HoverLabel *ConfigScreen::choice(int index) const
{
    return findChild<HoverLabel *>(QStringLiteral("optionlabel1_%1").arg(index));
}
}
