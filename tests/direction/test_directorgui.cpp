// A penalty given on the race director screen, as a person gives it during
// a race: it shows on the board, on the live page in a real browser
// (chromium, headless), in the race archive and in the CSV export; UNDO
// takes it off everywhere, and both steps stay in the archive.
#include "app.h"
#include "archive/archiveconnection.h"
#include "direction/racedirectorscreen.h"
#include "livewiring.h"
#include "programsession.h"
#include "race/racecontrol.h"
#include "racescreens/boardrowview.h"
#include "racescreens/raceboard.h"
#include "racescreens/racecontrolscreen.h"
#include "racescreens/racesetuppanel.h"
#include "results/raceresults.h"
#include "results/resultexport.h"
#include "session/racesession.h"
#include "shell/controls.h"
#include "shell/datafolder.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/keyboard.h"
#include "shell/language.h"
#include "shell/screenmanager.h"
#include "shell/settings.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTcpServer>
#include <QtTest>

using namespace zvt;

namespace {
Screen *live(const QString &name)
{
    Screen *s = screens().find(name);
    return (s && !s->isClosing() && s->isVisible()) ? s : nullptr;
}

void click(QWidget *w)
{
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton);
}

quint16 freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// The live page in a real browser once it shows (or no longer shows) a
// text; its HTML, empty when it never came to.
QString pageInBrowser(quint16 port, const QStringList &shows, const QStringList &lacks = {}, const QString &shot = {})
{
    QStringList args{qEnvironmentVariable("ZVT_SOURCE_DIR") + QStringLiteral("/tests/direction/livepage.py"),
                     QStringLiteral("http://127.0.0.1:%1/?view=phone").arg(port)};
    for (const QString &t : shows)
        args << QStringLiteral("--shows") << t;
    for (const QString &t : lacks)
        args << QStringLiteral("--lacks") << t;
    if (!shot.isEmpty())
        args << QStringLiteral("--shot") << shot;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    // The program's event loop goes on meanwhile (the page's server has a
    // thread of its own; the race and its screens have this one).
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 90000)
        QTest::qWait(50);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitCode() != 0)
        qWarning("the page did not come to it (exit %d): %s\n%s", p.exitCode(),
                 p.readAllStandardError().right(2000).constData(), qPrintable(html.right(3000)));
    return p.exitCode() == 0 ? html : QString();
}

// The decisions kept in the archive: "kind ms reason", in the order made.
QStringList keptDecisions()
{
    ArchiveConnection db(dataPath(QStringLiteral("races.db")));
    QStringList out;
    QSqlQuery q(db.db());
    q.exec(QStringLiteral("SELECT kind, ms, reason, undoes FROM decisions ORDER BY race_id, id"));
    while (q.next())
        out << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString()).arg(q.value(1).toLongLong())
                   .arg(q.value(2).toString()).arg(q.value(3).toInt());
    return out;
}

// The race's files as the results export them.
QString exported(const QString &which)
{
    ArchiveConnection db(dataPath(QStringLiteral("races.db")));
    const auto races = raceresults::list(db.db());
    if (races.isEmpty())
        return QString();
    const auto race = raceresults::load(db.db(), races.first().id);
    if (!race)
        return QString();
    const auto style = resultexport::CsvStyle::forLanguage(2);
    return QString::fromUtf8(which == QLatin1String("standings") ? resultexport::standingsCsv(*race, style)
                                                                 : resultexport::decisionsCsv(*race, style));
}
}

