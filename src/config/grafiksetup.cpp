/*
 * Builds the GRAPHIC MENU screen: two on/off choice rows and an interval value row, each bound to
 * a setting. Leaving writes setup.dat.
 */
#include "config/grafiksetup.h"
#include "config/optionbar.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/optionrow.h"

namespace zvt {

namespace {
// "0" marks the first choice; any other value the second.
int onOffChoice(int setting)
{
    // Reads the stored setting and ignores the value passed to chosenFor; for example, "5" gives
    // 1, the second choice.
    return configform().setupdata.intValue(setting) != 0 ? 1 : 0;
}
}

GrafikSetupScreen::GrafikSetupScreen(QWidget *host)
    : ConfigScreen(QStringLiteral("grafiksetup"), QStringLiteral("setupmenue"), host)
{
    m_title = makeTitle(2640, 2400);

    OptionRow *autoChange = addChoiceRow(0, setting::PictureChangeOff, 4080, 3240, 0);
    autoChange->chosenFor = [](const QString &) { return onOffChoice(setting::PictureChangeOff); };

    addValueRow(1, setting::PictureInterval, 4080, 4205, 6615, 10680, 12480, Qt::AlignLeft);
    valueField(1)->setMaxLength(6);

    // firstChoice 2 makes this row's labels 2 and 3, after row 0's labels 0 and 1.
    OptionRow *transparent = addChoiceRow(2, setting::StartLightTransparent, 4080, 5160, 2);
    transparent->chosenFor = [](const QString &) { return onOffChoice(setting::StartLightTransparent); };

    m_back = makeBackButton(12840, 10320);
}

void GrafikSetupScreen::fillTexts()
{
    const QString blank = QStringLiteral(" ");
    m_title->setCaption(blank + buttonText(langtext(35, QStringLiteral("GRAPHIC MENU"))));
    bar(0)->setCaption(blank + langtext(39, QStringLiteral("MAINPICTURE AUTO CHANGE")));
    choice(0)->setText(langtext(37, QStringLiteral("ON")));
    choice(1)->setText(langtext(38, QStringLiteral("OFF")));
    bar(1)->setCaption(blank + langtext(40, QStringLiteral("MAINPICTURE CHANGE INTERVAL")));
    // Fixed texts: this row is not translated.
    bar(2)->setCaption(QStringLiteral(" STARTLIGHT TRANSPARENT"));
    choice(2)->setText(QStringLiteral("YES"));
    choice(3)->setText(QStringLiteral("NO"));
    m_back->setCaption(buttonText(langtext(5, QStringLiteral("TECH MENU"))));
}

void GrafikSetupScreen::beforeLeaving()
{
    // Only saves the settings; OptionRow keeps the values in setupdata.
    saveSettingsOrReport();
}
}
