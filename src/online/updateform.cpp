/*
 * Runs the modal update dialog that follows the start-up update check. A tempform().tempupdate
 * caption beginning with '1' marks an unsupported version; in that case the red message shows and
 * the "later" button ends the program. Otherwise button 0 starts downloadupdate, and its result in
 * tempform().temp2 decides the next step: button 3 starts the program, or button 2 closes the
 * dialog after a failure. runUpdate checks the file once more and starts it through the
 * startProgram hook before the program ends. Texts come from the language file, with German
 * built-in wording as fallback.
 */
#include "online/updateform.h"
#include "shell/palette.h"
#include "online/onlinehooks.h"
#include "online/onlineservice.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screenmanager.h"

#include <QCoreApplication>
#include <QLabel>

namespace zvt {

namespace {
const QString kName = QStringLiteral("updateform");

// The language text, or its built-in wording when the loaded file lacks it.
QString text(int number, const char *builtIn)
{
    // The built-in wording is used both as langtext's default and again when the loaded text is
    // empty.
    const QString t = langtext(number, QString::fromUtf8(builtIn));
    return t.isEmpty() ? QString::fromUtf8(builtIn) : t;
}

QString t78() { return text(78, "DER DOWNLOAD WIRD AUSGEFÜHRT. WARTEN SIE BITTE EINEN MOMENT."); }
QString t79() { return text(79, "JE NACH VERBINDUNG KANN DER DOWNLOAD BIS ZU 2 MINUTEN DAUERN."); }
QString t80() { return text(80, "ES GAB EIN PROBLEM BEIM LADEN DES UPDATES."); }
QString t81() { return text(81, "PROBIEREN SIE ES BITTE SPÄTER NOCH EINMAL."); }
QString t82() { return text(82, "WEITER"); }
QString t83() { return text(83, "DAS UPDATE WURDE ERFOLGREICH GELADEN."); }
QString t84() { return text(84, "KLICKEN SIE AUF WEITER UM DAS UPDATE ZU STARTEN."); }
QString t85() { return text(85, "UPDATE STARTEN"); }
QString t86() { return text(86, "ES WURDE EIN AKTUELLES UPDATE GEFUNDEN"); }
QString t87() { return text(87, "UPDATE STARTEN"); }
QString t88() { return text(88, "WEITER"); }
QString t89() { return text(89, "UPDATE SPÄTER STARTEN"); }
QString t90() { return text(90, "UPDATE STARTEN"); }
QString t91() { return text(91, "DIESE VERSION WIRD NICHT MEHR UNTERSTÜTZT."); }
QString t92() { return text(92, "EIN UPDATE IST ERFORDERLICH UM DAS PROGRAMM WEITER NUTZEN ZU KÖNNEN."); }
QString t93() { return text(93, "PROGRAMM BEENDEN"); }

void setTextColor(QLabel *l, const QColor &c)
{
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
}
}

UpdateForm::UpdateForm(QWidget *parent) : Screen(kName, parent)
{
    setDialog(true);
    installDownloadCursor();

    auto *panel = new ShapeControl(this);
    panel->setObjectName(QStringLiteral("updatepanel"));
    panel->setFill(QColor(0x20, 0x20, 0x20));
    panel->setOutline(palette::darkRed, 2);
    place(panel, 3420, 2880, 8520, 3840);
    m_panel = panel;

    m_frame = new QWidget(m_panel);
    m_frame->setObjectName(QStringLiteral("updateframe"));
    m_frame->setAttribute(Qt::WA_TranslucentBackground);
    place(m_frame, 0, 0, 8520, 3840);

    // Buttons 0 and 1 form the first start/later pair. Buttons 2 and 3 share one place and are
    // shown one at a time after the download: 2 after a failure, 3 after success.
    const int tops[] = {1440, 2640, 2040, 2040};
    for (int i = 0; i < 4; ++i) {
        auto *b = new GradientButton(m_frame);
        b->setObjectName(QStringLiteral("command10_%1").arg(i));
        setDesignFont(b, QStringLiteral("Arial"), 11, true);
        place(b, 2040, tops[i], 4215, 975);
        m_buttons[i] = b;
    }
    m_buttons[2]->hide();
    m_buttons[3]->hide();

    m_message = new QLabel(m_panel);
    m_message->setObjectName(QStringLiteral("Label1"));
    m_message->setWordWrap(true);
    m_message->setAttribute(Qt::WA_TranslucentBackground);
    setDesignFont(m_message, QStringLiteral("Arial"), 11, true);
    place(m_message, 360, 240, 7695, 855);

    connect(m_buttons[0], &GradientButton::clicked, this, &UpdateForm::startDownload);
    connect(m_buttons[1], &GradientButton::clicked, this, &UpdateForm::later);
    connect(m_buttons[2], &GradientButton::clicked, this, &UpdateForm::later);
    connect(m_buttons[3], &GradientButton::clicked, this, &UpdateForm::runUpdate);
}

bool UpdateForm::unsupportedVersion() const
{
    return tempform().tempupdate.caption.startsWith(QLatin1Char('1'));
}

void UpdateForm::fillCaptions()
{
    m_buttons[0]->setCaption(t87());
    m_buttons[2]->setCaption(t88());
    m_buttons[1]->setCaption(t89());
    m_buttons[3]->setCaption(t90());
    if (unsupportedVersion()) {
        setMessage(t91() + QLatin1Char('\n') + t92(), Qt::AlignCenter, 240);
        setTextColor(m_message, QColor(255, 0, 0));
        // For an unsupported version, button 1 is relabelled to end the program, and later() then
        // ends the program instead of closing the dialog.
        m_buttons[1]->setCaption(t93());
    } else {
        setMessage(t86() + QLatin1Char('\n'), Qt::AlignLeft | Qt::AlignVCenter, 240);
        setTextColor(m_message, Qt::white);
    }
}

void UpdateForm::setMessage(const QString &text, Qt::Alignment align, int designTop)
{
    m_message->setText(text);
    m_message->setAlignment(align);
    const QRect d = designRect(m_message);
    // Only the top changes; the design x, width and height are kept from the label's current
    // design rectangle.
    place(m_message, d.x(), designTop, d.width(), d.height());
    // place() sets the unscaled design position; scale it like the layout does.
    const ScreenManager &sm = screens();
    // Design units are divided by 15 and multiplied by the screen manager's scale. Example: a top
    // of 240 at scale 1.0 gives 16 pixels.
    m_message->setGeometry(qRound(d.x() * sm.scalex() / 15.0), qRound(designTop * sm.scaley() / 15.0),
                           qRound(d.width() * sm.scalex() / 15.0), qRound(d.height() * sm.scaley() / 15.0));
}

void UpdateForm::startDownload()
{
    setMessage(t78() + QStringLiteral("\n\n") + t79(), Qt::AlignCenter, 1860);
    m_buttons[0]->hide();
    m_buttons[1]->hide();
    // The new text and the hidden buttons are painted before the blocking download starts. User
    // input is excluded, so clicks made during the download are not acted on here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    online().downloadupdate();
    // Anything other than exactly "OK" counts as a failed download.
    if (tempform().temp2.caption != QLatin1String("OK")) {
        showFailed();
        return;
    }
    setMessage(t83() + QLatin1Char('\n') + t84(), Qt::AlignLeft | Qt::AlignVCenter, 240);
    m_buttons[2]->hide();
    m_buttons[3]->setCaption(t85());
    m_buttons[3]->show();
}

void UpdateForm::showFailed()
{
    setMessage(t80() + QLatin1Char('\n') + t81(), Qt::AlignLeft | Qt::AlignVCenter, 240);
    m_buttons[3]->hide();
    m_buttons[2]->setCaption(t82());
    m_buttons[2]->show();
}

void UpdateForm::later()
{
    if (unsupportedVersion()) {
        endProgramNow();
        return;
    }
    fadeout(this, fadeOutStart, 15);
    closeScreen();
}

bool UpdateForm::escape()
{
    // "Later" only where it is offered and means going on: not while the
    // download runs (no button), not for a version that must be updated.
    const bool offered = !m_buttons[1]->isHidden() || !m_buttons[2]->isHidden() || !m_buttons[3]->isHidden();
    if (isClosing() || !offered || unsupportedVersion())
        return false;
    later();
    return true;
}

void UpdateForm::runUpdate()
{
    // Checked again right before the start: the file must still be the one
    // the signature covers.
    const QString program = OnlineService::updateProgramPath();
    // A failed check means the hook is never called. A missing hook or a failed start also shows
    // the failure text, and the program ends only after a successful start.
    if (!online().updateStillVerified() || !onlineHooks().startProgram || !onlineHooks().startProgram(program)) {
        showFailed();
        return;
    }
    endProgramNow();
}
}
