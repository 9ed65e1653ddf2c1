/*
 * Builds the start-up CU search screen: a title, a large label for the COM number being tried, and
 * a hidden "SIMULATED CU" caption. The constructor hangs a progress callback into searchHooks()
 * that writes each COM number into the label, and the destructor takes it out again so the search
 * never calls into a destroyed screen. fillCaptions sets the texts and turns searchShowsProgress
 * on; afterFadeIn runs the search, turns it off, opens the main menu and closes this screen.
 */
#include "culink/cusearchscreen.h"
#include "shell/palette.h"
#include "culink/commapping.h"
#include "culink/searchcu.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screenmanager.h"
#include "shell/sound.h"

#include <QTimer>

namespace zvt {

SearchScreen::SearchScreen(QWidget *parent)
    : Screen(QStringLiteral("suchecu"), parent),
      m_title(new GradientButton(this)),
      m_number(new HoverLabel(this)),
      m_simulated(new HoverLabel(this))
{
    m_title->setObjectName(QStringLiteral("roLabel4"));
    place(m_title, 2760, 2400, 9735, 735);
    setDesignFont(m_title, QStringLiteral("Arial"), 9.75);
    m_title->setGradient(Qt::black, palette::darkRed);
    m_title->setCursor(Qt::ArrowCursor);

    m_number->setObjectName(QStringLiteral("Label1"));
    place(m_number, 2760, 3240, 9735, 2175);
    m_number->setFont(QFont(QStringLiteral("Arial")));
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setBackground(Qt::black);
    m_number->setForeground(Qt::white);

    // Fixed text, not translated: it names a mode of this program.
    m_simulated->setObjectName(QStringLiteral("simulatedcu"));
    place(m_simulated, 2760, 5520, 9735, 495);
    setDesignFont(m_simulated, QStringLiteral("Arial"), 9.75, true);
    m_simulated->setAlignment(Qt::AlignCenter);
    m_simulated->setBackground(Qt::black);
    m_simulated->setForeground(palette::yellow);
    m_simulated->setText(QStringLiteral("SIMULATED CU"));
    m_simulated->hide();

    // repaint() draws at once: the search runs inside afterFadeIn and does not return to the event
    // loop between COM numbers.
    searchHooks().showProgress = [this](int com) {
        m_number->setText(QString::number(com));
        repaint();
    };
}

SearchScreen::~SearchScreen()
{
    searchHooks().showProgress = nullptr;
}

void SearchScreen::fillCaptions()
{
    m_title->setCaption(langtext(64, QStringLiteral("SEARCHING PORTS FOR CU")));
    m_number->clear();
    QFont f = m_number->font();
    // Converts 48 points to pixels at 96 dpi and scales by the screen's height factor: at scaley 1
    // this is 48 * 96 / 72 = 64 px. qMax keeps a tiny scale from giving 0.
    f.setPixelSize(qMax(1, qRound(48.0 * screens().scaley() * 96.0 / 72.0)));
    m_number->setFont(f);
    m_simulated->setVisible(anyComSimulated());
    tempform().searchShowsProgress = true;
    // An empty tag means no search has run yet, so the welcome sound plays only before the first
    // search.
    if (configform().cuslots[1].cul1.tag.isEmpty())
        playsound(QStringLiteral("welcome.wav"), 101);
}

void SearchScreen::afterFadeIn()
{
    // The search-done flag is the tag of the first status-line CU label.
    ConfigForm &cf = configform();
    // Only the first fade-in searches; later visits go straight on to the menu.
    if (cf.cuslots[1].cul1.tag.isEmpty()) {
        searchcu();
        cf.cuslots[1].cul1.tag = QStringLiteral("X");
        // Two more tries when nothing answered (an adapter may still wake up).
        for (int attempt = 2; attempt <= 3 && !cf.cuslots[1].custVisible; ++attempt) {
            cf.cuslots[1].cul1.tag.clear();
            searchcu();
        }
        cf.cuslots[1].cul1.tag = QStringLiteral("X");
    }
    fadeout(this, fadeOutStart, 15);
    // Cleared after the fade-out, so a later search started from elsewhere does not call the
    // progress display.
    tempform().searchShowsProgress = false;
    screens().show(QStringLiteral("menue"));
    closeScreen();
    // Nothing answered: say so over the main menu, with what to check.
    if (!cuFound())
        QTimer::singleShot(0, [] { showerror(langtext(100), langtext(101)); });
}

// searchcu() makes a slot's status visible for each device it reports, so any visible status among
// slots 1..8 means a device answered.
bool SearchScreen::cuFound()
{
    const ConfigForm &cf = configform();
    for (int n = 1; n <= 8; ++n)
        if (cf.cuslots[size_t(n)].custVisible)
            return true;
    return false;
}
}
