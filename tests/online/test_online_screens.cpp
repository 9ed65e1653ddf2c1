/*
 * Tests the update form, the status line's start-up chain, the advert banners and the status
 * line's clock, date, flag and port indicators, all against a local HTTP server fixture. Each test
 * gets a fresh temporary data folder, a manual clock and a 1024 x 768 host widget from init(). The
 * online hooks are replaced so that opening a URL, ending the program and starting a program are
 * recorded instead of done. Stub screens stand in for the menu, browser and search screens and
 * record the order they are shown in `shown`. A test registers its screens, optionally writes
 * online settings with configure(), and then shows a screen; cleanup() tears the screens down
 * before the host goes.
 */
#include "online/onlinehooks.h"
#include "online/onlineservice.h"
#include "online/onlinesettings.h"
#include "online/statusline.h"
#include "online/updateform.h"
#include "onlinefixture.h"
#include "shell/controls.h"
#include "shell/datafolder.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screenmanager.h"
#include "testsupport.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QtTest>

using namespace zvt;

namespace {
// Server-side folder prefix under which the tests place the update program, its signature and the
// version files.
const QString kDownloads = QStringLiteral("ringlauf/downloads/");

// Stands in for a screen of another folder; records that it was shown and
// runs a step after its fade-in.
class StubScreen : public Screen {
public:
    // The label gives the stub one placed control; `tick` may be empty, and afterFadeIn checks for
    // that.
    StubScreen(const QString &name, QWidget *host, QStringList *shown, std::function<void(StubScreen *)> tick)
        : Screen(name, host), m_shown(shown), m_tick(std::move(tick))
    {
        place(new HoverLabel(this), 0, 0, 150, 150);
    }
protected:
    // Appending the name here is how the tests see which screens came up and in what order, e.g.
    // {"suchecu", "menue"} for the full chain.
    void fillCaptions() override { m_shown->append(name()); }
    // The search stub's tick calls leaveTo("menue"), so the start-up chain moves on past it as the
    // real screen would.
    void afterFadeIn() override
    {
        if (m_tick)
            m_tick(this);
    }
private:
    QStringList *m_shown;
    std::function<void(StubScreen *)> m_tick;
};

// Always writes JPEG data, whatever the file's extension, so "d.png" below holds a JPEG. On a
// failed save, QVERIFY only returns from this helper; the calling test goes on but is already
// marked failed.
void makePicture(const QString &path, QColor c)
{
    QImage img(45, 8, QImage::Format_RGB32);
    img.fill(c);
    QVERIFY(img.save(path, "JPG"));
}
}

class TestOnlineScreens : public QObject {
    Q_OBJECT
    zvttest::HttpServer server;
    // Owned here and deleted in cleanup() after the screen manager is reset.
    QWidget *host = nullptr;
    std::unique_ptr<zvttest::TempAppData> app;
    std::unique_ptr<zvttest::ScopedManualClock> clock;
    // Names appended by StubScreen::fillCaptions, in show order; cleared by init().
    QStringList shown;
    // URLs handed to the openUrl hook; nothing is really opened.
    QList<QUrl> opened;
    // Number of calls to the endProgram hook.
    int ended = 0;

