/*
 * Builds the status line screen from design-unit positions (15360 wide) and keeps it current with
 * three timers. The clock timer calls formatdate, which reports back through the date sink set in
 * the constructor. The banner timer rotates local banners. A 250 ms poll mirrors
 * configform().cuslots and the club status into the indicators. Banners pass through shared
 * holders: the downloaded one comes from configform().werbebanner, and the local file list lives
 * in tempform().templist. Free functions reach the live instance through a QPointer, which becomes
 * null once the status line is destroyed.
 */
#include "online/statusline.h"
#include "shell/clubnetworkhooks.h"
#include "shell/palette.h"

#include "culink/commapping.h"
#include "online/bannerrules.h"
#include "online/onlinehooks.h"
#include "online/onlineservice.h"
#include "online/versioncheck.h"
#include "shell/controls.h"
#include "shell/datafolder.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screenmanager.h"
#include "shell/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>

namespace zvt {

namespace {
const QString kName = QStringLiteral("statuszeile");
const QString kFont = QStringLiteral("Arial");

// Every text label of the status line is made here: white text on a see-through background in the
// design font at the given point size.
QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, double points, bool bold = false,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(align);
    l->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    setDesignFont(l, kFont, points, bold);
    return l;
}

// The program's logo, drawn rather than shipped.
QPixmap logoPixmap()
{
    // An 82-pixel square. The circle is inset by 3 pixels so the 3-pixel white pen is not clipped
    // at the edges.
    QPixmap pm(82, 82);
    pm.fill(Qt::black);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(QColor(0xC0, 0, 0));
    p.drawEllipse(QRectF(3, 3, 76, 76));
    QFont f(kFont);
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("ZVT"));
    return pm;
}

QPointer<StatusLine> g_statusLine;
}

