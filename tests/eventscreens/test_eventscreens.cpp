// The event screens as a club uses them: drivers picked from the driver
// list and the pool, the heats planned, the board between heats with NEXT
// HEAT, a late driver, a withdrawal, a heat run again, the event ended and
// found again in RESULTS with its exports, a new pool driver.
#include "app.h"
#include "archive/racearchive.h"
#include "culink/cupoll.h"
#include "eventday/eventday.h"
#include "eventscreens/eventboardscreen.h"
#include "eventscreens/eventsetupscreen.h"
#include "eventscreens/pooldriverscreen.h"
#include "eventscreens/teamboardscreen.h"
#include "racescreens/racecontrolscreen.h"
#include "teams/teamrace.h"
#include "programsession.h"
#include "race/racecontrol.h"
#include "session/racesession.h"
#include "shell/controls.h"
#include "shell/datafolder.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/screenmanager.h"
#include "programscreens.h"
#include "screenwait.h"
#include "testsupport.h"
#include "answering.h"

#include <QDir>
#include <QtTest>

using namespace zvt;
using zvttest::Answering;

namespace {

void click(QWidget *w)
{
    QMetaObject::invokeMethod(w, "clicked");
}

// Eight drivers in the list: group 1 full, two in group 3.
void fillDriverList()
{
    const QStringList names{"Anna", "Ben", "Carla", "Dirk", "Eva", "Finn"};
    for (int i = 0; i < names.size(); ++i)
        tempform().fahrerlist[i] = names.at(i) + QStringLiteral("\tCar %1\t%1\t").arg(i + 1);
    tempform().fahrerlist[12] = QStringLiteral("Greta\tGT40\t1\t");
    tempform().fahrerlist[13] = QStringLiteral("Hugo\tMini\t2\t");
}
}

class TestEventScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<zvttest::ProgramScreens> program;

    template <class T>
    T *open(const QString &name)
    {
        return zvttest::openScreen<T>(name);
    }
    template <class T>
    T *waitFor(const QString &name)
    {
        return zvttest::waitForScreen<T>(name, 10000);
    }
    EventDay &day() { return raceSession()->eventDay(); }
    // A pool driver as the NEW DRIVER screen keeps him.
    static bool addPool(const QString &name, int number)
    {
        PoolDriver d;
        d.name = name;
        d.number = number;
        QString why;
        return eventScreenHooks().addPoolDriver(d, &why);
    }
    // The event of the eight listed drivers, planned on the setup screen.
    EventBoardScreen *planEightDrivers()
    {
        auto *setup = open<EventSetupScreen>(QStringLiteral("eventsetup"));
        setup->pickAll(true);
        setup->lapsField()->setText(QStringLiteral("1"));
        if (!setup->planHeats())
            return nullptr;
        return waitFor<EventBoardScreen>(QStringLiteral("eventboard"));
    }

