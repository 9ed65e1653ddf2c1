// The announcer over the race events: a replayed race is told in order, by
// the queue's rules, in each language; precedence sounds hold it; the
// groups and the switch are obeyed; an engine that cannot speak is told
// once and costs the race nothing.
#include "culink/crossingtrace.h"
#include "fakespeechengine.h"
#include "speechtimeline.h"
#include "race/replay.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/settings.h"
#include "shell/sound.h"
#include "speech/announcer.h"
#include "speech/precedencesounds.h"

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

// Six cars close together, twelve laps of about four seconds with some
// spread and now and then a car off the track (places change, fastest
// laps fall), two cars low on fuel, and
// the CU's start light before it all: every light on until the start
// button, then the five pairs a second apart, out at lightsOutMs.
constexpr qint64 lightsOutMs = 9000;
CuTrace sixCarRace()
{
    std::multimap<qint64, int> crossings;
    const qint64 pace[6] = {3950, 3970, 3990, 4010, 4040, 4080};
    quint32 seed = 12345;
    auto random = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return qint64((seed >> 16) % quint32(below));
    };
    for (int car = 1; car <= 6; ++car) {
        qint64 t = lightsOutMs + 300 + car * 70;
        crossings.insert({t, car});
        for (int lap = 1; lap <= 12; ++lap) {
            const qint64 offTrack = random(10) == 0 ? 2500 : 0;
            crossings.insert({t += pace[car - 1] + random(801) - 400 + (lap == 1 ? 400 : 0) + offTrack, car});
        }
    }
    auto fuel = [](qint64 ms) {
        return std::array<int, 6>{15, 15, 15, ms >= 30000 ? 3 : 12, 15, ms >= 38000 ? 2 : 12};
    };
    CuTrace trace = zvttest::crossingTrace(crossings, 80000, -1, -1, fuel);
    for (CuTraceEvent &ev : trace.events) {
        if (ev.ms < lightsOutMs)
            ev.bytes = zvttest::statusMessage(fuel(ev.ms), ev.ms < 4000 ? 1 : 2 + int((ev.ms - 4000) / 1000));
    }
    return trace;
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
    // the fastest lap and the quiet gap after it, and is still said.
    void replayedRace_toldInOrderOneAtATimeWithGaps()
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
        QVector<Announcement::Kind> kinds;
        o.attach = [&](RaceEvents &raceEvents) {
            announcer = std::make_unique<Announcer>(raceEvents, &engine);
            announcer->setSettings(allOn());
            QObject::connect(announcer.get(), &Announcer::announced,
                             [&kinds](const Announcement &a) { kinds.append(a.kind); });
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
            "Ben, fuel low",
            "Connection to the track lost",
            "Connection to the track is back",
            "Cleo, fuel low",
            "Last lap",
            "Ben, fuel low",
            "Anna wins",
            "Second: Ben. Third: Cleo",
        };
        QCOMPARE(engine.texts(), expected);
        // Each was said or taken back for a newer one: none went missing.
        QCOMPARE(announcer->dropped(), 0);
        QCOMPARE(announcer->made(), expected.size() + announcer->discarded());
        // One at a time, each after the one before had ended; the quiet gap
        // before each that can wait.
        QCOMPARE(kinds.size(), engine.said.size());
        for (int i = 1; i < engine.said.size(); ++i) {
            const qint64 quiet = AnnouncementQueue::skipsTheGap(kinds.at(i)) ? 0 : AnnouncementQueue::quietGapMs;
            QVERIFY2(engine.said.at(i).atMs >= engine.said.at(i - 1).endMs + quiet, qPrintable(engine.said.at(i).text));
        }
    }

    // The budget over a whole race: a six-car race of twelve laps with the
    // CU's start light before it and the result ceremony's cheer after it.
    // Speech fills at most 35 % of the race, never a precedence sound or
    // the start light's countdown, and still tells a leader change, a
    // fastest lap, the last lap and the winner and podium (after the
    // cheer, whole).
    void sixCarRace_speechWithinBudgetNeverOverPrecedenceSounds_data()
    {
        QTest::addColumn<qint64>("msPerCharacter");
        // espeak-ng's default voice, as measured on docs/announcements-en.wav.
        QTest::newRow("usual voice") << qint64(65);
        QTest::newRow("slow voice") << qint64(120);
    }
    void sixCarRace_speechWithinBudgetNeverOverPrecedenceSounds()
    {
        QFETCH(qint64, msPerCharacter);
        FakeSpeechEngine engine;
        engine.msPerCharacter = msPerCharacter;
        std::unique_ptr<Announcer> announcer;
        zvttest::SoundTimeline sounds([&](qint64 ms) {
            if (announcer)
                announcer->holdFor(ms);
        });
        ReplayOptions o;
        o.laps = QStringLiteral("12");
        o.drivers = QStringList{"Anna\tRed\t1\t", "Ben\tBlue\t2\t", "Cleo\tGreen\t3\t",
                                "Dana\tWhite\t4\t", "Emil\tBlack\t5\t", "Finn\tPink\t6\t"};
        o.attach = [&](RaceEvents &raceEvents) {
            announcer = std::make_unique<Announcer>(raceEvents, &engine);
            announcer->setSettings(allOn());
            // As the program wires it: the ceremony opens with the cheer
            // right after the race's end.
            announcer->setResultHoldMs(precedence::holdMs(precedence::cheer, sounds.lengthMs(precedence::cheer)));
            QObject::connect(&raceEvents, &RaceEvents::raceEnded, [] { playsound(precedence::cheer, 102); });
        };
        o.tick = [&](qint64) { engine.tick(); };
        o.detach = [&] {
            // The program goes on after the race: 15 s more on the same clock.
            for (int i = 0; i < 1500; ++i) {
                zvt::clock().sleepMs(10);
                engine.tick();
            }
        };
        const ReplayOutcome out = runReplay(sixCarRace(), o);
        QCOMPARE(out.error, QString());
        QVERIFY(out.ended);

        const QVector<zvttest::TimeWindow> speech = zvttest::speechWindows(engine);
        const QVector<zvttest::TimeWindow> quiet = sounds.quietWindows();
        qint64 spokenInRace = 0;
        QStringList timeline;
        for (const zvttest::TimeWindow &w : speech) {
            spokenInRace += w.within(0, out.endMs);
            timeline << QStringLiteral("%1-%2 %3").arg(w.fromMs).arg(w.toMs).arg(w.what);
            for (const zvttest::TimeWindow &q : quiet)
                QVERIFY2(!w.overlaps(q), qPrintable(QStringLiteral("\"%1\" %2-%3 over %4 %5-%6")
                                                        .arg(w.what).arg(w.fromMs).arg(w.toMs)
                                                        .arg(q.what).arg(q.fromMs).arg(q.toMs)));
        }
        const double share = double(spokenInRace) / double(out.endMs);
        qInfo("race %lld ms, speech %lld ms (%.1f %%), %d said, %d dropped, %d replaced\n%s", out.endMs,
              spokenInRace, 100 * share, int(speech.size()), announcer->dropped(), announcer->discarded(),
              qPrintable(timeline.join('\n')));
        QVERIFY2(share <= 0.35, qPrintable(QString::number(100 * share)));
        QVERIFY(std::any_of(quiet.begin(), quiet.end(), [](const auto &q) { return q.what == "start light"; }));
        QVERIFY(std::any_of(quiet.begin(), quiet.end(), [](const auto &q) { return q.what == precedence::cheer; }));

        const QStringList said = engine.texts();
        QVERIFY(!said.filter(QRegularExpression(" leads$")).isEmpty());
        QVERIFY(!said.filter(QRegularExpression("^Fastest lap: ")).isEmpty());
        QVERIFY(said.contains("Last lap"));
        QVERIFY(said.filter(QRegularExpression("^Race (paused|resumed)")).isEmpty()); // the start light is no pause
        // The winner and the podium close it, after the cheer and whole.
        const QStringList podium = out.lines.filter(QRegularExpression("^POS\t[123]\t"));
        QCOMPARE(podium.size(), 3);
        auto driver = [&podium](int place) { return podium.at(place - 1).section('\t', 2, 2); };
        QCOMPARE(said.mid(said.size() - 2), (QStringList{driver(1) + " wins",
                                                         "Second: " + driver(2) + ". Third: " + driver(3)}));
        const zvttest::TimeWindow cheer = *std::find_if(quiet.begin(), quiet.end(),
                                                         [](const auto &q) { return q.what == precedence::cheer; });
        const auto &winner = engine.said.at(said.size() - 2);
        QVERIFY(winner.atMs >= cheer.toMs);
        QCOMPARE(winner.endMs - winner.atMs, engine.msPerCharacter * winner.text.size());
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
            clk.advance(AnnouncementQueue::quietGapMs); // past the gap after the one before
            engine.tick();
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

    // The race director's decisions, said in the language, the reason
    // picked or typed; not at all with their group off.
    void decisions_saidInTheLanguageUnderTheirOwnSwitch_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("groupOn");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("German") << 1 << true
                                << QStringList{"Strafe, zehn Sekunden, Anna, frühstart", "Ben ist disqualifiziert, abkürzung",
                                               "Entscheidung zurückgenommen, Ben"};
        QTest::newRow("English") << 2 << true
                                 << QStringList{"Penalty, ten seconds, Anna, jump start", "Ben is disqualified, abkürzung",
                                                "Decision withdrawn, Ben"};
        QTest::newRow("Spanish") << 3 << true
                                 << QStringList{"Sanción, diez segundos, Anna, salida falsa",
                                                "Ben queda descalificado, abkürzung", "Decisión retirada, Ben"};
        QTest::newRow("group off") << 2 << false << QStringList{};
    }
    void decisions_saidInTheLanguageUnderTheirOwnSwitch()
    {
        QFETCH(int, language);
        QFETCH(bool, groupOn);
        QFETCH(QStringList, expected);
        useLanguage(language);
        ManualClock clk;
        setClock(&clk);
        RaceEvents events;
        FakeSpeechEngine engine;
        engine.msPerCharacter = 0;
        Announcer a(events, &engine);
        SpeechSettings settings = allOn();
        settings.groups[SpeechSettings::Race] = false; // the start is not said
        settings.groups[SpeechSettings::Decisions] = groupOn;
        a.setSettings(settings);
        emit events.raceStarted(startOf(3, 12, 0));
        Decision penalty;
        penalty.kind = Decision::Kind::TimePenalty;
        penalty.row = 1;
        penalty.ms = 10000;
        penalty.reason = QStringLiteral("jump start");
        Decision dsq;
        dsq.kind = Decision::Kind::Disqualify;
        dsq.row = 2;
        dsq.reason = QString::fromUtf8("Abkürzung");
        Decision undo;
        undo.kind = Decision::Kind::Undo;
        undo.row = 2;
        undo.undoes = 2;
        for (const Decision &d : {penalty, dsq, undo}) {
            emit events.decided(d);
            clk.advance(AnnouncementQueue::quietGapMs);
            engine.tick();
            engine.tick();
        }
        QCOMPARE(engine.texts(), expected);
    }

    // The countdown and the cheer take precedence: what is being said is
    // cut, nothing starts until the hold is over, and what waited longer
    // than it may by then is dropped. The result waits for the cheer that
    // follows the race's end: the cheer cuts nothing, the winner is said
    // whole after it.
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
        QCOMPARE(engine.said.last().endMs, clk.nowMs()); // cut
        LapCount lap;
        lap.row = 2;
        lap.lap = 2;
        emit events.lapCounted(lap); // "ten laps to go": news of the moment
        clk.advance(2000);
        emit events.leaderChanged(1);
        clk.advance(1000);
        engine.tick();
        QCOMPARE(engine.said.size(), 1); // held
        clk.advance(1001);
        QTRY_COMPARE(engine.said.size(), 2); // the hold's timer ran out
        QCOMPARE(engine.said.last().text, QStringLiteral("Anna leads"));
        QCOMPARE(a.dropped(), 1); // the laps to go, 4 s old

        QVector<StandingLine> standings(1);
        standings[0] = {1, 2, "Ben", "", 12, 50000, 3300, 4, false};
        clk.advance(5000);
        engine.tick(); // "Anna leads" is over
        const int stops = engine.stops;
        a.setResultHoldMs(2740);
        emit events.raceEnded(standings, 50000);
        a.holdFor(2740); // the ceremony's cheer, right after
        QCOMPARE(engine.stops, stops); // nothing to cut
        QCOMPARE(engine.said.size(), 2);
        clk.advance(2739);
        engine.tick();
        QCOMPARE(engine.said.size(), 2);
        clk.advance(1);
        engine.tick();
        QCOMPARE(engine.said.size(), 3);
        QCOMPARE(engine.said.last().text, QStringLiteral("Ben wins"));
        clk.advance(1000);
        engine.tick();
        QCOMPARE(engine.said.at(2).endMs - engine.said.at(2).atMs, engine.msPerCharacter * 8); // whole
    }

    // The positions every 1, 2 or 5 minutes of race time, off by default:
    // said when the race time passes each whole period; a pause stops the
    // race time, and nothing is said while it lasts (the clock event goes
    // on here, as a view's might).
    void positions_everyFewMinutesOfRaceTime_data()
    {
        QTest::addColumn<int>("minutes");    // -1: the settings as they come
        QTest::addColumn<int>("pausedFrom"); // clock seconds; -1: no pause
        QTest::addColumn<int>("pausedTo");
        QTest::addColumn<QList<int>>("said"); // at these seconds of race time
        QTest::newRow("off by default") << -1 << -1 << -1 << QList<int>{};
        QTest::newRow("off") << 0 << -1 << -1 << QList<int>{};
        QTest::newRow("every minute") << 1 << -1 << -1 << QList<int>{60, 120, 180, 240, 300};
        QTest::newRow("every 2 minutes") << 2 << -1 << -1 << QList<int>{120, 240};
        QTest::newRow("every 5 minutes") << 5 << -1 << -1 << QList<int>{300};
        QTest::newRow("every minute, paused 50 s") << 1 << 50 << 100 << QList<int>{60, 120, 180, 240};
        QTest::newRow("every 2 minutes, paused over the time") << 2 << 110 << 130 << QList<int>{120, 240};
    }
    void positions_everyFewMinutesOfRaceTime()
    {
        QFETCH(int, minutes);
        QFETCH(int, pausedFrom);
        QFETCH(int, pausedTo);
        QFETCH(QList<int>, said);
        ManualClock clk;
        setClock(&clk);
        RaceEvents events;
        FakeSpeechEngine engine;
        engine.msPerCharacter = 0;
        Announcer a(events, &engine);
        SpeechSettings s = allOn();
        if (minutes >= 0)
            s.positionsEveryMinutes = minutes;
        a.setSettings(s);
        emit events.raceStarted(startOf(1, 0, 600000));
        for (int row : {2, 1, 3}) {
            LapCount lap;
            lap.row = row;
            lap.lap = 1;
            lap.place = row == 2 ? 1 : row == 1 ? 2 : 3;
            emit events.lapCounted(lap);
        }
        QList<int> got;
        qint64 raceMs = 0;
        bool paused = false;
        for (int second = 1; second <= 330; ++second) {
            clk.advance(1000);
            if (!paused)
                raceMs += 1000;
            if (second == pausedFrom) {
                paused = true;
                emit events.paused(raceMs);
            } else if (second == pausedTo) {
                paused = false;
                emit events.resumed(raceMs);
            }
            const int before = engine.said.size();
            emit events.raceClockChanged();
            engine.tick();
            engine.tick();
            for (int i = before; i < engine.said.size(); ++i) {
                if (engine.said.at(i).text == QLatin1String("Ben leads, Anna second, Cleo third")) {
                    QVERIFY2(!paused, qPrintable(QString::number(second)));
                    got << int(raceMs / 1000);
                }
            }
        }
        QCOMPARE(got, said);
    }

    // The positions as the laps placed the cars (a lap's car goes to its
    // place, the ones it passed move down), up to three, in each language.
    void positions_placedByTheLaps_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("German") << 1 << QStringList{"Ben führt", "Ben führt, Anna Zweiter",
                                                     "Cleo führt, Ben Zweiter, Anna Dritter"};
        QTest::newRow("English") << 2 << QStringList{"Ben leads", "Ben leads, Anna second",
                                                      "Cleo leads, Ben second, Anna third"};
        QTest::newRow("Spanish") << 3 << QStringList{"Ben lidera", "Ben lidera, Anna segundo",
                                                      "Cleo lidera, Ben segundo, Anna tercero"};
    }
    void positions_placedByTheLaps()
    {
        QFETCH(int, language);
        QFETCH(QStringList, expected);
        useLanguage(language);
        ManualClock clk;
        setClock(&clk);
        RaceEvents events;
        FakeSpeechEngine engine;
        engine.msPerCharacter = 0;
        Announcer a(events, &engine);
        SpeechSettings s = allOn();
        s.positionsEveryMinutes = 1;
        a.setSettings(s);
        emit events.raceStarted(startOf(1, 0, 600000));
        engine.tick(); // the start said
        qint64 raceMs = 0;
        QStringList got;
        // Each step: the laps, then a minute on; what the minute's call said.
        const QVector<QVector<QPair<int, int>>> steps{{{2, 1}}, {{1, 2}}, {{3, 1}}}; // row, place
        for (const auto &laps : steps) {
            for (const auto &[row, place] : laps) {
                LapCount lap;
                lap.row = row;
                lap.lap = 1;
                lap.place = place;
                lap.raceMs = raceMs;
                emit events.lapCounted(lap);
            }
            clk.advance(60000);
            raceMs += 60000;
            emit events.raceClockChanged();
            engine.tick();
            engine.tick();
            got << engine.said.last().text;
        }
        QCOMPARE(got, expected);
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
        emit events.raceResumed(startOf(3, 12, 0), 50000, ResumePoint{});
        QCOMPARE(engine.texts().last(), QStringLiteral("Race resumed"));
    }

    // setup.dat's lines as the announcer reads them: an older file (no
    // lines), garbage and numbers out of range give safe values.
    void settings_fromSetupDat_data()
    {
        QTest::addColumn<QStringList>("lines"); // lines 18-23
        QTest::addColumn<QString>("read");      // on, voice, rate, volume, groups, positions
        QTest::newRow("older file: defaults") << QStringList{} << "1||0|100|11111|0";
        QTest::newRow("blank lines: defaults") << QStringList{"", "", "", "", "", ""} << "1||0|100|11111|0";
        QTest::newRow("as saved") << QStringList{"1", "German+Anna", "-3", "70", "1010", "2"}
                                  << "0|German+Anna|-3|70|10101|2";
        QTest::newRow("clamped") << QStringList{"0", " x ", "25", "-4", "0", " 5 "} << "1|x|10|0|01111|5";
        QTest::newRow("garbage") << QStringList{"yes", "", "fast", "loud", "ab0", "often"} << "1||0|100|11011|0";
        QTest::newRow("positions every minute") << QStringList{"", "", "", "", "", "1"} << "1||0|100|11111|1";
        QTest::newRow("positions not a choice") << QStringList{"", "", "", "", "", "3"} << "1||0|100|11111|0";
        QTest::newRow("positions below 0") << QStringList{"", "", "", "", "", "-2"} << "1||0|100|11111|0";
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
                              QString::number(s.voice.volume), groups, QString::number(s.positionsEveryMinutes)})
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