    // The status line and update form are real; the other screens are stubs. With `withSearch`
    // false, "suchecu" is not registered, and the chain goes straight to "menue".
    void registerScreens(bool withSearch)
    {
        ScreenManager &sm = screens();
        sm.registerScreen("statuszeile", [](QWidget *h) { return new StatusLine(h); });
        sm.registerScreen("updateform", [](QWidget *h) { return new UpdateForm(h); });
        sm.registerScreen("menue", [this](QWidget *h) { return new StubScreen("menue", h, &shown, nullptr); });
        sm.registerScreen("browserform",
                          [this](QWidget *h) { return new StubScreen("browserform", h, &shown, nullptr); });
        if (withSearch)
            sm.registerScreen("suchecu", [this](QWidget *h) {
                return new StubScreen("suchecu", h, &shown, [](StubScreen *s) { s->leaveTo("menue"); });
            });
    }
    // Writes the settings file and then reloads, so the service uses the new base address and key;
    // it must run before a screen that goes online is shown.
    void configure(const QString &base, const QString &key = QString())
    {
        QVERIFY(saveOnlineSettings(onlineSettingsPath(), base, "nord", key));
        online().reloadSettings();
    }
    // Base address on the local host at the port zvttest::refusedPort gives, used as a server that
    // refuses connections.
    QString refusedBase() const { return QStringLiteral("http://127.0.0.1:%1").arg(zvttest::refusedPort()); }
    // The form takes its result from tempform().tempupdate.caption, a tab-separated pair; in these
    // tests a leading '1' means the running version is no longer supported. Returns null if the
    // shown screen is not an UpdateForm.
    UpdateForm *openUpdateForm(const QString &result)
    {
        tempform().tempupdate.caption = result;
        auto *f = qobject_cast<UpdateForm *>(screens().show("updateform"));
        return f;
    }
    // Runs the status line's start-up chain up to the main menu.
    StatusLine *startStatusLine()
    {
        auto *s = qobject_cast<StatusLine *>(screens().show("statuszeile"));
        // QTRY_VERIFY returns from the enclosing function on failure, which a function returning a
        // pointer cannot do; the lambda gives it a void scope. On failure the status line is still
        // returned, but the test is already marked failed.
        [&] { QTRY_VERIFY(shown.contains("menue")); }();
        return s;
    }

private slots:
    // The server is started once for all tests; its error text is shown if it fails.
    void initTestCase() { QVERIFY2(server.start(), qPrintable(server.error)); }
    void init()
    {
        // Drops the files and the request log left by the previous test, so request counts start
        // at zero.
        server.clear();
        // The temporary app data comes first, so createDataFolders makes its folders inside it.
        app = std::make_unique<zvttest::TempAppData>();
        createDataFolders();
        clock = std::make_unique<zvttest::ScopedManualClock>();
        host = new QWidget;
        host->resize(1024, 768);
        host->show();
        screens().setHost(host);
        screens().setScreenSize(1024, 768);
        shown.clear();
        opened.clear();
        ended = 0;
        clearProgramEnding();
        // Hooks are reset before the test's own handlers are set, so a startProgram replaced by an
        // earlier test does not carry over.
        resetOnlineHooks();
        onlineHooks().openUrl = [this](const QUrl &u) { opened.append(u); return true; };
        onlineHooks().endProgram = [this] {
            ++ended;
            // The program would end here; the screen goes so a modal caller returns.
            if (Screen *u = screens().find("updateform"))
                u->closeScreen();
        };
        // Tests change the time-out and the start-up budget, so both are set back to their
        // defaults here.
        online().downloader().setTimeoutMs(3000);
        online().startupBudgetMs = OnlineService::defaultStartupBudgetMs;
        online().downloader().clearRequested();
        // With 0.0, the first banner in the list is picked unless a test changes it.
        online().random01 = [] { return 0.0; };
        // Clears any downloaded banner, so a test sees one only if it sets it.
        configform().werbebanner = {};
        online().reloadSettings();
    }
    // The screens are reset while the host still exists; the clock and app data are then dropped
    // in reverse order of creation.
    void cleanup()
    {
        screens().reset();
        delete host;
        clock.reset();
        app.reset();
    }