StatusLine::StatusLine(QWidget *parent) : Screen(kName, parent)
{
    // The most recently built status line becomes the one that statusLine(), stopStatusClock and
    // startStatusClock act on.
    g_statusLine = this;
    installDownloadCursor();

    m_topBar = new ShapeControl(this);
    m_topBar->setObjectName(QStringLiteral("Frame1_1"));
    m_topBar->setFill(Qt::black);
    place(m_topBar, 0, 0, 15360, 855);
    m_bottomBar = new ShapeControl(this);
    m_bottomBar->setObjectName(QStringLiteral("Frame1_0"));
    m_bottomBar->setFill(Qt::black);
    place(m_bottomBar, 0, 9600, 15360, 1935);

    m_logo = new Picture(this);
    m_logo->setObjectName(QStringLiteral("sevImage1"));
    m_logo->setPixmap(logoPixmap());
    place(m_logo, 120, 120, 615, 615);

    m_version = makeLabel(this, QStringLiteral("Label5"), runningVersion().text(), 8);
    place(m_version, 840, 330, 1500, 300);

    m_about = new HoverLabel(this);
    m_about->setObjectName(QStringLiteral("sevLabel1"));
    m_about->setBackground(QColor(192, 0, 0));
    m_about->setForeground(Qt::white);
    m_about->setText(QStringLiteral("ZVT LAPCOUNTER %1\nRace management and lap counting\nfor digital slot-car tracks")
                         .arg(runningVersion().text()));
    m_about->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setDesignFont(m_about, kFont, 7);
    place(m_about, 840, 120, 4200, 615);
    m_about->hide();

    m_banner = new Picture(this);
    m_banner->setObjectName(QStringLiteral("menuewerbung"));
    // (15360 - 3375) / 2 = 5992 centres the banner on the design width. showbanner re-centres it
    // later using its actual width.
    place(m_banner, (15360 - 3375) / 2, 0, 3375, 615);

    m_flag = new Picture(this);
    m_flag->setObjectName(QStringLiteral("aktsprache"));
    place(m_flag, 11880, 218, 900, 420);

    m_clock = makeLabel(this, QStringLiteral("Label3"), QString(), 14, true, Qt::AlignRight | Qt::AlignVCenter);
    place(m_clock, 13080, 45, 2040, 420);
    m_date = makeLabel(this, QStringLiteral("Label4"), QString(), 9, false, Qt::AlignRight | Qt::AlignVCenter);
    place(m_date, 13080, 465, 2040, 330);

    // Fixed texts of the bottom bar.
    const char *names[] = {"RACE", "GAS", "RACE"};
    const char *values[] = {"SINGLE", "ON", "TIME"};
    for (int i = 0; i < 3; ++i) {
        const int top = 9840 + i * 420;
        auto *name = makeLabel(this, QStringLiteral("Label1_%1").arg(2 * i), QLatin1String(names[i]), 9, true);
        place(name, 360, top, 900, 360);
        auto *colon = makeLabel(this, QStringLiteral("Label1_%1").arg(2 * i + 1), QStringLiteral(":"), 9, true);
        place(colon, 1260, top, 150, 360);
        auto *value = makeLabel(this, QStringLiteral("Label2_%1").arg(i), QLatin1String(values[i]), 9);
        place(value, 1440, top, 1500, 360);
    }

    // CU port indicators: "CU #n", ":", state.
    for (int n = 1; n <= 8; ++n) {
        // Two rows of four. Ports 1 to 4 sit at left 4200, 6960, 9720 and 12480 on top 9960; ports
        // 5 to 8 repeat those columns on top 10560.
        const int left = 4200 + ((n - 1) % 4) * 2760;
        const int top = 9960 + ((n - 1) / 4) * 600;
        // The arrays hold nine entries and index 0 stays unused, so each index equals its CU
        // number 1 to 8.
        m_cul1[n] = makeLabel(this, QStringLiteral("cul1_%1").arg(n), QStringLiteral("CU #%1").arg(n), 9, true);
        place(m_cul1[n], left, top, 900, 360);
        m_cudp[n] = makeLabel(this, QStringLiteral("cudp_%1").arg(n), QStringLiteral(":"), 9, true);
        place(m_cudp[n], left + 900, top, 150, 360);
        m_cust[n] = makeLabel(this, QStringLiteral("cust_%1").arg(n), QStringLiteral("N/A"), 9);
        place(m_cust[n], left + 1080, top, 1620, 360);
    }

    // Try-it mode and mapped COM numbers: make plain that no real CU counts.
    m_simulated = makeLabel(this, QStringLiteral("simulatedcu"), QStringLiteral("SIMULATED CU"), 9, true);
    place(m_simulated, 4200, 11160, 2700, 360);
    QPalette simPal = m_simulated->palette();
    simPal.setColor(QPalette::WindowText, palette::yellow);
    m_simulated->setPalette(simPal);
    m_simulated->hide();
    // The "no CU" label shares the simulated label's place and yellow palette. Its text is filled
    // in from language text 103 only when needed.
    m_noCu = makeLabel(this, QStringLiteral("nocu"), QString(), 9, true);
    place(m_noCu, 4200, 11160, 2700, 360);
    m_noCu->setPalette(simPal);
    m_noCu->hide();

    // The club link while it is on: up or not, events waiting.
    m_club = makeLabel(this, QStringLiteral("clublink"), QString(), 9, true);
    place(m_club, 7200, 11160, 4800, 360);
    m_club->hide();

    connect(m_logo, &Picture::entered, m_about, &QWidget::show);
    connect(m_logo, &Picture::left, m_about, &QWidget::hide);
    connect(m_banner, &Picture::clicked, this, &StatusLine::bannerClicked);

    Timer2.setInterval(60000);
    connect(&Timer2, &QTimer::timeout, this, [] { formatdate(); });
    Timer3.setInterval(60000);
    connect(&Timer3, &QTimer::timeout, this, &StatusLine::nextbanner);
    // The port search writes its findings into the shared holder; the
    // indicators follow it.
    m_indicatorRefresh.setInterval(250);
    connect(&m_indicatorRefresh, &QTimer::timeout, this, &StatusLine::refreshCuIndicators);

    // The sink holds a guarded pointer, so a call after this screen is gone does nothing. The
    // destructor also removes the sink.
    QPointer<StatusLine> self(this);
    setDateSink([self](const ClockTexts &t) {
        if (!self)
            return;
        self->m_clock->setText(t.clock);
        self->m_date->setText(t.date);
        // The language screen runs formatdate when a language is picked.
        self->refreshLanguageFlag();
    });
}

