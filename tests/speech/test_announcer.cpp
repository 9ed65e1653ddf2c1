// The announcer over the race events: a replayed race is told in order, by
// the queue's rules, in each language; precedence sounds hold it; the
// groups and the switch are obeyed; an engine that cannot speak is told
// once and costs the race nothing.
#include "culink/crossingtrace.h"
#include "fakespeechengine.h"
#include "race/replay.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/settings.h"
#include "speech/announcer.h"

#include <QSignalSpy>
#include <QtTest>
#include <map>

using namespace zvt;
using zvttest::FakeSpeechEngine;

namespace {
struct Car {
    int car;
    qint64 startMs;
    QVector<qint64> laps;
};

// The crossings of cars that start at their time and then drive their laps.
std::multimap<qint64, int> crossingsOf(const QVector<Car> &cars)
{
    std::multimap<qint64, int> crossings;
    for (const Car &c : cars) {
        qint64 t = c.startMs;
        crossings.insert({t, c.car});
        for (qint64 lap : c.laps)
            crossings.insert({t += lap, c.car});
    }
    return crossings;
}

QVector<qint64> laps(int count, qint64 ms)
{
    return QVector<qint64>(count, ms);
}

void useLanguage(int language)
{
    configform().setupdata[setting::Language] = QString::number(language);
    configform().langlist.clear(); // the built-in texts of that language
}

RaceStart startOf(int modeEntry, int targetLaps, qint64 raceTimeMs)
{
    RaceStart s;
    s.modeEntry = modeEntry;
    s.targetLaps = targetLaps;
    s.raceTimeMs = raceTimeMs;
    for (int row = 1; row <= 3; ++row) {
        RaceEntry e;
        e.row = row;
        e.car = row;
        e.driver = QStringList{"Anna", "Ben", "Cleo"}.at(row - 1);
        s.entries.append(e);
    }
    return s;
}

SpeechSettings allOn()
{
    SpeechSettings s;
    s.voice.language = configform().setupdata.intValue(setting::Language);
    return s;
}
}

