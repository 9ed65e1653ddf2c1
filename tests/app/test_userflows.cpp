// The program as a person drives it from the keyboard and through its
// questions: Esc on every screen with a way back, the menus by arrow keys
// and Enter, a question before a driver is deleted, before the window closes
// during a race, and before a race starts without a CU.
#include "app.h"
#include "programsession.h"
#include "session/racesession.h"
#include "archivewiring.h"
#include "archive/racearchive.h"
#include "results/resultsscreen.h"
#include "config/configscreen.h"
#include "drivers/drivermenu.h"
#include "drivers/driverlist.h"
#include "drivers/driverentry.h"
#include "menus/menuscreen.h"
#include "online/askscreen.h"
#include "race/racecontrol.h"
#include "racescreens/racesetuppanel.h"
#include "shell/controls.h"
#include "shell/datafolder.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screen.h"
#include "shell/screenmanager.h"
#include "testsupport.h"
#include "answering.h"
#include "programscreens.h"

#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace zvt;
using zvttest::Answering;

namespace {
Screen *live(const QString &name)
{
    Screen *s = screens().find(name);
    return (s && !s->isClosing()) ? s : nullptr;
}

// The immutable flag on a file while this lives (root, a file system that
// keeps it).
struct Immutable {
    bool set(const QString &file)
    {
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file}) != 0)
            return false;
        path = file;
        return true;
    }
    ~Immutable()
    {
        if (!path.isEmpty())
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    }
    QString path;
};

}

class TestUserFlows : public QObject {
    Q_OBJECT
    std::unique_ptr<zvttest::ProgramScreens> program; // no screen asks unless a test says so
    std::unique_ptr<zvttest::ScopedManualClock> clock;

    Screen *open(const QString &name)
    {
        Screen *s = screens().show(name);
        [&] { QTRY_VERIFY(s && s->drawnLive()); }();
        return s;
    }

private slots:
    void init()
    {
        program = std::make_unique<zvttest::ProgramScreens>();
        clock = std::make_unique<zvttest::ScopedManualClock>();
    }
    void cleanup()
    {
        endRaceSession(); // a test that failed half-way leaves its session
        resetRaceControl();
        program.reset();
        clock.reset();
    }

