/*
 * Builds the three race option screens from one class, laying them out by variant: variant 3 gets
 * two choice rows for the result and board layouts, the others two value rows whose settings are
 * numbered one after the other. fillTexts captions the same widgets per variant, the back button
 * is captioned RACE SETUP on each, and leaving saves the settings or reports the failure.
 */
#include "config/raceoptions.h"
#include "config/optionbar.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/optionrow.h"

namespace zvt {

namespace {
// A choice of a row, wider than the standard ones, at the row's height.
void placeWideChoice(QWidget *choice, int left, int top, int width)
{
    place(choice, left, top, width, 860);
}

// Design rows of the two value screens: bar, value field and end cap.
constexpr int kBarLeft = 4080;
constexpr int kBarWidth = 4815;
constexpr int kValueLeft = 8880;
constexpr int kEndCapLeft = 10680;
}

RaceOptionsScreen::RaceOptionsScreen(int variant, QWidget *host)
    : ConfigScreen(QStringLiteral("raceoptions%1").arg(variant), QStringLiteral("racesetup"), host),
      m_variant(variant)
{
    // Any variant other than 3 gets two value rows, and any other than 1 takes variant 2's
    // positions and settings.
    if (variant == 3) {
        m_title = makeTitle(2760, 2400);
        OptionRow *row = addChoiceRow(0, setting::ResultLayout, 4200, 3240, 0);
        // The stored ResultLayout number is the choice index itself: 0 shows LIST, 1 PODIUM.
        row->chosenFor = [](const QString &) { return configform().setupdata.intValue(setting::ResultLayout); };
        OptionRow *board = addChoiceRow(1, setting::BoardLayout, 4200, 4200, 2);
        board->chosenFor = [](const QString &) {
            // Only a stored 1 shows BY PLACE; any other stored value shows CLASSIC.
            return configform().setupdata.intValue(setting::BoardLayout) == 1 ? 1 : 0;
        };
        // CLASSIC and BY PLACE are longer words than LIST and PODIUM.
        placeWideChoice(choice(2), 4200 + 4430, 4200, 2100);
        placeWideChoice(choice(3), 4200 + 6555, 4200, 2100);
    } else {
        m_title = makeTitle(2640, 2400);
        const int top0 = variant == 1 ? 3240 : 2880;
        const int top1 = variant == 1 ? 4200 : 3840;
        const int firstSetting = variant == 1 ? setting::RaceMinutes : setting::KnockoutMinSeconds;
        const int tops[2] = {top0, top1};
        for (int r = 0; r < 2; ++r) {
            // Row 1 takes the setting numbered one after firstSetting, so each variant's two
            // settings must stay adjacent in the numbering.
            OptionRow *row = addValueRow(r, firstSetting + r, kBarLeft, tops[r], kBarWidth,
                                         kValueLeft, kEndCapLeft, Qt::AlignRight);
            // These rows go back to dark red on leaving, whatever was remembered.
            row->setLeaveColour(darkRed());
        }
    }
    m_back = makeBackButton(12960, 10320);
}

void RaceOptionsScreen::fillTexts()
{
    const QString blank = QStringLiteral(" ");
    m_back->setCaption(buttonText(langtext(20, QStringLiteral("RACE SETUP"))));
    switch (m_variant) {
    case 1:
        m_title->setCaption(buttonText(langtext(21, QStringLiteral("TIME & LAPS")) + blank));
        // The trailing blank keeps the caption off the right end of these right-aligned bars.
        bar(0)->setCaption(langtext(24, QStringLiteral("RACE TIME")) + blank);
        bar(1)->setCaption(langtext(25, QStringLiteral("MAX. LAPS")) + blank);
        break;
    case 2:
        m_title->setCaption(buttonText(langtext(22, QStringLiteral("KNOCK OUT")) + blank));
        bar(0)->setCaption(langtext(27, QStringLiteral("KNOCK OUT TIME MIN.")) + blank);
        bar(1)->setCaption(langtext(28, QStringLiteral("KNOCK OUT TIME MAX.")) + blank);
        break;
    default:
        m_title->setCaption(buttonText(langtext(23, QStringLiteral("OTHER OPTIONS")) + blank));
        bar(0)->setCaption(langtext(29, QStringLiteral("RESULT STYLE AFTER RACE")) + blank);
        choice(0)->setText(langtext(30, QStringLiteral("LIST")));
        choice(1)->setText(langtext(31, QStringLiteral("PODIUM")));
        bar(1)->setCaption(langtext(227, QStringLiteral("RACE BOARD")) + blank);
        choice(2)->setText(langtext(228, QStringLiteral("CLASSIC")));
        choice(3)->setText(langtext(229, QStringLiteral("BY PLACE")));
        break;
    }
}

void RaceOptionsScreen::beforeLeaving()
{
    saveSettingsOrReport();
}
}
