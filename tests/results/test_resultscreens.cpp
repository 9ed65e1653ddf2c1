// The results screens as a person uses them: the list of past races (count,
// rows, scrolling by buttons and keys), one race (standings, the chart
// switch), EXPORT into the data folder's EXPORT or a folder picked, DELETE
// after asking; a series made, named, filled from the list, its table,
// export and deletion.
#include "app.h"
#include "archive/archivefile.h"
#include "archive/archivefixture.h"
#include "results/exportfolder.h"
#include "results/raceresultscreen.h"
#include "results/resultsdb.h"
#include "results/screentable.h"
#include "results/resultsscreen.h"
#include "results/series.h"
#include "teams/teamsetup.h"
#include "results/seriesscreen.h"
#include "shell/controls.h"
#include "shell/datafolder.h"
#include "shell/format.h"
#include "shell/holders.h"
#include "shell/keyboard.h"
#include "shell/language.h"
#include "shell/screenmanager.h"
#include "shell/settings.h"
#include "shell/textfile.h"
#include "programscreens.h"
#include "screenwait.h"
#include "testsupport.h"
#include "answering.h"

#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QtTest>

using namespace zvt;
using zvttest::Answering;

namespace {
// Races 1..n, each of Anna (row 1) and Ben (row 2) with three laps; Ben wins.
// The first a team race where teams are given (JSON as the team race keeps it).
void writeRaces(int n, const QByteArray &teamsOfFirst = {})
{
    // Opening and then closing the archive under the same name checks that the file at
    // ResultsDb::path() reaches the Ready state before an ArchiveWriter is pointed at it.
    const archivefile::OpenResult r = archivefile::open(ResultsDb::path(), QStringLiteral("make"));
    QCOMPARE(r.state, archivefile::OpenState::Ready);
    archivefile::close(QStringLiteral("make"));
    ArchiveWriter writer(ResultsDb::path(), {}, {});
    // Each race is posted under its own token equal to its number, so race t is BeginRace, an
    // optional TeamSetup, six laps and a Finish, all carrying token t.
    for (int t = 1; t <= n; ++t) {
        ArchiveOp begin;
        begin.kind = ArchiveOp::Kind::BeginRace;
        begin.token = t;
        begin.start = zvttest::ArchiveFixture::raceStart();
        // The race number fills the day field, padded to two digits with zeros, so race 9 gets day
        // 09, the string the list test looks for on its newest row.
        begin.startedAt = QStringLiteral("2026-12-%1T20:00:00").arg(t, 2, 10, QLatin1Char('0'));
        writer.post(begin);
        // Only race 1 gets a team setup, and only when JSON was passed. It is posted after
        // BeginRace with the same token, so the writer can tie it to the race it has just begun.
        if (t == 1 && !teamsOfFirst.isEmpty()) {
            ArchiveOp teams;
            teams.kind = ArchiveOp::Kind::TeamSetup;
            teams.token = t;
            teams.teamsJson = teamsOfFirst;
            writer.post(teams);
        }
        // Laps run in the outer loop and rows in the inner one, so the writer sees the two drivers
        // taking turns, as a real race would count them.
        for (int lap = 1; lap <= 3; ++lap)
            for (int row = 1; row <= 2; ++row) {
                ArchiveOp op;
                op.kind = ArchiveOp::Kind::Lap;
                op.token = t;
                op.lap.row = row;
                op.lap.car = row;
                op.lap.lap = lap;
                // Row 1 (Anna) laps in 4000 - 100 = 3900 ms and row 2 (Ben) in 3800 ms. Ben is
                // therefore always ahead, which makes him the winner and gives him the 3.800 best
                // time that the series CSV checks.
                op.lap.lapMs = 4000 - 100 * row;
                // The race time is lap times the fixed lap time. On lap 3 this gives 11400 ms for
                // Ben and 11700 ms for Anna, and the total is set to the same value.
                op.lap.raceMs = lap * (4000 - 100 * row);
                op.lap.totalMs = op.lap.raceMs;
                // Only the first lap of each driver is flagged as a personal best, since every lap
                // has the same time.
                op.lap.personalBest = lap == 1;
                writer.post(op);
            }
        ArchiveOp end;
        end.kind = ArchiveOp::Kind::Finish;
        end.token = t;
        // Only the last race written is abandoned; the list shows it first as ABORTED, while the
        // older ones end normally.
        end.status = t == n ? QStringLiteral("abandoned") : QStringLiteral("ended");
        writer.post(end);
    }
    // Waiting for the writer to go idle makes sure every op is in the file before a screen reads
    // the archive.
    writer.waitIdle();
}

// The top line of a table widget as drawn, and as the screens' table painter
// draws the titles given (the rest of the table left out).
QImage drawnTitleLine(QWidget *table, int lines)
{
    // The whole widget is rendered into an image and the top band of height / lines is kept. For
    // example, a 350 px tall table with 7 lines keeps 50 px.
    QImage image(table->size(), QImage::Format_RGB32);
    table->render(&image);
    return image.copy(0, 0, image.width(), table->height() / lines);
}
// Builds the reference title band: paintScreenTable draws the given titles at the given column
// starts with no rows, on an image of the same size, cropped the same way as drawnTitleLine.
QImage titleLine(const QSize &size, int lines, const QVector<qreal> &starts, const QStringList &titles)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    paintScreenTable(p, image.rect(), lines, starts, titles, {});
    // The painter must end before the image is copied, so that everything drawn is in the copy.
    p.end();
    return image.copy(0, 0, image.width(), size.height() / lines);
}

}