StatusLine::~StatusLine()
{
    // The sink is cleared only while this is still the registered status line. A newer status line
    // keeps the sink it installed.
    if (g_statusLine == this)
        setDateSink(nullptr);
}

void StatusLine::fillCaptions()
{
    // The clock and date are filled at once, rather than on the first 60-second tick.
    formatdate();
    refreshLanguageFlag();
    refreshCuIndicators();
    m_about->hide();
    Timer2.start();
    m_indicatorRefresh.start();
}

void StatusLine::afterFadeIn()
{
    runStartupChain();
}

void StatusLine::runStartupChain()
{
    QPointer<StatusLine> self(this);
    // The settings are read again here, so changes to online.ini take effect at this start-up.
    online().reloadSettings();
    // One budget for the whole online part; the time the user spends on the
    // update screen (and its own download) is not taken from it.
    Downloader &downloader = online().downloader();
    // Example: with the default 10000 ms, if the update check uses 3000 ms, the banner download
    // gets the remaining 7000 ms. If the check overruns, qMax clamps the rest to 0. Between the
    // two steps the deadline is Forever, so the update screen's own download is never cut short.
    const QDeadlineTimer budget(online().startupBudgetMs);
    downloader.setDeadline(budget);
    online().checkupdate();
    const qint64 left = qMax<qint64>(0, budget.remainingTime());
    downloader.setDeadline(QDeadlineTimer(QDeadlineTimer::Forever));
    // A non-empty caption means the check found an update. The modal update screen then runs
    // before the banner is loaded.
    if (!tempform().tempupdate.caption.isEmpty())
        screens().showModal(QStringLiteral("updateform"));
    // The update screen can end the program or outlive this screen, so the chain stops at this
    // point in either case.
    if (!self || programEnding())
        return;
    downloader.setDeadline(QDeadlineTimer(left));
    online().loadbanner();
    downloader.setDeadline(QDeadlineTimer(QDeadlineTimer::Forever));
    showbanner();
    // The CU search screen comes next if it is registered; otherwise the main menu opens.
    if (screens().isRegistered(QStringLiteral("suchecu")))
        screens().showModal(QStringLiteral("suchecu"));
    else
        screens().show(QStringLiteral("menue"));
}

void StatusLine::showbanner()
{
    const BannerHolder &holder = configform().werbebanner;
    // The banner is cleared first, so a failed load never leaves the previous picture or its link
    // showing.
    m_banner->clearPicture();
    if (!holder.picture.isEmpty())
        m_banner->load(holder.picture);
    m_banner->tag = holder.tag;
    // The local rotation starts only when no downloaded picture loaded. nextbanner shows the first
    // local banner at once, and Timer3 changes it every 60 s after that.
    if (!m_banner->hasPicture()) {
        tempform().templist = localBannerFiles(OnlineService::bannerFolder());
        if (!tempform().templist.isEmpty()) {
            Timer3.start();
            nextbanner();
        }
    }
    m_banner->move((width() - m_banner->width()) / 2, m_banner->y());
}

void StatusLine::nextbanner()
{
    const QStringList &files = tempform().templist;
    if (files.isEmpty())
        return;
    const QDir folder(OnlineService::bannerFolder());
    // The random start is followed by a walk that wraps around, so each file is tried at most
    // once. Example: with 3 files and a start of 2, the order tried is 2, 0, 1.
    const int first = pickIndex(files.size(), online().random01());
    // A file that is no picture is passed over for the next one.
    for (int k = 0; k < files.size(); ++k) {
        const QString file = files.at((first + k) % files.size());
        if (!m_banner->load(folder.filePath(file)))
            continue;
        // A banner without a link file has no link (not the previous one's).
        const TextReadResult link = readTextLines(folder.filePath(linkFileName(file)), 1);
        m_banner->tag = link.ok ? link.lines.value(0) : QString();
        return;
    }
    // When no file loads, the banner is left empty with no link, and bannerClicked then ignores
    // clicks.
    m_banner->clearPicture();
    m_banner->tag.clear();
}

