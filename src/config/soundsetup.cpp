#include "config/soundsetup.h"
#include "config/optionbar.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/optionrow.h"

namespace zvt {

SoundSetupScreen::SoundSetupScreen(QWidget *host)
    : ConfigScreen(QStringLiteral("soundsetup"), QStringLiteral("setupmenue"), host)
{
    m_title = makeTitle(2760, 2400);
    // The row's setting is written before the click sound is asked for, so
    // switching sound off is silent and switching it on is heard.
    OptionRow *row = addChoiceRow(0, setting::SoundOff, 4200, 3240, 0);
    row->chosenFor = [](const QString &) { return configform().setupdata.intValue(setting::SoundOff); };
    m_back = makeBackButton(12960, 10320);
}

void SoundSetupScreen::fillTexts()
{
    const QString blank = QStringLiteral(" ");
    m_title->setCaption(blank + buttonText(langtext(34, QStringLiteral("SOUND SETUP"))));
    bar(0)->setCaption(blank + langtext(36, QStringLiteral("PLAY SOUND")));
    choice(0)->setText(langtext(37, QStringLiteral("ON")));
    choice(1)->setText(langtext(38, QStringLiteral("OFF")));
    m_back->setCaption(buttonText(langtext(5, QStringLiteral("TECH MENU"))));
}

void SoundSetupScreen::beforeLeaving()
{
    saveSettingsOrReport();
}
}