    // A newer version shows white text and can be put off; an unsupported one shows red text, and
    // its second button ends the program.
    void updateForm_offeredStates_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("button1");
        QTest::newRow("newer version") << "0\t1" << QColor(Qt::white) << "UPDATE SPÄTER STARTEN";
        QTest::newRow("no longer supported") << "1\t0" << QColor(255, 0, 0) << "PROGRAMM BEENDEN";
    }
    // Only buttons 0 and 1 are offered in this state; 2 and 3 appear only after a download
    // attempt.
    void updateForm_offeredStates()
    {
        QFETCH(QString, result);
        QFETCH(QColor, colour);
        QFETCH(QString, button1);
        registerScreens(true);
        UpdateForm *f = openUpdateForm(result);
        QVERIFY(f);
        QCOMPARE(f->message()->palette().color(QPalette::WindowText), colour);
        if (result.startsWith('1')) {
            QCOMPARE(f->message()->text(), QString("DIESE VERSION WIRD NICHT MEHR UNTERSTÜTZT.\n"
                                                   "EIN UPDATE IST ERFORDERLICH UM DAS PROGRAMM WEITER NUTZEN ZU KÖNNEN."));
            QVERIFY(f->message()->alignment() & Qt::AlignHCenter);
        } else {
            QCOMPARE(f->message()->text(), QString("ES WURDE EIN AKTUELLES UPDATE GEFUNDEN\n"));
            QVERIFY(f->message()->alignment() & Qt::AlignLeft);
        }
        QCOMPARE(f->button(0)->caption(), QString("UPDATE STARTEN"));
        QCOMPARE(f->button(1)->caption(), button1);
        QVERIFY(f->button(0)->isVisible() && f->button(1)->isVisible());
        QVERIFY(!f->button(2)->isVisible() && !f->button(3)->isVisible());

        QPointer<UpdateForm> guard(f);
        QTest::mouseClick(f->button(1), Qt::LeftButton);
        // Lets any deferred close or deletion of the form run before the checks.
        QCoreApplication::processEvents();
        // Later: a supported version goes on, an unsupported one ends the program.
        QCOMPARE(ended, result.startsWith('1') ? 1 : 0);
        QVERIFY(!screens().find("updateform"));
    }

    // Every row makes the download fail: no file on the server, a signature over other bytes
    // ("tampered") or no .sig file ("unsigned"). Only the supported flag decides whether WEITER
    // ends the program.
    void updateForm_failedDownload_weiter_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("serverHas");
        QTest::addColumn<int>("endings");
        QTest::newRow("supported, nothing on server") << "0\t1" << "" << 0;
        QTest::newRow("unsupported, nothing on server") << "1\t0" << "" << 1;
        QTest::newRow("unsupported, tampered") << "1\t1" << "tampered" << 1;
        QTest::newRow("supported, unsigned") << "0\t1" << "unsigned" << 0;
    }
    void updateForm_failedDownload_weiter()
    {
        QFETCH(QString, result);
        QFETCH(QString, serverHas);
        QFETCH(int, endings);
        // The public half of this key goes into the settings, so the service checks update.dat.sig
        // against it.
        zvttest::SigningKey key;
        const QByteArray program = "#!/bin/sh\nexit 0\n";
        if (serverHas == "tampered") {
            server.put(kDownloads + "update.dat", program + "echo more\n");
            server.put(kDownloads + "update.dat.sig", key.sign(program));
        } else if (serverHas == "unsigned") {
            server.put(kDownloads + "update.dat", program);
        }
        configure(server.base(), key.publicHex());
        int starts = 0;
        // Counts start attempts instead of running anything; it must stay at 0 after a failed
        // download.
        onlineHooks().startProgram = [&](const QString &) { ++starts; return true; };
        registerScreens(true);
        UpdateForm *f = openUpdateForm(result);

        QTest::mouseClick(f->button(0), Qt::LeftButton);

        QCOMPARE(tempform().temp2.caption, QString("FEHLER"));
        QCOMPARE(f->message()->text(), QString("ES GAB EIN PROBLEM BEIM LADEN DES UPDATES.\n"
                                               "PROBIEREN SIE ES BITTE SPÄTER NOCH EINMAL."));
        QVERIFY(!f->button(0)->isVisible() && !f->button(1)->isVisible() && !f->button(3)->isVisible());
        QVERIFY(f->button(2)->isVisible());
        QCOMPARE(f->button(2)->caption(), QString("WEITER"));
        // A failed check must leave no update program on disk to be started.
        QVERIFY(!QFile::exists(OnlineService::updateProgramPath()));

        QTest::mouseClick(f->button(2), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(ended, endings);
        QCOMPARE(starts, 0);
        QVERIFY(!screens().find("updateform"));
    }

    // startProgram is not replaced here, so the downloaded script really runs and creates the
    // marker file. The program ends at once; the marker may appear later because the script runs
    // in its own process, hence the 10 s wait.
    void updateForm_signedUpdate_isStartedThenProgramEnds()
    {
        QTemporaryDir out;
        const QString marker = out.filePath("update-ran");
        const QByteArray program = "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n";
        zvttest::SigningKey key;
        server.put(kDownloads + "update.dat", program);
        server.put(kDownloads + "update.dat.sig", key.sign(program));
        configure(server.base(), key.publicHex());
        registerScreens(true);
        UpdateForm *f = openUpdateForm("1\t1");

        QTest::mouseClick(f->button(0), Qt::LeftButton);
        QCOMPARE(tempform().temp2.caption, QString("OK"));
        QCOMPARE(f->message()->text(), QString("DAS UPDATE WURDE ERFOLGREICH GELADEN.\n"
                                               "KLICKEN SIE AUF WEITER UM DAS UPDATE ZU STARTEN."));
        QVERIFY(!f->button(2)->isVisible());
        QVERIFY(f->button(3)->isVisible());
        QCOMPARE(f->button(3)->caption(), QString("UPDATE STARTEN"));

        QTest::mouseClick(f->button(3), Qt::LeftButton); // the real start, without a shell
        QCOMPARE(ended, 1);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    }

    // Rewrites the downloaded program between the download and the start; pressing start must then
    // start nothing, end nothing and fall back to the failed state.
    void updateForm_programChangedAfterDownload_isNotStarted()
    {
        const QByteArray program = "#!/bin/sh\nexit 0\n";
        zvttest::SigningKey key;
        server.put(kDownloads + "update.dat", program);
        server.put(kDownloads + "update.dat.sig", key.sign(program));
        configure(server.base(), key.publicHex());
        int starts = 0;
        onlineHooks().startProgram = [&](const QString &) { ++starts; return true; };
        registerScreens(true);
        UpdateForm *f = openUpdateForm("0\t1");
        QTest::mouseClick(f->button(0), Qt::LeftButton);
        QVERIFY(f->button(3)->isVisible());
        zvttest::writeAll(OnlineService::updateProgramPath(), "#!/bin/sh\necho replaced\n");
        QTest::mouseClick(f->button(3), Qt::LeftButton);
        QCOMPARE(starts, 0);
        QCOMPARE(ended, 0);
        QVERIFY(f->button(2)->isVisible()); // back to the failed state: WEITER goes on
    }

    // limitMs is the time allowed for the whole chain. For a silent server with a 600 ms time-out,
    // that is 4 * 600 + 8000 = 10400 ms for 4 requests. With a 10 s time-out but a 1500 ms budget,
    // only 1 request is made, within 1500 + 8000 ms.
    void startupChain_reachesSearchScreen_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("budgetMs");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<int>("requests");
        // Upper bounds with room for slow (sanitized) builds: the refusing
        // server may cost at most 5 s more than no server at all.
        QTest::newRow("no base address") << "none" << 3000 << 10000 << 8000 << 0;
        QTest::newRow("refusing server") << "refused" << 3000 << 10000 << 8000 + 5000 << 4;
        QTest::newRow("silent server") << "silent" << 600 << 10000 << 4 * 600 + 8000 << 4;
        // Each request would wait its full time-out: the budget ends them all.
        QTest::newRow("silent server, budget spent") << "silent" << 10000 << 1500 << 1500 + 8000 << 1;
    }
    void startupChain_reachesSearchScreen()
    {
        QFETCH(QString, server);
        QFETCH(int, timeoutMs);
        QFETCH(int, budgetMs);
        QFETCH(int, limitMs);
        QFETCH(int, requests);
        // Listens but never answers, so each request ends only by its time-out or by the start-up
        // budget; port 0 lets the system choose a free port.
        QTcpServer silent;
        if (server == "refused")
            configure(refusedBase());
        if (server == "silent") {
            QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
            configure(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
        }
        online().downloader().setTimeoutMs(timeoutMs);
        online().startupBudgetMs = budgetMs;
        registerScreens(true);
        QElapsedTimer t;
        t.start();
        StatusLine *s = startStatusLine();
        // The message shows the measured time when the limit is passed.
        QVERIFY2(t.elapsed() < limitMs, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(shown, QStringList({"suchecu", "menue"}));
        QCOMPARE(s->opacity(), 225);
        QCOMPARE(online().downloader().requested().size(), requests);
        // After the chain, no start-up deadline is left on the downloader.
        QVERIFY(online().downloader().deadline().isForever());
        // Nothing came, and the banner folder is empty: no banner, no rotation.
        QVERIFY(!s->banner()->hasPicture());
        QVERIFY(!s->Timer3.isActive());
    }

    void startupChain_withoutSearchScreen_showsMainMenu()
    {
        registerScreens(false);
        startStatusLine();
        QCOMPARE(shown, QStringList({"menue"}));
    }

    // The program's own version is 1.3.0. In these rows, an equal "ver" offers nothing, a higher
    // one offers an update, and an "out" of 1.3.0 (the program's own version) makes it
    // unsupported, while 1.2.9 does not.
    void startupChain_updateScreen_data()
    {
        QTest::addColumn<QByteArray>("ver");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("up to date") << QByteArray("1.3.0") << QByteArray("1.2.9") << false << true;
        QTest::newRow("newer, later") << QByteArray("1.3.1") << QByteArray("1.2.9") << true << true;
        QTest::newRow("unsupported, end") << QByteArray("1.4.0") << QByteArray("1.3.0") << true << false;
    }
    void startupChain_updateScreen()
    {
        QFETCH(QByteArray, ver);
        QFETCH(QByteArray, out);
        QFETCH(bool, offered);
        QFETCH(bool, goesOn);
        server.put(kDownloads + "zvt.ver", ver);
        server.put(kDownloads + "zvt.out", out);
        configure(server.base());
        registerScreens(true);
        bool sawUpdate = false;
        // Plays the user: presses button 1 once the update screen is up.
        QTimer user;
        // Polls every 20 ms in place of a user and presses button 1 once the update form is up.
        // For an unsupported version that button ends the program, which the endProgram hook
        // counts.
        connect(&user, &QTimer::timeout, this, [&] {
            if (auto *f = qobject_cast<UpdateForm *>(screens().find("updateform"))) {
                sawUpdate = true;
                QTest::mouseClick(f->button(1), Qt::LeftButton);
            }
        });
        user.start(20);
        screens().show("statuszeile");
        if (goesOn)
            QTRY_VERIFY(shown.contains("menue"));
        else
            QTRY_COMPARE(ended, 1);
        // Gives the polling timer time for another round, so a late update form would still be
        // seen.
        QTest::qWait(50);
        QCOMPARE(sawUpdate, offered);
        QCOMPARE(shown.contains("suchecu"), goesOn);
        // The banner list is fetched only when the chain goes on past the update check.
        QCOMPARE(server.requests().contains("/ringlauf/werbung/alle/liste.inf"), goesOn);
    }

    // Only http and https links reach openUrl; files, shares, scripts, program paths and an empty
    // link do not.
    void bannerClick_opensOnlyWebLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://shop.example/offer" << true;
        QTest::newRow("http") << "http://shop.example/" << true;
        QTest::newRow("file") << "file:///C:/secret.txt" << false;
        QTest::newRow("smb") << "smb://host/share" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("program") << "C:\\Windows\\notepad.exe" << false;
        QTest::newRow("empty") << "" << false;
    }
    void bannerClick_opensOnlyWebLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        const QString picture = dataPath("WERBUNG/shop.JPG");
        makePicture(picture, Qt::yellow);
        configform().werbebanner = {picture, link};
        registerScreens(false);
        StatusLine *s = startStatusLine();
        QVERIFY(s->banner()->hasPicture());
        QVERIFY(!s->Timer3.isActive()); // a downloaded banner stays for the run
        // The banner is centred across the 1024-pixel-wide screen.
        QCOMPARE(s->banner()->x(), (1024 - s->banner()->width()) / 2);
        QVERIFY(screens().find("menue"));

        QTest::mouseClick(s->banner(), Qt::LeftButton);

        // A banner click always leaves the menu for the browser stub, whether or not the link is
        // opened.
        QVERIFY(!screens().find("menue"));
        QVERIFY(screens().find("browserform"));
        QCOMPARE(opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(opened.first(), QUrl(link));
    }

    // The server refuses connections, so the banners come from the local WERBUNG folder. The list
    // holds a, b and c but not d.png, and the extension check ignores case.
    void unreachableServer_rotatesLocalBanners()
    {
        makePicture(dataPath("WERBUNG/a.JPG"), Qt::red);
        makePicture(dataPath("WERBUNG/b.jpg"), Qt::green);
        zvttest::writeAll(dataPath("WERBUNG/c.GIF"), "not a picture");
        makePicture(dataPath("WERBUNG/d.png"), Qt::blue);
        // The link file that goes with a.JPG; b.jpg has none, so its tag stays empty.
        QVERIFY(writeAllLines(dataPath("WERBUNG/a.web"), "https://a.example/"));
        configure(refusedBase());
        double r = 0.0;
        // Picks follow r over the three names: 0.0 gives a.JPG, 0.5 gives b.jpg, and 0.9 gives
        // c.GIF, which cannot be loaded, so a.JPG is shown instead.
        online().random01 = [&] { return r; };
        registerScreens(false);
        StatusLine *s = startStatusLine();

        QCOMPARE(tempform().templist, QStringList({"a.JPG", "b.jpg", "c.GIF"}));
        QVERIFY(s->Timer3.isActive());
        QCOMPARE(s->Timer3.interval(), 60000);
        QVERIFY(s->banner()->path().endsWith("a.JPG"));
        QCOMPARE(s->banner()->tag, QString("https://a.example/"));

        r = 0.5;
        s->nextbanner();
        QVERIFY(s->banner()->path().endsWith("b.jpg")); // lower case taken
        QVERIFY(s->banner()->tag.isEmpty());            // no link file: no link
        r = 0.9;
        s->nextbanner();
        QVERIFY(s->banner()->path().endsWith("a.JPG")); // the broken one is passed over
        QCOMPARE(s->banner()->tag, QString("https://a.example/"));
    }

    void clockDateFlagAndPortIndicators()
    {
        // Copies the two flag pictures from the source tree, so the language flag has files to
        // point at.
        QDir().mkpath(dataPath("_FLAGGEN"));
        for (const char *f : {"germany.png", "united_kingdom.png"})
            QFile::copy(qEnvironmentVariable("ZVT_SOURCE_DIR") + "/data/_FLAGGEN/" + f,
                        dataPath(QStringLiteral("_FLAGGEN/") + f));
        registerScreens(false);
        StatusLine *s = startStatusLine();
        QCOMPARE(s->versionLabel()->text(), QString("1.3.0"));
        QVERIFY(QRegularExpression("^\\d\\d\\.\\d\\d$").match(s->clockLabel()->text()).hasMatch());
        QVERIFY(QRegularExpression("^\\d\\d/\\d\\d/\\d{4}$").match(s->dateLabel()->text()).hasMatch());
        QVERIFY(s->languageFlag()->path().endsWith("united_kingdom.png"));
        // Setting 11 = "1" switches to German, which changes the date from dd/mm/yyyy to
        // dd.mm.yyyy and the flag to germany.png once formatdate() runs.
        configform().setupdata[11] = "1";
        formatdate(); // what the language screen runs after a pick
        QVERIFY(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4}$").match(s->dateLabel()->text()).hasMatch());
        QVERIFY(s->languageFlag()->path().endsWith("germany.png"));

        QVERIFY(s->Timer2.isActive());
        QCOMPARE(s->Timer2.interval(), 60000);
        stopStatusClock();
        QVERIFY(!s->Timer2.isActive());
        startStatusClock();
        QVERIFY(s->Timer2.isActive());
        // stopClock is invoked by name through the meta-object system, so it has to be a slot or
        // an invokable method.
        QVERIFY(QMetaObject::invokeMethod(s, "stopClock")); // reachable by name as well
        QVERIFY(!s->Timer2.isActive());

        QVERIFY(!s->aboutText()->isVisible());
        // A synthetic enter event on the logo shows the about text, and a leave event hides it
        // again.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(s->logo(), &enter);
        QVERIFY(s->aboutText()->isVisible());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(s->logo(), &leave);
        QVERIFY(!s->aboutText()->isVisible());

        CuSlot &slot = configform().cuslots[1];
        // A search that found nothing: NO CU until one is found.
        QVERIFY(!s->noCuLabel()->isVisible()); // no search yet
        // A tag on slot 1 with nothing found shows the NO CU label. QTRY is used because the label
        // updates on its own schedule, not at once.
        slot.cul1.tag = "X";
        QTRY_VERIFY(s->noCuLabel()->isVisible());
        QCOMPARE(s->noCuLabel()->text(), langtext(103));
        slot.cust.caption = "PORT 03  CU";
        // Once slot 1 has a found CU with all its parts visible, its labels show and NO CU hides;
        // slot 2 keeps "N/A" and stays hidden.
        slot.cul1Visible = slot.custVisible = slot.cudpVisible = true;
        QTRY_COMPARE(s->slotState(1)->text(), QString("PORT 03  CU")); // follows the holder by itself
        QVERIFY(s->slotState(1)->isVisible() && s->slotName(1)->isVisible() && s->slotSeparator(1)->isVisible());
        QCOMPARE(s->slotName(1)->text(), QString("CU #1"));
        QCOMPARE(s->slotState(2)->text(), QString("N/A"));
        QVERIFY(!s->slotState(2)->isVisible());
        QVERIFY(!s->noCuLabel()->isVisible());
    }

private:
    // Writes one line ending in CR LF; true only if the file opened and some bytes were written.
    static bool writeAllLines(const QString &path, const QString &line)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(line.toUtf8() + "\r\n") > 0;
    }
};

// A full QApplication is needed because the tests create and show widgets.
QTEST_MAIN(TestOnlineScreens)
#include "test_online_screens.moc"