void StatusLine::bannerClicked()
{
    if (!m_banner->hasPicture())
        return; // an empty banner area is no banner
    // The main menu closes before the browser screen opens, and the link is handed on only after
    // that.
    if (Screen *menu = screens().find(QStringLiteral("menue")))
        menu->closeScreen();
    screens().show(QStringLiteral("browserform"));
    openBannerLink(m_banner->tag);
}

void StatusLine::stopClock()
{
    Timer2.stop();
}

void StatusLine::startClock()
{
    formatdate();
    Timer2.start();
}

void StatusLine::refreshCuIndicators()
{
    const auto &cuSlots = configform().cuslots;
    for (int n = 1; n <= 8; ++n) {
        const CuSlot &s = cuSlots.at(n);
        const QString text = s.cust.caption.isEmpty() ? QStringLiteral("N/A") : s.cust.caption;
        // Indicators are refreshed every 250 ms, so text is set only when it changes, to avoid
        // needless repaints.
        if (m_cust[n]->text() != text)
            m_cust[n]->setText(text);
        m_cul1[n]->setVisible(s.cul1Visible);
        m_cust[n]->setVisible(s.custVisible);
        m_cudp[n]->setVisible(s.cudpVisible);
    }
    m_simulated->setVisible(anyComSimulated());
    // A search ran (the first slot's mark) and found nothing: say so.
    bool found = false;
    for (int n = 1; n <= 8; ++n)
        found = found || cuSlots.at(n).custVisible;
    // A non-empty tag on the first slot's name marks that a search has run. The "no CU" label
    // shows only while that mark is set and no slot's state is visible, and it hides as soon as
    // one is.
    const bool none = !cuSlots.at(1).cul1.tag.isEmpty() && !found;
    if (none && m_noCu->text() != langtext(103))
        m_noCu->setText(langtext(103));
    m_noCu->setVisible(none);
    refreshClubIndicator();
}

void StatusLine::refreshClubIndicator()
{
    // Without a status hook, a default-constructed status is used.
    const ClubNetworkStatus s = clubNetworkHooks().status ? clubNetworkHooks().status() : ClubNetworkStatus();
    m_club->setVisible(s.on);
    if (!s.on)
        return;
    // While the link is up the text is white, otherwise yellow. The colour is updated only
    // together with a change of text.
    const QString text = s.up ? langtext(421, QStringLiteral("CLUB: CONNECTED \u00B7 %1 WAITING")).arg(s.waiting)
                              : langtext(422, QStringLiteral("CLUB: NOT CONNECTED \u00B7 %1 WAITING")).arg(s.waiting);
    if (m_club->text() != text) {
        m_club->setText(text);
        QPalette pal = m_club->palette();
        pal.setColor(QPalette::WindowText, s.up ? QColor(Qt::white) : palette::yellow);
        m_club->setPalette(pal);
    }
}

void StatusLine::refreshLanguageFlag()
{
    const QString path = languageFlagPath(configform().setupdata.intValue(setting::Language));
    // A flag is loaded only when the language's path changed or the last load left no picture. A
    // failed load clears the flag, so an old one never stays.
    if (m_flag->path() != path || !m_flag->hasPicture())
        if (!m_flag->load(path))
            m_flag->clearPicture();
}

StatusLine *statusLine()
{
    return g_statusLine.data();
}

void stopStatusClock()
{
    if (StatusLine *s = statusLine())
        s->stopClock();
}

void startStatusClock()
{
    if (StatusLine *s = statusLine())
        s->startClock();
}

QString languageFlagPath(int language)
{
    // Language 2 and any value other than 1 or 3 use this default English flag.
    const char *file = "united_kingdom.png";
    if (language == 1)
        file = "germany.png";
    else if (language == 3)
        file = "spain.png";
    return dataPath(QStringLiteral("_FLAGGEN/") + QLatin1String(file));
}
}