class TestAnnouncer : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        configform().setupdata.resetToDefaults();
        useLanguage(2);
    }
    void cleanup() { setClock(nullptr); }

    // A twelve-lap race of three cars: a leader change, the laps to go, a
    // fastest lap, low fuel (twice for one car: it was refilled), the CU
    // silent for two seconds, the last lap, the winner and the podium. The
    // engine takes 120 ms a character: Ben's first low fuel waits behind
    // the fastest lap for more than 3 s and is dropped.
    void replayedRace_toldInOrderStaleOnesDropped()
    {
        const QVector<Car> cars{
            {1, 1000, {4000, 4000, 4000, 4000, 3600, 4000, 4000, 4000, 4000, 4000, 4000, 4000}},
            {2, 1100, QVector<qint64>{3800, 4300} + laps(10, 4100)},
            {3, 1200, laps(12, 4500)},
        };
        auto fuel = [](qint64 ms) {
            const int ben = ms >= 45000 ? 2 : ms >= 40000 ? 15 : ms >= 21000 ? 3 : 15;
            return std::array<int, 6>{15, ben, ms >= 35000 ? 3 : 15, 15, 15, 15};
        };
        const CuTrace trace = zvttest::crossingTrace(crossingsOf(cars), 56000, 30000, 32000, fuel);

        RaceEvents events; // replaced by the replay's own
        FakeSpeechEngine engine;
        engine.msPerCharacter = 120;
        std::unique_ptr<Announcer> announcer;
        ReplayOptions o;
        o.laps = QStringLiteral("12");
        o.drivers = QStringList{"Anna\tRed\t1\t", "Ben\tBlue\t2\t", "Cleo\tGreen\t3\t"};
        o.attach = [&](RaceEvents &raceEvents) {
            announcer = std::make_unique<Announcer>(raceEvents, &engine);
            announcer->setSettings(allOn());
        };
        o.tick = [&](qint64) { engine.tick(); };
        o.detach = [&] {
            // The program speaks on after the race: what waits is said.
            for (int i = 0; i < 10 && engine.busy(); ++i)
                engine.stop();
        };
        const ReplayOutcome out = runReplay(trace, o);
        QCOMPARE(out.error, QString());
        QVERIFY(out.ended);

        const QStringList expected{
            "Single race, twelve laps",
            "Ben leads",
            "ten laps to go",
            "Anna leads",
            "Fastest lap: Anna, three point six zero zero",
            "Connection to the track lost",
            "Connection to the track is back",
            "Cleo, fuel low",
            "Last lap",
            "Ben, fuel low",
            "Anna wins",
            "Second: Ben. Third: Cleo",
        };
        QCOMPARE(engine.texts(), expected);
        // Each was said, dropped stale (Ben's first low fuel) or taken back
        // for a newer one: none went missing.
        QCOMPARE(announcer->dropped(), 1);
        QCOMPARE(announcer->made(), expected.size() + announcer->dropped() + announcer->discarded());
        // One at a time: each began after the one before had ended.
        for (int i = 1; i < engine.said.size(); ++i) {
            const auto &before = engine.said.at(i - 1);
            QVERIFY2(engine.said.at(i).atMs >= before.atMs + engine.msPerCharacter * before.text.size()
                         || i == engine.said.size() - 1,
                     qPrintable(engine.said.at(i).text));
        }
    }

    // The words of each language, from the built-in texts (a language file
    // without them falls back to these).
    void wording_inEachLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("German") << 1
                                << QStringList{"Einzelrennen, zwölf Runden", "Training, fünf Minuten",
                                               "Schnellste Runde: Ben, drei Komma vier null sieben",
                                               "Streckenrekord! Ben, drei Komma drei null null",
                                               "Anna ist ausgeschieden", "Noch zwanzig Runden",
                                               "Cleo gewinnt", "Zweiter: Ben"};
        QTest::newRow("English") << 2
                                 << QStringList{"Single race, twelve laps", "Training, five minutes",
                                                "Fastest lap: Ben, three point four zero seven",
                                                "Track record! Ben, three point three zero zero", "Anna is out",
                                                "twenty laps to go", "Cleo wins", "Second: Ben"};
        QTest::newRow("Spanish") << 3
                                 << QStringList{"Carrera individual, doce vueltas", "Entrenamiento, cinco minutos",
                                                "Vuelta rápida: Ben, tres coma cuatro cero siete",
                                                "¡Récord de la pista! Ben, tres coma tres cero cero",
                                                "Anna queda eliminado", "Quedan veinte vueltas", "Cleo gana",
                                                "Segundo: Ben"};
    }
    void wording_inEachLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, expected);
        useLanguage(language);
        ManualClock clk;
        setClock(&clk);
        RaceEvents events;
        FakeSpeechEngine engine;
        engine.msPerCharacter = 0; // each text done at the next look
        Announcer a(events, &engine);
        a.setSettings(allOn());
        auto say = [&](const std::function<void()> &what) {
            what();
            engine.tick();
        };
        say([&] { emit events.raceStarted(startOf(3, 12, 0)); });
        say([&] { emit events.raceStarted(startOf(1, 0, 300000)); });
        say([&] { emit events.raceStarted(startOf(3, 22, 0)); });
        say([&] { emit events.fastestLap(2, 3500, 1); }); // the race's first: not told
        say([&] { emit events.fastestLap(2, 3407, 2); });
        say([&] { emit events.recordLap(2, 3300, RaceEvents::Record::AllTime, 3350); });
        say([&] { emit events.fastestLap(2, 3300, 3); }); // the same lap: the record said it
        say([&] { emit events.carOut(1, RaceEvents::OutReason::TooSlow, 9000); });
        say([&] { emit events.carOut(3, RaceEvents::OutReason::Finished, 9000); }); // not told
        LapCount lap;
        lap.row = 1;
        lap.lap = 2;
        say([&] { emit events.lapCounted(lap); });
        QVector<StandingLine> standings(2);
        standings[0] = {1, 3, "Cleo", "", 22, 90000, 3300, 4, false};
        standings[1] = {2, 2, "Ben", "", 22, 91000, 3400, 5, false};
        say([&] { emit events.raceEnded(standings, 91000); });
        engine.tick();
        QStringList got = engine.texts();
        got.removeAt(2); // the third start, for the laps to go
        QCOMPARE(got, expected);
    }

    // The countdown and the cheer take precedence: what is being said is
    // cut, nothing starts until the hold is over, and what waited longer
    // than 3 s by then is dropped (never the finish).
    void precedenceSound_holdsCutsAndDrops()
    {
        ManualClock clk;
        setClock(&clk);
        RaceEvents events;
        FakeSpeechEngine engine;
        Announcer a(events, &engine);
        a.setSettings(allOn());
        emit events.raceStarted(startOf(3, 12, 0));
        QCOMPARE(engine.said.size(), 1);
        a.holdFor(4000); // the start light countdown
        QCOMPARE(engine.stops, 1);
        clk.advance(2000);
        emit events.leaderChanged(1);
        clk.advance(1000);
        engine.tick();
        QCOMPARE(engine.said.size(), 1); // held
        clk.advance(1001);
        QTRY_COMPARE(engine.said.size(), 2); // the hold's timer ran out
        QCOMPARE(engine.said.last().text, QStringLiteral("Anna leads"));

        QVector<StandingLine> standings(1);
        standings[0] = {1, 2, "Ben", "", 12, 50000, 3300, 4, false};
        engine.stop();
        a.holdFor(10000); // the cheer
        emit events.raceEnded(standings, 50000);
        emit events.leaderChanged(2);
        clk.advance(10001);
        QTRY_COMPARE(engine.said.size(), 3);
        QCOMPARE(engine.said.last().text, QStringLiteral("Ben wins")); // 10 s late, still said
        clk.advance(500);
        engine.tick();
        QCOMPARE(engine.said.size(), 3); // "Ben leads" was 10 s old
        QCOMPARE(a.dropped(), 1);
    }

    // Off, or a group off: nothing of it is said; the sample is said on demand.
    void settings_switchAndGroupsObeyed()
    {
        ManualClock clk;
        setClock(&clk);
        RaceEvents events;
        FakeSpeechEngine engine;
        engine.msPerCharacter = 0;
        Announcer a(events, &engine);
        SpeechSettings s = allOn();
        s.groups[SpeechSettings::Race] = false;
        s.groups[SpeechSettings::Fuel] = false;
        a.setSettings(s);
        emit events.raceStarted(startOf(3, 12, 0));
        emit events.leaderChanged(1);
        LapCount lap;
        lap.row = 2;
        lap.lap = 2;
        lap.fuel = 1;
        emit events.lapCounted(lap);
        engine.tick();
        QCOMPARE(engine.texts(), QStringList{"ten laps to go"});
        s.on = false;
        a.setSettings(s);
        lap.lap = 11;
        emit events.lapCounted(lap);
        engine.tick();
        QCOMPARE(engine.said.size(), 1);
        a.sample();
        QCOMPARE(engine.texts().last(), QStringLiteral("This is how the announcements sound."));
        // The voice goes to the engine only when it changed.
        const int configured = engine.configured.size();
        a.setSettings(s);
        QCOMPARE(engine.configured.size(), configured);
        s.voice.voice = QStringLiteral("Voice B");
        s.voice.rate = -3;
        a.setSettings(s);
        QCOMPARE(engine.configured.last().voice, QStringLiteral("Voice B"));
        QCOMPARE(engine.configured.last().rate, -3);
        QCOMPARE(a.voices(), engine.voices);
        // A race going on after the program was away says so.
        s.on = true;
        s.groups[SpeechSettings::Race] = true;
        a.setSettings(s);
        engine.tick();
        emit events.raceResumed(startOf(3, 12, 0), 50000);
        QCOMPARE(engine.texts().last(), QStringLiteral("Race resumed"));
    }

    // setup.dat's lines as the announcer reads them: an older file (no
    // lines), garbage and numbers out of range give safe values.
    void settings_fromSetupDat_data()
    {
        QTest::addColumn<QStringList>("lines"); // lines 18-22
        QTest::addColumn<QString>("read");      // on, voice, rate, volume, groups
        QTest::newRow("older file: defaults") << QStringList{} << "1||0|100|1111";
        QTest::newRow("blank lines: defaults") << QStringList{"", "", "", "", ""} << "1||0|100|1111";
        QTest::newRow("as saved") << QStringList{"1", "German+Anna", "-3", "70", "1010"} << "0|German+Anna|-3|70|1010";
        QTest::newRow("clamped") << QStringList{"0", " x ", "25", "-4", "0"} << "1|x|10|0|0111";
        QTest::newRow("garbage") << QStringList{"yes", "", "fast", "loud", "ab0"} << "1||0|100|1101";
    }
    void settings_fromSetupDat()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, read);
        Settings settings;
        for (int i = 0; i < lines.size(); ++i)
            settings[setting::SpeechOff + i] = lines.at(i);
        const SpeechSettings s = SpeechSettings::from(settings);
        QString groups;
        for (bool on : s.groups)
            groups += on ? '1' : '0';
        QCOMPARE(QStringList({s.on ? "1" : "0", s.voice.voice, QString::number(s.voice.rate),
                              QString::number(s.voice.volume), groups})
                     .join('|'),
                 read);
    }

    // An engine that cannot speak is told once; the race's events go on
    // and nothing is handed to it.
    void failedEngine_toldOnceAndSilent()
    {
        RaceEvents events;
        FakeSpeechEngine engine;
        engine.failWith = QStringLiteral("no speech engine on this system");
        Announcer a(events, &engine);
        QSignalSpy changed(&a, &Announcer::statusChanged);
        a.setSettings(allOn());
        QCOMPARE(a.availability(), Announcer::Availability::Unavailable);
        QCOMPARE(a.unavailableReason(), engine.failWith);
        emit engine.failed(QStringLiteral("again"));
        emit events.raceStarted(startOf(3, 12, 0));
        emit events.leaderChanged(1);
        a.sample();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(engine.said.size(), 0);
        QCOMPARE(a.unavailableReason(), engine.failWith);
    }
};

QTEST_GUILESS_MAIN(TestAnnouncer)
#include "test_announcer.moc"