// Each test gets a fresh ProgramScreens from init, which cleanup destroys, so screens, settings
// and races never carry from one test to the next.
class TestResultScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<zvttest::ProgramScreens> program;

    // Shorthand for zvttest::openScreen, which returns the screen of the given name as type T.
    template <class T>
    T *open(const QString &name)
    {
        return zvttest::openScreen<T>(name);
    }

private slots:
    void init()
    {
        // The program screens are made before the data folders, and ResultsDb::path() and
        // dataPath() are then used inside these folders by the tests.
        program = std::make_unique<zvttest::ProgramScreens>();
        createDataFolders();
        setErrorPresenter([] { return true; }); // messages are read from temp21
    }
    // Resetting here destroys the screens of the finished test before init builds the next set.
    void cleanup() { program.reset(); }

    void noArchive_saysSoAndShowsNoRow()
    {
        // With no races written, the list must report zero races and hide each of its
        // ResultsScreen::rows rows.
        auto *list = open<ResultsScreen>(QStringLiteral("results"));
        QCOMPARE(list->raceCount(), 0);
        for (int n = 0; n < ResultsScreen::rows; ++n)
            QVERIFY(!list->row(n)->isVisible());
        QVERIFY(!QFileInfo::exists(ResultsDb::path())); // looking made no file
    }

    void list_newestFirst_scrollsByButtonsAndKeys()
    {
        // Nine races is more than the six visible rows, so scrolling has room to move.
        writeRaces(9);
        auto *list = open<ResultsScreen>(QStringLiteral("results"));
        QCOMPARE(list->raceCount(), 9);
        QVERIFY(!list->writeErrorsLine()->isVisible()); // no write failed
        QVERIFY(list->row(5)->isVisible());
        // Row 0 holds the newest race, number 9, which is the abandoned one. Its label carries the
        // date, the word ABORTED and Ben as the winner.
        const QString first = list->row(0)->findChild<HoverLabel *>()->text();
        QVERIFY2(first.contains(QStringLiteral("12/09/2026")) && first.contains(QStringLiteral("ABORTED")),
                 qPrintable(first));
        QVERIFY2(first.contains(QStringLiteral("WINNER Ben")), qPrintable(first));
        // The down button jumps to the end of the list: 9 races minus 6 rows leaves race index 3
        // as the first shown.
        QMetaObject::invokeMethod(list->downButton(), "clicked");
        QCOMPARE(list->firstShown(), 3); // the last six
        QVERIFY(!list->row(5)->findChild<HoverLabel *>()->text().isEmpty());
        // Key_Up moves back by one row (3 to 2), and Key_Home goes to the top (0).
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &up);
        QCOMPARE(list->firstShown(), 2);
        QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &home);
        QCOMPARE(list->firstShown(), 0);
        QMetaObject::invokeMethod(list->upButton(), "clicked"); // at the top: nothing
        QCOMPARE(list->firstShown(), 0);
    }

    // A team race has a third picture: its teams by place with each
    // driver's laps.
    void race_teamRace_teamsAsAThirdPicture()
    {
        // Red carries number 1 and Blue number 2, which matches Anna's car 1 and Ben's car 2 in
        // writeRaces. Blue therefore leads with Ben's three laps.
        TeamSetup setup;
        setup.teams = {{QStringLiteral("Red"), 1, {QStringLiteral("Ann"), QStringLiteral("Bob")}},
                       {QStringLiteral("Blue"), 2, {QStringLiteral("Cy"), QStringLiteral("Di")}}};
        writeRaces(1, QJsonDocument(teamsetup::toJson(setup)).toJson(QJsonDocument::Compact));
        auto *list = open<ResultsScreen>(QStringLiteral("results"));
        // There is only one race, so row 0 is race 1, the race that holds the team setup.
        list->openRow(0);
        auto *race = open<RaceResultScreen>(QStringLiteral("raceresult"));
        QVERIFY(race->teams().has_value());
        QCOMPARE(race->teams()->standings.size(), 2);
        QCOMPARE(race->teams()->standings.at(0).name, QStringLiteral("Blue")); // Ben's car, the faster
        QCOMPARE(race->teams()->standings.at(0).laps, 3);
        // With teams present the chart button cycles through three states: lap times (caption
        // TEAMS), then teams (caption LAP CHART), then back to the lap chart with neither shown.
        QMetaObject::invokeMethod(race->chartButton(), "clicked");
        QVERIFY(race->showingLapTimes());
        QCOMPARE(race->chartButton()->caption(), QStringLiteral("TEAMS"));
        QMetaObject::invokeMethod(race->chartButton(), "clicked");
        QVERIFY(race->showingTeams());
        QCOMPARE(race->chartButton()->caption(), QStringLiteral("LAP CHART"));
        QMetaObject::invokeMethod(race->chartButton(), "clicked");
        QVERIFY(!race->showingTeams() && !race->showingLapTimes());
    }

    void race_chartExportAndDelete()
    {
        writeRaces(2);
        auto *list = open<ResultsScreen>(QStringLiteral("results"));
        // The list is newest first, so with two races row 1 is race id 1, the one that ended
        // normally.
        list->openRow(1); // the older, ended race
        auto *race = open<RaceResultScreen>(QStringLiteral("raceresult"));
        QVERIFY(race->race().has_value());
        QCOMPARE(race->race()->summary.id, qint64(1));
        QCOMPARE(race->race()->drivers.at(0).standing.driver, QStringLiteral("Ben"));
        // Without teams the button has only two captions: LAP TIMES before the switch and LAP
        // CHART after it.
        QCOMPARE(race->chartButton()->caption(), QStringLiteral("LAP TIMES"));
        QMetaObject::invokeMethod(race->chartButton(), "clicked");
        QVERIFY(race->showingLapTimes());
        QCOMPARE(race->chartButton()->caption(), QStringLiteral("LAP CHART"));

        {
            // The answer true takes the folder named in the question, here the data folder's
            // EXPORT. Exactly one question is asked.
            Answering into(true); // into the folder the question names
            QMetaObject::invokeMethod(race->exportButton(), "clicked");
            QCOMPARE(into.questions.size(), 1);
        }
        const QDir out(dataPath(QStringLiteral("EXPORT")));
        QCOMPARE(exportFolder(), out.path());
        // One export writes four files, each named after the race id: laps and standings as CSV,
        // plus JSON and PDF.
        QCOMPARE(out.entryList(QDir::Files),
                 (QStringList{"race-1-laps.csv", "race-1-standings.csv", "race-1.json", "race-1.pdf"}));
        QVERIFY(tempform().temp21.caption.contains(QStringLiteral("EXPORTED TO")));

        {
            // Answering no to the delete question leaves the screen open. The later yes deletes
            // the race, and the reopened list then counts one race.
            Answering no(false);
            QMetaObject::invokeMethod(race->deleteButton(), "clicked");
            QCOMPARE(no.questions.size(), 1);
            QVERIFY(!race->isClosing());
        }
        Answering yes(true);
        QMetaObject::invokeMethod(race->deleteButton(), "clicked");
        auto *again = open<ResultsScreen>(QStringLiteral("results"));
        QCOMPARE(again->raceCount(), 1);
    }

    // OTHER FOLDER: the folder picked is written to and kept for next time;
    // a folder that cannot be written is told and holds nothing half-written;
    // no folder picked writes nothing.
    void export_otherFolder_keptOrTold()
    {
        writeRaces(1);
        // Setting the chosen race directly opens the race screen on race 1 without going through
        // the list.
        chosenRace() = 1;
        auto *race = open<RaceResultScreen>(QStringLiteral("raceresult"));
        QTemporaryDir picked;
        QString offered;
        // The picker records the folder it is offered as a starting point and returns the
        // temporary folder. This shows the current export folder is offered first.
        setFolderPicker([&](const QString &current) {
            offered = current;
            return picked.path();
        });
        {
            // Answering false chooses another folder, so exportRace asks the picker and returns
            // the folder it wrote to.
            Answering other(false);
            QCOMPARE(race->exportRace(), picked.path());
        }
        QCOMPARE(offered, dataPath(QStringLiteral("EXPORT")));
        QCOMPARE(QDir(picked.path()).entryList(QDir::Files).size(), 4);
        QCOMPARE(exportFolder(), picked.path());
        // The picked folder is also written to the settings file, on the line at index
        // setting::ExportFolder - 1.
        QCOMPARE(readTextLines(settingsPath()).lines.value(setting::ExportFolder - 1), picked.path());

        // A file where the folder should be: no folder, for any user.
        const QString blocked = picked.filePath(QStringLiteral("blocked"));
        // A plain file named blocked stands where the picked path needs a folder, so blocked/out
        // can never be created.
        zvttest::writeAll(blocked, "x");
        setFolderPicker([&](const QString &) { return blocked + QStringLiteral("/out"); });
        {
            Answering other(false);
            QCOMPARE(race->exportRace(), QString());
        }
        QVERIFY2(tempform().temp21.caption.contains(QDir::toNativeSeparators(blocked)),
                 qPrintable(tempform().temp21.caption));
        // Counting hidden entries too makes sure no partial or temporary export was left beside
        // the four earlier files and the blocker.
        QCOMPARE(QDir(picked.path()).entryList(QDir::Files | QDir::Hidden).size(), 5); // the four and the file
        QCOMPARE(exportFolder(), blocked + QStringLiteral("/out")); // kept: the user may mend the folder

        // An empty path from the picker means nothing is written and exportRace returns an empty
        // string.
        setFolderPicker([](const QString &) { return QString(); }); // the dialog cancelled
        Answering other(false);
        QCOMPARE(race->exportRace(), QString());
        // Clearing the picker stops later code from calling this lambda, whose captured folders go
        // out of scope when the test ends.
        setFolderPicker({});
    }

    // The column titles come in the loaded language, on the race's standings
    // and on the series table.
    void tableTitles_inTheLoadedLanguage_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("raceTitles");
        QTest::addColumn<QStringList>("seriesTitles");
        QTest::newRow("german") << "1" << "german.lan"
                                << QStringList{"PL.", "FAHRER", "AUTO", "RUNDEN", "ZEIT", "BESTZEIT", "IN RD."}
                                << QStringList{"PL.", "FAHRER", "PKT.", "SIEGE", "RENNEN", "BESTZEIT"};
        QTest::newRow("spanish") << "3" << "spanish.lan"
                                 << QStringList{"POS.", "PILOTO", "COCHE", "VUELTAS", "TIEMPO", "MEJOR T.", "EN V."}
                                 << QStringList{"POS.", "PILOTO", "PTS.", "VICT.", "CARRERAS", "MEJOR T."};
        QTest::newRow("english") << "2" << "english.lan"
                                 << QStringList{"POS", "DRIVER NAME", "CAR", "LAPS", "TIME", "F. TIME", "F. LAP"}
                                 << QStringList{"POS", "DRIVER NAME", "PTS", "WINS", "RACES", "F. TIME"};
    }
    void tableTitles_inTheLoadedLanguage()
    {
        QFETCH(QString, setting);
        QFETCH(QString, file);
        QFETCH(QStringList, raceTitles);
        QFETCH(QStringList, seriesTitles);
        // Removing the file first means installShippedLanguage has to copy it again, for each
        // language, English included.
        QFile::remove(program->app.zvt(file)); // English is there already
        QVERIFY(program->app.installShippedLanguage(file));
        // The row's setting value is written into the configuration before loadlanguage(), so the
        // loaded language is the one in the row's file.
        configform().setupdata[11] = setting;
        loadlanguage();
        writeRaces(1);

        chosenRace() = 1;
        auto *race = open<RaceResultScreen>(QStringLiteral("raceresult"));
        QCOMPARE(RaceResultScreen::tableTitles(), raceTitles);
        auto *standings = race->findChild<QWidget *>(QStringLiteral("standings"));
        QVERIFY(standings);
        // The title band as drawn must match, pixel for pixel, a reference drawn from the expected
        // titles. The column starts are fractions of the width, one for each of the seven titles.
        QCOMPARE(drawnTitleLine(standings, 7),
                 titleLine(standings->size(), 7, {0.0, 0.07, 0.38, 0.60, 0.70, 0.80, 0.91}, raceTitles));

        auto *screen = open<SeriesScreen>(QStringLiteral("series"));
        // The series table only shows once a series exists, so one is made before its titles are
        // drawn.
        screen->newSeries(); // the titles show over a series' table
        QVERIFY(screen->current());
        QCOMPARE(SeriesScreen::tableTitles(), seriesTitles);
        auto *table = screen->findChild<QWidget *>(QStringLiteral("seriesTable"));
        QVERIFY(table);
        // The series table draws tableLines rows plus one line for the titles, and the band height
        // is based on that total.
        const int lines = SeriesScreen::tableLines + 1;
        QCOMPARE(drawnTitleLine(table, lines),
                 titleLine(table->size(), lines, {0.0, 0.08, 0.50, 0.62, 0.74, 0.86}, seriesTitles));
    }

    void series_madeNamedFilledCountedExportedDeleted()
    {
        // With three races, row 0 in the list is race 3, row 1 is race 2 and row 2 is race 1.
        writeRaces(3); // Ben wins all three; the third was abandoned
        auto *list = open<ResultsScreen>(QStringLiteral("results"));
        QMetaObject::invokeMethod(list->seriesButton(), "clicked");
        auto *screen = open<SeriesScreen>(QStringLiteral("series"));
        QVERIFY(!screen->current());
        QVERIFY(!screen->button(1)->isVisible()); // no RACES without a series

        // NEW makes a series named SERIES 1 with the default points and makes it current.
        QMetaObject::invokeMethod(screen->button(0), "clicked"); // NEW
        QVERIFY(screen->current());
        QCOMPARE(screen->current()->name, QStringLiteral("SERIES 1"));
        QCOMPARE(screen->current()->points, series::defaultPoints());

        // Typed on the on-screen keyboard: the name, then ENT to the points.
        QMetaObject::invokeMethod(screen->keyboardButton(), "clicked");
        QVERIFY(screen->keyboard()->isVisible());
        screen->nameField()->clear();
        for (int key : {7, 14, 27}) // C O P
            screen->keyboard()->press(key);
        // ENT commits the typed name and moves on to the points field.
        screen->keyboard()->press(OnScreenKeyboard::keyENT);
        QCOMPARE(screen->current()->name, QStringLiteral("COP"));
        screen->pointsField()->setText(QStringLiteral("25, 18"));
        // The points are only taken when the field emits entered(). The list is parsed from
        // comma-separated numbers, spaces allowed.
        emit screen->pointsField()->entered();
        QCOMPARE(screen->current()->points, (QVector<int>{25, 18}));

        // Bad points are told and put back, never stored.
        screen->pointsField()->setText(QStringLiteral("25;x"));
        emit screen->pointsField()->entered();
        QVERIFY(tempform().temp21.caption.contains(QStringLiteral("WHOLE NUMBERS")));
        // After a bad entry the field goes back to the stored points, written without spaces.
        QCOMPARE(screen->pointsField()->text(), QStringLiteral("25,18"));

        // RACES: the list chooses; tapping puts races 1 and 2 in and takes 3 out again.
        QMetaObject::invokeMethod(screen->button(1), "clicked");
        list = open<ResultsScreen>(QStringLiteral("results"));
        QVERIFY(list->choosingFor() != 0);
        QVERIFY(!list->seriesButton()->isVisible());
        QCOMPARE(list->menuButton()->caption(), QStringLiteral("DONE"));
        // A tap toggles a race: rows 0, 1 and 2 put races 3, 2 and 1 in, and the second tap on row
        // 0 takes race 3 out again, leaving races 1 and 2.
        for (int n : {0, 1, 2, 0})
            list->openRow(n);
        QVERIFY(!list->inSeries(0) && list->inSeries(1) && list->inSeries(2));
        // A chosen row starts with a checked ballot box character.
        QVERIFY(list->row(1)->findChild<HoverLabel *>()->text().startsWith(QChar(0x2611)));
        QVERIFY(!list->isClosing()); // choosing never opens a race
        QMetaObject::invokeMethod(list->menuButton(), "clicked");
        screen = open<SeriesScreen>(QStringLiteral("series"));
        QCOMPARE(screen->current()->races, (QVector<qint64>{1, 2}));
        // Ben won both: 2 x 25; Anna second in both: 2 x 18.
        QCOMPARE(screen->table().size(), 2);
        QCOMPARE(screen->table().at(0).driver, QStringLiteral("Ben"));
        QCOMPARE(screen->table().at(0).points, 50);
        QCOMPARE(screen->table().at(0).wins, 2);
        QCOMPARE(screen->table().at(1).points, 36);
        // New points count at once.
        screen->pointsField()->setText(QStringLiteral("3,1"));
        emit screen->pointsField()->entered();
        QCOMPARE(screen->table().at(0).points, 6);
        QCOMPARE(screen->table().at(1).points, 2);

        // The join button toggles addNewRaces on the current series, and its caption follows the
        // setting.
        QMetaObject::invokeMethod(screen->joinButton(), "clicked");
        QVERIFY(screen->current()->addNewRaces);
        QCOMPARE(screen->joinButton()->caption(), QStringLiteral("NEW RACES JOIN: YES"));

        // A second series may not take the first one's name.
        QMetaObject::invokeMethod(screen->button(0), "clicked");
        QCOMPARE(screen->all().size(), 2);
        // The name check ignores case, so "cop" clashes with COP. The new series keeps SERIES 2.
        screen->nameField()->setText(QStringLiteral("cop"));
        emit screen->nameField()->entered();
        QVERIFY(tempform().temp21.caption.contains(QStringLiteral("NAME OF ITS OWN")));
        QCOMPARE(screen->current()->name, QStringLiteral("SERIES 2"));
        QMetaObject::invokeMethod(screen->prevButton(), "clicked");
        QCOMPARE(screen->current()->name, QStringLiteral("COP"));

        QTemporaryDir folder;
        // The export folder is set directly in the configuration, so exporting with the answer
        // true writes into this temporary folder.
        configform().setupdata[setting::ExportFolder] = folder.path();
        {
            Answering into(true);
            QCOMPARE(screen->exportSeries(), folder.path());
        }
        const QString id = QString::number(screen->current()->id);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
                 (QStringList{"series-" + id + "-standings.csv", "series-" + id + ".json", "series-" + id + ".pdf"}));
        const QByteArray csv = zvttest::readAll(folder.filePath("series-" + id + "-standings.csv"));
        // The CSV line reads: place 1, Ben, 6 points (two wins under 3,1), 2 wins, 2 races, best
        // time 3.800 (4000 - 100 x 2 ms).
        QVERIFY2(csv.contains("1,Ben,6,2,2,3.800"), csv.constData());

        {
            Answering no(false);
            // Button 3 deletes the current series after asking. No keeps both series; yes removes
            // COP and makes SERIES 2 current.
            QMetaObject::invokeMethod(screen->button(3), "clicked");
            QCOMPARE(no.questions.size(), 1);
            QCOMPARE(screen->all().size(), 2);
        }
        Answering yes(true);
        QMetaObject::invokeMethod(screen->button(3), "clicked");
        QCOMPARE(screen->all().size(), 1);
        QCOMPARE(screen->current()->name, QStringLiteral("SERIES 2"));
        ResultsDb db;
        // Deleting a series leaves the archive alone, so all three races are still listed.
        QCOMPARE(raceresults::list(db.db()).size(), 3); // the races stay
    }
};

QTEST_MAIN(TestResultScreens)
#include "test_resultscreens.moc"
