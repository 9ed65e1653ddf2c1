/*
 * Builds the LIVE TIMING screen: an on/off choice row and port and address value rows that write
 * their settings, with every choice click and every entered value running apply(). apply() hands
 * the settings to the live timing hooks, if a hook is set, and then showStatus() reads the hooks'
 * status back into the red or white note and the QR code. fillTexts also ends in showStatus, so
 * the screen shows the current state each time its texts are filled.
 */
#include "config/livesetup.h"
#include "config/optionbar.h"
#include "culink/commapping.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/livetiminghooks.h"
#include "shell/optionrow.h"
#include "shell/qrcodeview.h"

namespace zvt {

LiveSetupScreen::LiveSetupScreen(QWidget *host)
    : ConfigScreen(QStringLiteral("livesetup"), QStringLiteral("setupmenue"), host)
{
    m_title = makeTitle(2640, 2400);
    OptionRow *onOff = addChoiceRow(0, setting::LiveTimingOff, 4080, 3240, 0);
    // ON is choice 0 and OFF choice 1; whether the stored value counts as wanted also depends on
    // try-it mode.
    onOff->chosenFor = [](const QString &v) { return liveTimingWanted(v, tryItMode()) ? 0 : 1; };
    addValueRow(1, setting::LivePort, 4080, 4205, 6615, 10680, 12480, Qt::AlignLeft);
    // Five characters hold the largest port number, 65535.
    valueField(1)->setMaxLength(5);
    addValueRow(2, setting::LiveAddress, 4080, 5160, 6615, 10680, 12480, Qt::AlignLeft);
    valueField(2)->setMaxLength(39);
    // Applied at once: a choice after the row took it, a value when typed.
    for (int c = 0; c < 2; ++c)
        connect(choice(c), &HoverLabel::clicked, this, &LiveSetupScreen::apply);
    for (int r = 1; r <= 2; ++r)
        connect(valueField(r), &TextField::entered, this, &LiveSetupScreen::apply);

    m_address = makeNoteLabel(QStringLiteral("liveAddress"), 4080, 6240, 5400, 2400, 12, Qt::AlignLeft | Qt::AlignTop, 8);
    m_qr = new QrCodeView(this);
    m_qr->setObjectName(QStringLiteral("liveQr"));
    place(m_qr, 9840, 6240, 2640, 2640);
    m_back = makeBackButton(12840, 10320);
}

void LiveSetupScreen::fillTexts()
{
    const QString blank = QStringLiteral(" ");
    m_title->setCaption(blank + buttonText(langtext(144, QStringLiteral("LIVE TIMING"))));
    bar(0)->setCaption(blank + langtext(144, QStringLiteral("LIVE TIMING")));
    choice(0)->setText(langtext(37, QStringLiteral("ON")));
    choice(1)->setText(langtext(38, QStringLiteral("OFF")));
    bar(1)->setCaption(blank + langtext(146, QStringLiteral("PORT")));
    bar(2)->setCaption(blank + langtext(147, QStringLiteral("ADDRESS (0.0.0.0: EVERY NETWORK)")));
    m_back->setCaption(buttonText(langtext(5, QStringLiteral("TECH MENU"))));
    showStatus();
}

void LiveSetupScreen::apply()
{
    if (liveTimingHooks().applySettings)
        liveTimingHooks().applySettings();
    showStatus();
}

void LiveSetupScreen::showStatus()
{
    const LiveTimingStatus s = liveTimingHooks().status ? liveTimingHooks().status() : LiveTimingStatus();
    QString text;
    if (!s.error.isEmpty()) {
        text = s.error;
        m_address->setForeground(QColor(0xFF, 0x40, 0x40));
    } else if (s.on) {
        text = langtext(148, QStringLiteral("OPEN ON A PHONE OR TABLET IN THIS NETWORK:")) + QLatin1Char('\n')
               + s.addresses.join(QLatin1Char('\n'));
        m_address->setForeground(Qt::white);
    } else {
        // Off without error: the text stays empty, so the note is hidden.
        m_address->setForeground(Qt::white);
    }
    m_address->setText(text);
    m_address->setVisible(!text.isEmpty());
    // The QR code carries only the first address, and only while on without error; with no
    // addresses value(0) gives an empty text, which hides it.
    m_qr->setText(s.on && s.error.isEmpty() ? s.addresses.value(0) : QString());
    m_qr->setVisible(!m_qr->text().isEmpty());
}

void LiveSetupScreen::beforeLeaving()
{
    saveSettingsOrReport();
}
}