private slots:
    void init()
    {
        program = std::make_unique<zvttest::ProgramScreens>();
        createDataFolders();
        fillDriverList();
        EventSetupScreen::pickedKeys().clear();
        EventSetupScreen::choices() = EventChoices{};
        startRaceSession(false);
        setErrorPresenter([] { return true; }); // messages are read from temp21
    }
    void cleanup()
    {
        screens().reset();
        endRaceSession();
        resetRaceControl();
        program.reset();
    }

    // Every group of the driver list and the pool are offered; what the
    // choice makes shows as it changes; PLAN HEATS starts the event.
    void setup_listAndPoolPicked_heatsPlannedBoardOpens()
    {
        QVERIFY(addPool(QStringLiteral("Ivo"), 9));
        QVERIFY(addPool(QStringLiteral("Jana"), 10));
        auto *setup = open<EventSetupScreen>(QStringLiteral("eventsetup"));
        QCOMPARE(setup->candidates().size(), 10);
        QCOMPARE(setup->candidates().at(6).entrant.name, QStringLiteral("Greta"));
        QCOMPARE(setup->candidates().at(6).entrant.listSlot, 12);
        QVERIFY(setup->candidates().at(9).entrant.poolId > 0);
        QCOMPARE(setup->summary()->caption(), QStringLiteral("PICK 2 TO 64 DRIVERS."));
        setup->toggle(0);
        setup->toggle(1);
        QCOMPARE(setup->pickedCount(), 2);
        setup->toggle(1); // tapped again: not picked
        QCOMPARE(setup->pickedCount(), 1);
        setup->pickAll(true);
        QCOMPARE(setup->summary()->caption(), QStringLiteral("10 DRIVERS \u00B7 10 HEATS")); // once on every car
        setup->stepOption(0); // groups: two groups of five, one round
        QCOMPARE(setup->summary()->caption(), QStringLiteral("10 DRIVERS \u00B7 2 HEATS"));
        setup->lapsField()->setText(QStringLiteral("3"));
        QVERIFY(setup->planHeats());
        auto *board = waitFor<EventBoardScreen>(QStringLiteral("eventboard"));
        QVERIFY(day().hasEvent());
        QCOMPARE(day().entrants().size(), 10);
        QCOMPARE(day().length().laps, QStringLiteral("3"));
        QCOMPARE(day().calledHeat(), 1);
        int fromPool = 0;
        for (const EventEntrant &e : day().entrants())
            fromPool += e.poolId > 0;
        QCOMPARE(fromPool, 2);
        QVERIFY(board->button(0)->isVisible());
        QCOMPARE(board->button(0)->caption(), QStringLiteral("NEXT HEAT 1"));
        QCOMPARE(board->scheduleRows().size(), 4); // two heats of five: two lines each
        QVERIFY(board->scheduleRows().at(0).at(1).startsWith(QStringLiteral("1 ")));
        QCOMPARE(board->standingsRows().size(), 10);
    }

    // NEXT HEAT: the race board opens with the heat's drivers on their
    // controllers and the race running; once it is over, the podium, then
    // the event board with the heat in the standings and the next called.
    void nextHeat_racesTheHeat_boardBackAfterThePodium()
    {
        auto *board = planEightDrivers();
        QVERIFY(board);
        const Heat first = *day().run()->heat(1);
        QVERIFY(board->nextHeat());
        RaceController &race = raceSession()->race();
        QTRY_VERIFY_WITH_TIMEOUT(race.running(), 10000);
        QVERIFY(day().heatRunning());
        const QVector<RaceEntry> entries = race.engine().entries();
        QCOMPARE(entries.size(), first.seats.size());
        for (const RaceEntry &e : entries)
            QCOMPARE(e.driver, day().run()->driver(first.seats.at(e.row - 1).driverId)->name);
        // The podium closes as a person closes it.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [] {
            if (Screen *podium = screens().find(QStringLiteral("siegerehrung")))
                if (podium->drawnLive() && !podium->isClosing())
                    podium->closeScreen();
        });
        closer.start(100);
        for (const RaceEntry &e : entries) {
            CuLap lap;
            lap.port = 1;
            lap.car = e.car;
            raceSession()->poller().feed().putLap(lap);
            race.processlaps();
        }
        for (const RaceEntry &e : entries) {
            CuLap lap;
            lap.port = 1;
            lap.car = e.car;
            lap.lapMs = 4000 + 100 * e.row;
            raceSession()->poller().feed().putLap(lap);
            race.processlaps();
        }
        QVERIFY(day().run()->hasRun(1));
        auto *between = waitFor<EventBoardScreen>(QStringLiteral("eventboard"));
        QCOMPARE(day().calledHeat(), 2);
        QCOMPARE(between->button(0)->caption(), QStringLiteral("NEXT HEAT 2"));
        QCOMPARE(between->standingsRows().at(0).at(0), QStringLiteral("1"));
        QCOMPARE(between->standingsRows().at(0).at(1), day().run()->driver(first.seats.at(0).driverId)->name);
    }

    // LATE DRIVER: the setup offers only those not in the event; those
    // picked join it and the heats to come are planned again.
    void lateDriver_onlyOthersOffered_addedToTheEvent()
    {
        auto *setup = open<EventSetupScreen>(QStringLiteral("eventsetup"));
        for (int i = 0; i < 6; ++i)
            setup->toggle(i); // group 1 only
        setup->lapsField()->setText(QStringLiteral("1"));
        QVERIFY(setup->planHeats());
        auto *board = waitFor<EventBoardScreen>(QStringLiteral("eventboard"));
        QCOMPARE(day().run()->drivers().size(), 6);
        board->lateDriver();
        auto *late = waitFor<EventSetupScreen>(QStringLiteral("eventsetup"));
        QVERIFY(late->late());
        QCOMPARE(late->candidates().size(), 2); // Greta and Hugo
        QCOMPARE(late->pickedCount(), 0);
        QVERIFY(!late->optionValue(0)->isVisible());
        late->toggle(1);
        QVERIFY(late->summary()->caption().startsWith(QStringLiteral("7 DRIVERS")));
        QVERIFY(late->addLateDrivers());
        waitFor<EventBoardScreen>(QStringLiteral("eventboard"));
        QCOMPARE(day().run()->drivers().size(), 7);
        QCOMPARE(day().entrants().last().name, QStringLiteral("Hugo"));
        QCOMPARE(day().entrants().last().listSlot, 13);
    }

    // WITHDRAW and RUN AGAIN ask first; END EVENT asks while heats are left.
    void boardChanges_askedFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no: nothing changes") << false;
        QTest::newRow("yes: done") << true;
    }
    void boardChanges_askedFirst()
    {
        QFETCH(bool, yes);
        auto *board = planEightDrivers();
        QVERIFY(board);
        // Without a driver tapped, WITHDRAW says what to do.
        QVERIFY(!board->withdraw());
        QCOMPARE(tempform().temp21.caption.section('\t', 1, 1), QStringLiteral("TAP A DRIVER IN THE STANDINGS FIRST."));
        const int withdrawn = day().run()->drivers().first().id;
        board->chooseDriver(withdrawn);
        {
            Answering answer(yes);
            QCOMPARE(board->withdraw(), yes);
            QCOMPARE(answer.questions.size(), 1);
        }
        QCOMPARE(day().run()->drivers().size(), yes ? 7 : 8);
        {
            Answering answer(yes);
            QCOMPARE(board->endEvent(), yes);
            QCOMPARE(answer.questions.size(), 1);
        }
        QCOMPARE(day().hasEvent(), !yes);
        QCOMPARE(raceSession()->race().heatGrid().has_value(), !yes);
    }

    // An event ended is in RESULTS, EVENTS, and exports as CSV, JSON and PDF.
    void pastEvent_shownAndExported()
    {
        auto *board = planEightDrivers();
        QVERIFY(board);
        {
            Answering yes(true);
            QVERIFY(board->endEvent());
        }
        raceSession()->archive()->writer().waitIdle();
        auto *past = open<EventBoardScreen>(QStringLiteral("eventresults"));
        QCOMPARE(past->pastCount(), 1);
        QCOMPARE(past->standingsRows().size(), 8);
        QVERIFY(!past->button(0)->isVisible()); // no NEXT HEAT for a past event
        QVERIFY(past->button(3)->isVisible());
        const QString folder = QDir(dataPath(QStringLiteral("EXPORT"))).absolutePath();
        eventScreenHooks().chooseExportFolder = [folder] { return folder; };
        QCOMPARE(past->exportEvent(), folder);
        const QStringList files = QDir(folder).entryList(QDir::Files);
        for (const QString &end : {QStringLiteral("-standings.csv"), QStringLiteral("-schedule.csv"),
                                   QStringLiteral(".json"), QStringLiteral(".pdf")})
            QVERIFY2(std::any_of(files.begin(), files.end(), [&end](const QString &f) { return f.endsWith(end); }),
                     qPrintable(files.join(',')));
        QFile csv(QDir(folder).filePath(files.filter(QStringLiteral("-standings.csv")).value(0)));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(csv.readAll().count('\n'), 9); // the titles and the eight drivers
    }

    // TEAM RACE: the drivers picked make teams (sizes within one, in the
    // order picked); the team board names them, starts the race on their
    // cars, and marks a driver change from the race control's TEAMS.
    void teamRace_teamsMadeRacedAndChanged()
    {
        auto *setup = open<EventSetupScreen>(QStringLiteral("eventsetup"));
        for (int i = 0; i < 5; ++i)
            setup->toggle(i);
        setup->stepOption(0); // groups
        setup->stepOption(0); // a team race
        QCOMPARE(setup->optionValue(0)->caption(), QStringLiteral("TEAM RACE"));
        QCOMPARE(setup->summary()->caption(), QStringLiteral("PICK 2 TO 4 DRIVERS A TEAM, ONE TEAM A CAR AT MOST."));
        setup->stepOption(1); // three drivers a team: two teams
        QCOMPARE(setup->summary()->caption(), QStringLiteral("5 DRIVERS \u00B7 2 TEAMS"));
        setup->stepOption(3); // least stint 5 minutes
        setup->lapsField()->setText(QStringLiteral("20"));
        QVERIFY(setup->planHeats());
        auto *board = waitFor<TeamBoardScreen>(QStringLiteral("teamboard"));
        TeamRace &teams = raceSession()->teams();
        QVERIFY(teams.hasTeams());
        QCOMPARE(teams.setup().teams.size(), 2);
        QCOMPARE(teams.setup().teams.at(0).drivers, (QStringList{"Anna", "Ben", "Carla"}));
        QCOMPARE(teams.setup().teams.at(1).drivers, (QStringList{"Dirk", "Eva"}));
        QCOMPARE(teams.setup().rules.leastMs, qint64(300000));
        QCOMPARE(board->teamRows().size(), 2);
        board->chooseTeam(0);
        board->nameField()->setText(QStringLiteral("Blue Thunder"));
        QVERIFY(board->renameTeam());
        QCOMPARE(teams.setup().teams.at(0).name, QStringLiteral("Blue Thunder"));

        QVERIFY(board->startRace());
        RaceController &race = raceSession()->race();
        QTRY_VERIFY_WITH_TIMEOUT(race.running(), 10000);
        QVERIFY(teams.running());
        const QVector<RaceEntry> entries = race.engine().entries();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).driver, QStringLiteral("Blue Thunder"));
        QCOMPARE(entries.at(0).carName, QStringLiteral("Anna / Ben / Carla"));
        auto *control = waitFor<RaceControlScreen>(QStringLiteral("racing"));
        QTRY_VERIFY(control->teams()->isVisible());
        control->openTeams();
        auto *during = waitFor<TeamBoardScreen>(QStringLiteral("teamboard"));
        during->chooseTeam(0);
        QVERIFY(during->button(1)->isVisible());
        QCOMPARE(during->button(1)->caption(), QStringLiteral("CHANGE DRIVER: Ben"));
        QVERIFY(during->changeDriver());
        QCOMPARE(teams.driverInCar(1), 1);
        QCOMPARE(teams.changes().size(), 1);
        QCOMPARE(during->teamRows().at(0).at(2), QStringLiteral("Ben"));

        race.racecommand(8); // ABORT
        QVERIFY(!teams.running());
        {
            Answering yes(true);
            QVERIFY(during->endTeams());
        }
        QVERIFY(!teams.hasTeams());
        QVERIFY(!race.heatGrid());
    }

    // While an event's heats are on the board, no team race.
    void teamRace_refusedWhileAnEventRuns()
    {
        QVERIFY(planEightDrivers());
        auto *setup = open<EventSetupScreen>(QStringLiteral("eventsetup"));
        setup->stepOption(0);
        setup->stepOption(0);
        setup->pickAll(true); // eight: four teams of two
        QVERIFY(!setup->planHeats());
        QCOMPARE(tempform().temp21.caption.section('\t', 1, 1),
                 QStringLiteral("END THE EVENT FIRST: ITS HEATS ARE ON THE BOARD."));
        QVERIFY(!raceSession()->teams().hasTeams());
    }

    // NEW DRIVER: kept in the pool and offered on the setup; a driver
    // without a name or with a number that is none is refused.
    void poolDriver_savedAndOffered_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("saved");
        QTest::newRow("name and number") << "Maja" << "27" << true;
        QTest::newRow("no number") << "Maja" << "" << true;
        QTest::newRow("no name") << "  " << "27" << false;
        QTest::newRow("number not a number") << "Maja" << "x7" << false;
        QTest::newRow("negative number") << "Maja" << "-5" << false;
    }
    void poolDriver_savedAndOffered()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(bool, saved);
        auto *setup = open<EventSetupScreen>(QStringLiteral("eventsetup"));
        click(setup->button(5)); // NEW DRIVER
        auto *entry = waitFor<PoolDriverScreen>(QStringLiteral("pooldriver"));
        entry->field(0)->setText(name);
        entry->field(1)->setText(QStringLiteral("Saab 96"));
        entry->field(3)->setText(number);
        QCOMPARE(entry->save(), saved);
        if (!saved)
            return;
        auto *back = waitFor<EventSetupScreen>(QStringLiteral("eventsetup"));
        QCOMPARE(back->candidates().size(), 9);
        QCOMPARE(back->candidates().last().entrant.name, name);
        QCOMPARE(back->candidates().last().entrant.car, QStringLiteral("Saab 96"));
        QCOMPARE(back->candidates().last().entrant.number, number.toInt());
    }
};

QTEST_MAIN(TestEventScreens)
#include "test_eventscreens.moc"
