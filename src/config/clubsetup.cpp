/*
 * Builds the CLUB NETWORK screen: seven rows at fixed twip positions, a password row kept out of
 * setup.dat, and a status note under them. Changes take effect right away. Enter in a value field
 * or a click on any choice calls the applySettings hook and then reads the status hook back. A
 * one-second timer keeps re-reading the status, because the link changes state on its own. A
 * password is saved through the secret store and then cleared from the field, so the screen shows
 * only whether one is kept. Leaving keeps any typed password, writes setup.dat and applies once
 * more.
 */
#include "config/clubsetup.h"
#include "config/optionbar.h"
#include "shell/clubnetworkhooks.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/optionrow.h"
#include "shell/secretstore.h"

#include <QLineEdit>

namespace zvt {
namespace {
// x positions and widths in twips; kValueLeft + kValueWidth is 12480, so a value field ends
// exactly where its end cap starts.
constexpr int kLeft = 4080, kBarWidth = 4200, kValueLeft = 8400, kValueWidth = 4080, kEndCap = 12480;
constexpr int kTop = 2400, kStep = 880, kHeight = 855;

int rowTop(int row)
{
    // For example, row 3 starts at 2400 + 3 × 880 = 5040 twips, which leaves 25 twips between rows
    // of height 855.
    return kTop + row * kStep;
}
}

ClubSetupScreen::ClubSetupScreen(QWidget *host)
    : ConfigScreen(QStringLiteral("clubsetup"), QStringLiteral("setupmenue"), host)
{
    m_title = makeTitle(2640, 1560);
    // 0 on/off, 1 broker, 2 club, 3 track, 4 user, 5 password, 6 TLS.
    OptionRow *onOff = addChoiceRow(0, setting::ClubOff, kLeft, rowTop(0), 0);
    // The stored "0" selects the first choice (ON); any other value selects the second (OFF).
    onOff->chosenFor = [](const QString &v) { return v.trimmed() == QLatin1String("0") ? 0 : 1; };
    // Rows 1 to 4 take their setting and maximum length from index r - 1 of these two arrays.
    const int settings[] = {setting::ClubBroker, setting::ClubName, setting::ClubTrack, setting::ClubUser};
    const int lengths[] = {120, 40, 40, 60};
    for (int r = 1; r <= 4; ++r) {
        addValueRow(r, settings[r - 1], kLeft, rowTop(r), kBarWidth, kValueLeft, kEndCap, Qt::AlignLeft);
        // Re-placed wider than the default 1815 twips that addValueRow gives it, so that a broker
        // address fits.
        place(valueField(r), kValueLeft, rowTop(r), kValueWidth, kHeight);
        valueField(r)->setMaxLength(lengths[r - 1]);
        valueField(r)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        connect(valueField(r), &TextField::entered, this, &ClubSetupScreen::apply);
    }
    // The password: a row of its own, never written to setup.dat.
    m_passwordBar = new OptionBar(Qt::AlignLeft, this);
    m_passwordBar->setObjectName(QStringLiteral("passwordBar"));
    place(m_passwordBar, kLeft, rowTop(5), kBarWidth, kHeight);
    setDesignFont(m_passwordBar, QStringLiteral("Arial"), 12, true);
    m_passwordBar->setGradient(Qt::black, darkRed());
    m_password = new TextField(this);
    m_password->setObjectName(QStringLiteral("password"));
    // 12480 + 255 - 8400 = 4335 twips wide. The password row has no end cap, so the field covers
    // that space too.
    place(m_password, kValueLeft, rowTop(5), kEndCap + 255 - kValueLeft, kHeight); // to the rows' end
    setDesignFont(m_password, QStringLiteral("Arial"), 14, true);
    m_password->setColors(darkRed(), Qt::white);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(200);
    // Pressing Enter keeps the password and applies the link.
    connect(m_password, &TextField::entered, this, [this] { keepPassword(); });
    // firstChoice 2 makes the TLS choices labels 2 and 3, after the on/off row's labels 0 and 1.
    OptionRow *tls = addChoiceRow(6, setting::ClubTlsOff, kLeft, rowTop(6), 2);
    tls->chosenFor = [](const QString &v) { return v.trimmed() == QLatin1String("0") ? 0 : 1; };
    // Each of the four choice clicks re-applies the link.
    for (int c = 0; c < 4; ++c)
        connect(choice(c), &HoverLabel::clicked, this, &ClubSetupScreen::apply);

    // Placed under row 6, the last row.
    m_status = makeNoteLabel(QStringLiteral("clubStatus"), kLeft, rowTop(7) + 120, 8400, 900, 11,
                             Qt::AlignLeft | Qt::AlignTop, 8);
    m_back = makeBackButton(12840, 10320);
    // The link's state changes on its own (up, down, events waiting).
    m_refresh.setInterval(1000);
    connect(&m_refresh, &QTimer::timeout, this, &ClubSetupScreen::showStatus);
    m_refresh.start();
}

void ClubSetupScreen::fillTexts()
{
    const QString blank = QStringLiteral(" ");
    m_title->setCaption(blank + buttonText(langtext(410, QStringLiteral("CLUB NETWORK"))));
    bar(0)->setCaption(blank + langtext(410, QStringLiteral("CLUB NETWORK")));
    // Labels 0 and 2 are the first choice of their rows, which stands for the stored "0", so they
    // read ON.
    for (int c : {0, 2})
        choice(c)->setText(langtext(37, QStringLiteral("ON")));
    for (int c : {1, 3})
        choice(c)->setText(langtext(38, QStringLiteral("OFF")));
    bar(1)->setCaption(blank + langtext(412, QStringLiteral("BROKER (HOST:PORT)")));
    bar(2)->setCaption(blank + langtext(413, QStringLiteral("CLUB NAME")));
    bar(3)->setCaption(blank + langtext(414, QStringLiteral("TRACK NAME")));
    bar(4)->setCaption(blank + langtext(415, QStringLiteral("USER")));
    showPasswordKept();
    bar(6)->setCaption(blank + langtext(417, QStringLiteral("TLS")));
    m_back->setCaption(buttonText(langtext(5, QStringLiteral("TECH MENU"))));
    // Text typed but never entered is dropped whenever the captions are filled.
    m_password->clear();
    showStatus();
}

void ClubSetupScreen::apply()
{
    // Without a hook only the status is refreshed.
    if (clubNetworkHooks().applySettings)
        clubNetworkHooks().applySettings();
    showStatus();
}

bool ClubSetupScreen::keepPassword()
{
    QString why;
    // On failure the reason is shown and the typed text stays in the field.
    if (!saveSecret(clubPasswordName(), m_password->text(), &why)) {
        showerror(langtext(410, QStringLiteral("CLUB NETWORK")), why);
        return false;
    }
    m_password->clear();
    showPasswordKept();
    apply();
    return true;
}

void ClubSetupScreen::showPasswordKept()
{
    // Whether one is kept, never what it is.
    QString caption = QStringLiteral(" ") + langtext(416, QStringLiteral("PASSWORD"));
    // The secret is read only to test whether it is empty.
    if (!loadSecret(clubPasswordName()).isEmpty())
        caption += QLatin1Char(' ') + langtext(418, QStringLiteral("(KEPT)"));
    m_passwordBar->setCaption(caption);
}

void ClubSetupScreen::showStatus()
{
    // With no hook, a default status is used.
    const ClubNetworkStatus s = clubNetworkHooks().status ? clubNetworkHooks().status() : ClubNetworkStatus();
    QString text;
    bool bad = false;
    // A problem is shown only while the link is on and not up. A link that is up shows as
    // connected even when it has a problem, and a link that is off leaves the text empty, so the
    // label hides.
    if (s.on && !s.problem.isEmpty() && !s.up) {
        text = s.problem.toUpper();
        bad = true;
    } else if (s.on && s.up) {
        // For example, "CONNECTED TO host:1883 · 3 EVENTS WAITING".
        text = langtext(419, QStringLiteral("CONNECTED TO %1 \u00B7 %2 EVENTS WAITING")).arg(s.where).arg(s.waiting);
    } else if (s.on) {
        text = langtext(420, QStringLiteral("CONNECTING TO %1 ...")).arg(s.where);
    }
    m_status->setForeground(bad ? QColor(0xFF, 0x40, 0x40) : QColor(Qt::white));
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
}

void ClubSetupScreen::beforeLeaving()
{
    // A password typed but not entered is still kept. If keeping it fails, the error is shown and
    // leaving goes on.
    if (!m_password->text().isEmpty())
        keepPassword();
    saveSettingsOrReport();
    // Applied after setup.dat is written, so the link matches what was saved.
    apply();
}
}