class TestDirectorGui : public QObject {
    Q_OBJECT
    QWidget *host = nullptr;
    std::unique_ptr<zvttest::TempAppData> app;

private slots:
    void init()
    {
        app = std::make_unique<zvttest::TempAppData>();
        app->installShippedLanguage();
        createDataFolders();
        configform().setupdata[setting::Language] = "2";
        configform().setupdata[setting::LiveTimingOff] = "0";
        configform().setupdata[setting::LiveAddress] = "127.0.0.1";
        configform().setupdata[setting::LivePort] = QString::number(freePort());
        configform().setupdata[setting::StartLight].clear(); // the race starts at once
        configform().setupdata[setting::Knockout].clear();
        configform().cuports = "0"; // no CU: the race waits for laps that never come
        tempform().fahrerlist[0] = "Anna\tRed\t1\t";
        tempform().fahrerlist[1] = "Ben\tBlue\t2\t";
        loadlanguage();
        host = new QWidget;
        host->resize(1024, 768);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host));
        screens().setHost(host);
        screens().setScreenSize(1024, 768);
        registerAllScreens();
        setQuestionPresenter([](bool *answer) {
            *answer = true; // "no CU: race anyway?"
            return true;
        });
        setErrorPresenter({});
        startRaceSession(true);
        wireLiveTiming(*raceSession()); // as the program does at its start
    }
    void cleanup()
    {
        if (racecontrol().running())
            racecontrol().racecommand(8);
        screens().reset();
        endRaceSession();
        resetRaceControl();
        setQuestionPresenter({});
        delete host;
        app.reset();
    }

    void penaltyFromTheDirectorScreen_showsEverywhere_andUndoTakesItOff()
    {
        // A single race from the setup panel.
        screens().show(QStringLiteral("RBS"));
        QTRY_VERIFY(live(QStringLiteral("RBS_STATUS")) && live(QStringLiteral("RBS_STATUS"))->drawnLive());
        auto *panel = qobject_cast<RaceSetupPanel *>(live(QStringLiteral("RBS_STATUS")));
        QMetaObject::invokeMethod(panel->menuEntry(3), "clicked");
        QTRY_VERIFY(live(QStringLiteral("racing")) && racecontrol().running());
        auto *strip = qobject_cast<RaceControlScreen *>(live(QStringLiteral("racing")));
        QTRY_VERIFY(strip->director()->isVisible());

        // DIRECTOR, the first car (chosen), JUMP START, +10 S.
        click(strip->director());
        QTRY_VERIFY(live(QStringLiteral("racedirector")) && live(QStringLiteral("racedirector"))->drawnLive());
        auto *director = qobject_cast<RaceDirectorScreen *>(live(QStringLiteral("racedirector")));
        QTRY_VERIFY2(director->pickedRow() == 1,
                 qPrintable(QStringLiteral("cars %1, row 1 \"%2\", drivers \"%3\"")
                                .arg(director->desk()->cars().size())
                                .arg(racecontrol().engine().row(1).drivername, tempform().fahrerlist.value(0))));
        click(director->findChild<GradientButton *>(QStringLiteral("reason1")));
        click(director->findChild<GradientButton *>(QStringLiteral("action4")));
        QVERIFY2(director->message().contains(QStringLiteral("+10 s  Anna  JUMP START")), qPrintable(director->message()));

        // The board, beside the driver.
        auto *board = qobject_cast<RaceBoard *>(live(QStringLiteral("RBS")));
        QTRY_VERIFY(board->row(1)->penalty()->isVisible());
        QCOMPARE(board->row(1)->penalty()->text(), QStringLiteral("+10 s"));
        QVERIFY(!board->row(2)->penalty()->isVisible());
        // The archive.
        QTRY_COMPARE(keptDecisions(), QStringList{"time penalty 10000 jump start 0"});
        // The export.
        QVERIFY2(exported("standings").contains(QStringLiteral(",Anna,Red,1,0,,,,,+10 s")), qPrintable(exported("standings")));
        QVERIFY2(exported("decisions").contains(QRegularExpression(QStringLiteral("\\r\\n1,\\d+\\.\\d{3},Anna,\\+10 s,JUMP START,\\r\\n"))),
                 qPrintable(exported("decisions")));
        // The live page in a browser.
        const quint16 port = quint16(configform().setupdata[setting::LivePort].toUInt());
        // A picture of it for the people who look: live-pictures/live-phone-penalty.png.
        const QString pictures = qEnvironmentVariable("ZVT_BIN_DIR") + QStringLiteral("/../live-pictures");
        QDir().mkpath(pictures);
        QVERIFY(!pageInBrowser(port, {QStringLiteral("<span class=\"mark penalty\">+10 s</span>"),
                                      QStringLiteral("<li>+10 s  Anna  JUMP START</li>")},
                               {}, pictures + QStringLiteral("/live-phone-penalty.png"))
                     .isEmpty());

        // UNDO on the decision.
        click(director->findChild<GradientButton *>(QStringLiteral("decision1")));
        click(director->findChild<GradientButton *>(QStringLiteral("undo")));
        QTRY_VERIFY(!board->row(1)->penalty()->isVisible());
        QTRY_COMPARE(keptDecisions(), (QStringList{"time penalty 10000 jump start 0", "undo 0  1"}));
        QVERIFY(!exported("standings").contains(QStringLiteral("+10 s")));
        QVERIFY(exported("decisions").contains(QRegularExpression(QStringLiteral("\\r\\n2,\\d+\\.\\d{3},Anna,UNDO 1,,\\r\\n"))));
        QVERIFY(!pageInBrowser(port, {QStringLiteral("<li>UNDO 1  Anna</li>"), QStringLiteral("<td class=\"name\">Anna")},
                               {QStringLiteral("mark penalty")})
                     .isEmpty());
        // By the keys: the arrow down from the first car to the second, Enter
        // picks it; Tab goes on to the laps' column.
        auto *first = director->findChild<GradientButton *>(QStringLiteral("car1"));
        first->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), first);
        QTest::keyClick(host->windowHandle(), Qt::Key_Down); // to the focus, as a keyboard sends it
        QCOMPARE(QApplication::focusWidget(), director->findChild<GradientButton *>(QStringLiteral("car2")));
        QTest::keyClick(host->windowHandle(), Qt::Key_Return);
        QCOMPARE(director->pickedRow(), 2);
        const QList<QWidget *> order = director->keyboardControls();
        QCOMPARE(order.value(order.indexOf(director->findChild<GradientButton *>(QStringLiteral("car2"))) + 1)->objectName(),
                 QStringLiteral("action3")); // Ben has no laps: none to pick, add or strike; +5 S next
        // A reason typed on the on-screen keyboard (a touch screen): the
        // field, KEYBOARD, the keys, KEYBOARD again; then a warning for Ben.
        click(director->findChild<TextField *>(QStringLiteral("typedReason")));
        click(director->findChild<GradientButton *>(QStringLiteral("keyboardButton")));
        QVERIFY(director->keyboard() && director->keyboard()->isVisible());
        for (const QChar c : QStringLiteral("OIL")) {
            int key = 0;
            while (key < OnScreenKeyboard::keySP && director->keyboard()->keyb(key)->caption() != QString(c))
                ++key;
            QVERIFY(key < OnScreenKeyboard::keySP);
            director->keyboard()->press(key);
        }
        click(director->findChild<GradientButton *>(QStringLiteral("keyboardButton")));
        QVERIFY(!director->keyboard());
        click(director->findChild<GradientButton *>(QStringLiteral("action8"))); // WARNING
        QVERIFY2(director->message().endsWith(QStringLiteral("WARNING  Ben  OIL")), qPrintable(director->message()));
        QTRY_COMPARE(keptDecisions().value(2), QStringLiteral("warning 0 OIL 0"));
        // BACK: the board again, the race still running.
        click(director->findChild<GradientButton *>(QStringLiteral("back")));
        QTRY_VERIFY(!live(QStringLiteral("racedirector")));
        QVERIFY(racecontrol().running());
    }
};

QTEST_MAIN(TestDirectorGui)
#include "test_directorgui.moc"