    void escape_goesBackWhereItsButtonWould_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("back");
        QTest::newRow("tech menu") << "setupmenue" << "menue";
        QTest::newRow("race setup menu") << "racesetup" << "menue";
        QTest::newRow("race options") << "raceoptions1" << "racesetup";
        QTest::newRow("sound setup") << "soundsetup" << "setupmenue";
        QTest::newRow("graphic setup") << "grafiksetup" << "setupmenue";
        QTest::newRow("CU setup") << "cusetup" << "setupmenue";
        QTest::newRow("language") << "sprachauswahl" << "menue";
        QTest::newRow("driver menu") << "drivermenue" << "menue";
        QTest::newRow("message") << "infoshow" << "";
    }
    void escape_goesBackWhereItsButtonWould()
    {
        QFETCH(QString, screen);
        QFETCH(QString, back);
        Screen *s = open(screen);
        QVERIFY(s);
        QTest::keyClick(s, Qt::Key_Escape);
        QTRY_VERIFY(!live(screen));
        if (!back.isEmpty())
            QVERIFY(live(back));
    }

    void escape_mainMenuHasNoWayBack_staysOpen()
    {
        Screen *s = open("menue");
        QVERIFY(!s->escape());
        QTest::keyClick(s, Qt::Key_Escape);
        QVERIFY(live("menue"));
    }

    void menu_arrowKeysAndEnterChooseAnEntry()
    {
        auto *menu = qobject_cast<MenuScreen *>(open("menue"));
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Right); // first entry: DRIVER
        QVERIFY(menu->hoverFlag());
        QTest::keyClick(menu, Qt::Key_Right);
        QTest::keyClick(menu, Qt::Key_Left); // back to the first
        QCOMPARE(menu->entry(0).description->foreground(), QColor(Qt::white));
        QCOMPARE(menu->entry(1).description->foreground(), MenuScreen::dimmedText());
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(live("drivermenue"));
        QVERIFY(!live("menue"));
    }

    void deleteDriver_asksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no: the driver stays") << false;
        QTest::newRow("yes: the driver goes") << true;
    }
    void deleteDriver_asksFirst()
    {
        QFETCH(bool, yes);
        tempform().fahrerlist = QStringList(24, QString());
        tempform().fahrerlist[0] = "Anna\tRed\t1\t";
        tempform().fahrerlist[1] = "Ben\tBlue\t2\t";
        auto *menu = qobject_cast<DriverMenu *>(open("drivermenue"));
        QVERIFY(menu);
        QMetaObject::invokeMethod(menu->roLabel1(0), "clicked");
        auto *entry = qobject_cast<DriverEntry *>(screens().find("fahrereingabe"));
        QVERIFY(entry);
        QTRY_VERIFY(entry->drawnLive());
        auto *remove = entry->findChild<GradientButton *>("command1_2"); // DELETE
        QTRY_VERIFY(remove->isEnabled()); // once the flag sheet has loaded
        Answering answer(yes);
        QMetaObject::invokeMethod(remove, "clicked");
        QCOMPARE(answer.questions.size(), 1);
        QVERIFY2(answer.questions[0].contains("\"Anna\""), qPrintable(answer.questions[0]));
        if (!yes) {
            QVERIFY(live("fahrereingabe"));
            QCOMPARE(driverSlot(0), QString("Anna\tRed\t1\t"));
            return;
        }
        QTRY_VERIFY(!live("fahrereingabe"));
        // The list closes up: Ben moves into the first slot.
        QTRY_COMPARE(driverSlot(0), QString("Ben\tBlue\t2\t"));
        QVERIFY(!tempform().fahrerlist.join(QString()).contains("Anna"));
    }

    void question_onItsScreen_noAndEscAnswerNo()
    {
        // The real question screen, answered by its buttons and by Esc.
        QTimer answerer;
        QString clicked;
        int round = 0;
        connect(&answerer, &QTimer::timeout, this, [&] {
            auto *ask = qobject_cast<AskScreen *>(live("askshow"));
            if (!ask || !ask->drawnLive())
                return;
            QCOMPARE(ask->yesButton()->caption(), QString("YES"));
            QCOMPARE(ask->noButton()->caption(), QString("NO"));
            QCOMPARE(ask->text()->text(), QString("SURE?"));
            if (round == 0)
                QMetaObject::invokeMethod(ask->yesButton(), "clicked");
            else if (round == 1)
                QMetaObject::invokeMethod(ask->noButton(), "clicked");
            else
                QTest::keyClick(ask, Qt::Key_Escape);
        });
        answerer.start(20);
        // Installed with the screens, as in the program.
        registerAllScreens();
        QCOMPARE(askyesno("TITLE", "SURE?"), true);
        round = 1;
        QCOMPARE(askyesno("TITLE", "SURE?"), false);
        round = 2;
        QCOMPARE(askyesno("TITLE", "SURE?"), false);
    }

    // Yes: the race is cut off, not abandoned, so the next start offers it.
    void closingDuringARace_asksAndCutsItOffOnYes()
    {
        RaceController &race = racecontrol();
        {
            Answering answer(false);
            QVERIFY(mayCloseProgram()); // no race: no question
            QVERIFY(answer.questions.isEmpty());
        }
        QVERIFY(chooseRaceMode(1, "5", "50", &race.parameters()) == RaceModeChoice::Started);
        QVERIFY(race.startFromHandover());
        QVERIFY(race.running());
        {
            Answering answer(false);
            QVERIFY(!mayCloseProgram());
            QCOMPARE(answer.questions.size(), 1);
            QVERIFY(race.running());
            QCOMPARE(race.activities(), int(RaceController::AllActivities));
        }
        QSignalSpy cutOff(&race.events(), &RaceEvents::raceCutOff);
        QSignalSpy abandoned(&race.events(), &RaceEvents::raceAbandoned);
        Answering answer(true);
        QVERIFY(mayCloseProgram());
        QVERIFY(!race.running());
        QCOMPARE(race.activities(), 0);
        QCOMPARE(cutOff.size(), 1);
        QCOMPARE(abandoned.size(), 0);
    }

    // A race the program was closed on is offered at the next start, once:
    // resumed, it runs again; discarded, it is never offered again.
    void cutOffRace_offeredOnceAtTheNextStart_data()
    {
        QTest::addColumn<bool>("resume");
        QTest::newRow("RESUME RACE") << true;
        QTest::newRow("DISCARD") << false;
    }
    void cutOffRace_offeredOnceAtTheNextStart()
    {
        QFETCH(bool, resume);
        createDataFolders();
        startRaceSession(false);
        RaceController &race = racecontrol(); // the session's
        QCOMPARE(&race, &raceSession()->race());
        QVERIFY(chooseRaceMode(3, "5", "50", &race.parameters()) == RaceModeChoice::Started);
        QVERIFY(race.startFromHandover());
        {
            Answering closeAnyway(true);
            QVERIFY(mayCloseProgram());
        }
        endRaceSession();

        startRaceSession(false); // the next start: a new race session
        RaceController &next = racecontrol();
        {
            Answering answer(resume);
            QCOMPARE(offerCutOffRace(), resume);
            QCOMPARE(answer.questions.size(), 1);
            const QStringList offer = answer.questions.at(0).split('\t');
            QCOMPARE(offer.value(0), QStringLiteral("RACE ARCHIVE"));
            QVERIFY2(offer.value(1).startsWith(QStringLiteral("A RACE WAS CUT OFF: SINGLE RACE, STARTED ")),
                     qPrintable(offer.value(1)));
            QCOMPARE(offer.mid(2), (QStringList{"RESUME RACE", "DISCARD"}));
            QCOMPARE(next.hasPendingResume(), resume);
            QVERIFY(!offerCutOffRace()); // once per start
            QCOMPARE(answer.questions.size(), 1);
        }
        if (resume) {
            QVERIFY(next.startFromHandover()); // the control strip opens
            QVERIFY(next.running());
            QCOMPARE(next.modeTextNumber(), 62);
            next.racecommand(8);
        }
        endRaceSession();
        startRaceSession(false);
        Answering again(true);
        QVERIFY(!offerCutOffRace()); // discarded, or resumed and aborted
        QVERIFY(again.questions.isEmpty());
        endRaceSession();
    }

    // What the archive found wrong with its file when it opened it is told
    // once at start-up, before the offer of a cut-off race: a table dropped
    // (made again), a file the system will not let us change (then every
    // race says on the strip that it is not kept).
    void archiveProblemAtOpen_toldOnceAtStartUp_data()
    {
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("onTheStrip");
        QTest::newRow("a table dropped")
            << "dropped" << "THE RACE ARCHIVE WAS INCOMPLETE (LAPS MISSING). IT WAS REPAIRED; THE FILE AS IT WAS IS KEPT AS "
            << QString();
        QTest::newRow("immutable file") << "immutable" << "THE RACE ARCHIVE %1 CANNOT BE WRITTEN (THE FILE IS READ-ONLY)."
                                        << "THIS RACE IS NOT BEING KEPT IN THE RACE ARCHIVE (THE FILE IS READ-ONLY).";
    }
    void archiveProblemAtOpen_toldOnceAtStartUp()
    {
        QFETCH(QString, why);
        QFETCH(QString, told);
        QFETCH(QString, onTheStrip);
        createDataFolders();
        const QString file = dataPath(QStringLiteral("races.db"));
        startRaceSession(false); // makes the archive
        raceSession()->archive()->writer().waitIdle();
        endRaceSession();
        Immutable immutable;
        if (why == QLatin1String("dropped")) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
            db.setDatabaseName(file);
            QVERIFY(db.open() && QSqlQuery(db).exec(QStringLiteral("DROP TABLE laps")));
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("damage"));
        } else if (!immutable.set(file)) {
            QSKIP("chattr +i is not possible here (it needs root and a file system that keeps the flag)");
        }

        startRaceSession(false);
        QStringList shown;
        setErrorPresenter([&shown] {
            shown << tempform().temp21.caption;
            return true;
        });
        QVERIFY(!offerCutOffRace());
        QCOMPARE(shown.size(), 1);
        if (told.contains(QLatin1String("%1")))
            told = told.arg(QDir::toNativeSeparators(file));
        QVERIFY2(shown.at(0).startsWith(QStringLiteral("RACE ARCHIVE\t") + told), qPrintable(shown.at(0)));
        QVERIFY(!offerCutOffRace()); // once per start
        QCOMPARE(shown.size(), 1);

        RaceController &race = racecontrol();
        QVERIFY(chooseRaceMode(3, "5", "50", &race.parameters()) == RaceModeChoice::Started);
        QVERIFY(race.startFromHandover());
        raceSession()->archive()->writer().waitIdle();
        QCoreApplication::sendPostedEvents(raceSession()->archive());
        QVERIFY2(race.notice().startsWith(onTheStrip), qPrintable(race.notice()));
        QCOMPARE(onTheStrip.isEmpty(), race.notice().isEmpty());
        QCOMPARE(raceSession()->archive()->writeErrors(), onTheStrip.isEmpty() ? 0 : 1);
        QCOMPARE(shown.size(), 1); // during the race, no dialog
        race.racecommand(8);
        endRaceSession();
    }

    // The writer finds a fault in the middle of a race (here the file
    // refuses the race's events from then on): the race strip says the race
    // is not kept, the race goes on, and RESULTS counts the failed write.
    void faultInTheMiddleOfARace_toldOnTheStripAndCountedInResults()
    {
        createDataFolders();
        startRaceSession(false);
        configform().cuports = "0";
        screens().show("RBS");
        QTRY_VERIFY(live("RBS_STATUS") && live("RBS_STATUS")->drawnLive());
        {
            Answering withoutACu(true);
            QMetaObject::invokeMethod(qobject_cast<RaceSetupPanel *>(live("RBS_STATUS"))->menuEntry(1), "clicked");
        }
        QTRY_VERIFY(live("racing"));
        RaceController &race = racecontrol();
        QVERIFY(race.running());
        RaceArchive *archive = raceSession()->archive();
        archive->writer().waitIdle(); // the race is in the file
        QCOMPARE(archive->writeErrors(), 0);
        auto *notice = live("racing")->findChild<QLabel *>(QStringLiteral("notice"));
        QVERIFY(notice && notice->text().isEmpty());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fault"));
            db.setDatabaseName(dataPath(QStringLiteral("races.db")));
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral(
                "CREATE TRIGGER refused BEFORE INSERT ON events BEGIN SELECT RAISE(ABORT, 'refused'); END")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fault"));

        race.racecommand(5); // PAUSE: an event for the file
        QTRY_VERIFY2(notice->text().startsWith(QStringLiteral("THIS RACE IS NOT BEING KEPT IN THE RACE ARCHIVE (REFUSED")),
                     qPrintable(notice->text()));
        QVERIFY(notice->isVisible());
        QCOMPARE(archive->writeErrors(), 1);
        race.racecommand(6); // CONTINUE: the race goes on, told once
        archive->writer().waitIdle();
        QCOMPARE(archive->writeErrors(), 1);
        race.racecommand(8);
        archive->writer().waitIdle(); // the race's end is in the file

        screens().show("results");
        QTRY_VERIFY(live("results") && live("results")->drawnLive());
        auto *results = qobject_cast<ResultsScreen *>(live("results"));
        QVERIFY(results->writeErrorsLine()->isVisible());
        QCOMPARE(results->writeErrorsLine()->caption(), QStringLiteral("ARCHIVE WRITE ERRORS: 1"));
        QCOMPARE(results->raceCount(), 1); // what was written before the fault
        const QString row = results->row(0)->findChild<HoverLabel *>()->text();
        QVERIFY2(row.endsWith(QStringLiteral("INCOMPLETE")), qPrintable(row));
        endRaceSession();
    }

    void raceWithoutACu_asksBeforeItStarts_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no: no race") << false;
        QTest::newRow("yes: the race starts") << true;
    }
    void raceWithoutACu_asksBeforeItStarts()
    {
        QFETCH(bool, yes);
        configform().cuports = "0";
        screens().show("RBS");
        QTRY_VERIFY(live("RBS_STATUS") && live("RBS_STATUS")->drawnLive());
        auto *panel = qobject_cast<RaceSetupPanel *>(live("RBS_STATUS"));
        Answering answer(yes);
        QMetaObject::invokeMethod(panel->menuEntry(1), "clicked"); // TRAINING
        QCOMPARE(answer.questions.size(), 1);
        QVERIFY(answer.questions[0].contains("NO CU"));
        if (yes)
            QTRY_VERIFY(live("racing"));
        else
            QVERIFY(!live("racing") && live("RBS_STATUS"));
    }
};

QTEST_MAIN(TestUserFlows)
#include "test_userflows.moc"
