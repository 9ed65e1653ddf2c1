// The suspicious-lap watch: the rules at their edges, the off-track watch,
// and faults put into whole races (a synthetic one and the 24-hour trace):
// every one is to be found, with its kind and lap, and no clean lap flagged.
#include "race/lapsuspicion.h"
#include "culink/cumessage.h"
#include "endurancetrace.h"

#include <QElapsedTimer>
#include <QtTest>
#include <algorithm>

using namespace zvt;
using Kind = LapSuspicion::Kind;

Q_DECLARE_METATYPE(QVector<qint64>)

namespace {
constexpr int kNone = -1; // no flag expected

QString kindName(int kind)
{
    switch (kind) {
    case int(Kind::Phantom): return QStringLiteral("phantom");
    case int(Kind::Missed): return QStringLiteral("missed");
    case int(Kind::OffTrack): return QStringLiteral("off track");
    }
    return QStringLiteral("none");
}

// A small seeded generator of our own: the same figures on every platform.
class Rng {
public:
    explicit Rng(quint32 seed) : m_s(seed ? seed : 1) {}
    quint32 next()
    {
        m_s ^= m_s << 13;
        m_s ^= m_s >> 17;
        m_s ^= m_s << 5;
        return m_s;
    }
    int below(int n) { return int(next() % quint32(n)); }

private:
    quint32 m_s;
};

// A car's crossings (race ms, the first one its start) and what the lap
// ending at each is to be flagged as.
struct CarLaps {
    QVector<qint64> crossings;
    QVector<int> expect; // per crossing; [0] unused
};

struct Tally {
    int injected = 0;
    int hits = 0;
    int misses = 0;
    int falseAlarms = 0;
};

// Faults put into one car's clean crossings, spread out: the first at lap
// firstLap or later, then one every gap..2*gap laps. A phantom crossing cuts
// one lap L into f*L and (1-f)*L (f 0.05..0.4, the short piece first or
// last); a missed crossing merges two laps. Only laps marked ordinary are
// touched (a deslot may make a merged pair longer than two laps).
CarLaps inject(const QVector<qint64> &clean, const QVector<bool> &ordinary, Rng &rng, int firstLap, int gap,
               Tally *phantoms, Tally *missed)
{
    CarLaps out;
    out.crossings.reserve(clean.size() + clean.size() / gap + 1);
    out.crossings.append(clean.at(0));
    out.expect.append(kNone);
    auto isOrdinary = [&](int lap) { return ordinary.isEmpty() || ordinary.at(lap); };
    int nextAt = firstLap + rng.below(gap);
    for (int i = 1; i < clean.size(); ++i) {
        if (i < nextAt) {
            out.crossings.append(clean.at(i));
            out.expect.append(kNone);
            continue;
        }
        const bool phantom = rng.below(2) == 0;
        if (phantom && isOrdinary(i)) {
            const qint64 lap = clean.at(i) - clean.at(i - 1);
            const qint64 piece = lap * (50 + rng.below(351)) / 1000;
            const bool shortFirst = rng.below(2) == 0;
            out.crossings.append(shortFirst ? clean.at(i - 1) + piece : clean.at(i) - piece);
            out.expect.append(shortFirst ? int(Kind::Phantom) : kNone);
            out.crossings.append(clean.at(i));
            out.expect.append(shortFirst ? kNone : int(Kind::Phantom));
            ++phantoms->injected;
        } else if (!phantom && i + 1 < clean.size() && isOrdinary(i) && isOrdinary(i + 1)) {
            ++i; // crossing i is not seen
            out.crossings.append(clean.at(i));
            out.expect.append(int(Kind::Missed));
            ++missed->injected;
        } else {
            out.crossings.append(clean.at(i));
            out.expect.append(kNone);
            continue; // try the next lap
        }
        nextAt = i + gap + rng.below(gap);
    }
    return out;
}

// Every car's laps to the watch in race-time order, with an engine pass
// (check) before each crossing; a car is out after its last crossing. Counts hits, misses and false alarms;
// returns the number of flags with a wrong row, lap or time.
int feed(const QVector<CarLaps> &cars, Tally *phantoms, Tally *missed, Tally *offTrack)
{
    int wrongFields = 0;
    struct Ev {
        qint64 ms;
        int row;
        int index;
    };
    QVector<Ev> evs;
    for (int c = 0; c < cars.size(); ++c)
        for (int i = 0; i < cars.at(c).crossings.size(); ++i)
            evs.append({cars.at(c).crossings.at(i), c + 1, i});
    std::sort(evs.begin(), evs.end(),
              [](const Ev &a, const Ev &b) { return a.ms != b.ms ? a.ms < b.ms : a.row < b.row; });

    auto tally = [&](int kind) { return kind == int(Kind::Phantom) ? phantoms : kind == int(Kind::Missed) ? missed : offTrack; };
    LapSuspicionWatch w;
    w.reset();
    for (const Ev &e : evs) {
        for (const LapSuspicion &s : w.check(e.ms)) {
            ++tally(int(s.kind))->falseAlarms;
            qWarning("off-track alarm: row %d lap %d at %lld ms", s.row, s.lap, s.raceMs);
        }
        const CarLaps &car = cars.at(e.row - 1);
        if (e.index == 0) {
            w.crossed(e.row, e.ms);
            continue;
        }
        const qint64 lapMs = e.ms - car.crossings.at(e.index - 1);
        const std::optional<LapSuspicion> s = w.lap(e.row, e.index, lapMs, e.ms, true);
        if (e.index == car.crossings.size() - 1)
            w.setOut(e.row); // finished: no longer watched while the others run on
        const int want = car.expect.at(e.index);
        const int got = s ? int(s->kind) : kNone;
        if (s && (s->row != e.row || s->lap != e.index || s->lapMs != lapMs || s->raceMs != e.ms))
            ++wrongFields;
        if (want == got) {
            if (want != kNone)
                ++tally(want)->hits;
            continue;
        }
        if (want != kNone)
            ++tally(want)->misses;
        if (got != kNone)
            ++tally(got)->falseAlarms;
        qWarning("row %d lap %d (%lld ms, median %lld): expected %s, got %s", e.row, e.index, lapMs,
                 s ? s->medianMs : w.medianMs(e.row), qPrintable(kindName(want)), qPrintable(kindName(got)));
    }
    return wrongFields;
}

void report(const char *trace, const Tally &phantoms, const Tally &missed, const Tally &offTrack)
{
    auto line = [&](const char *rule, const Tally &t) {
        qInfo("%s, %s: injected %d, hits %d, misses %d, false alarms %d", trace, rule, t.injected, t.hits, t.misses,
              t.falseAlarms);
    };
    line("phantom", phantoms);
    line("missed", missed);
    line("off track", offTrack);
}

// A race run in 10 ms engine passes: each car laps at its own steady pace
// until told to stop.
struct Track {
    explicit Track(int n)
        : cars(n)
    {
        w.reset();
        for (int r = 1; r <= cars; ++r) {
            pace[size_t(r)] = 5000 + 40 * r;
            next[size_t(r)] = 200 * r;
        }
    }
    void crossings()
    {
        for (int r = 1; r <= cars; ++r) {
            if (stopped[size_t(r)] || next[size_t(r)] > now)
                continue;
            const qint64 at = next[size_t(r)];
            if (laps[size_t(r)] < 0) {
                w.crossed(r, at);
                laps[size_t(r)] = 0;
            } else {
                const qint64 lapMs = at - last[size_t(r)];
                lapFlags += int(w.lap(r, ++laps[size_t(r)], lapMs, at, !afterPause[size_t(r)]).has_value());
            }
            afterPause[size_t(r)] = false;
            last[size_t(r)] = at;
            next[size_t(r)] = at + pace[size_t(r)];
        }
    }
    // Race time runs for ms.
    void run(qint64 ms)
    {
        for (const qint64 end = now + ms; now < end;) {
            now += 10;
            crossings();
            flags += w.check(now);
        }
    }
    // The race stands for ms: engine passes, race time stands.
    void stand(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += 10)
            flags += w.check(now);
        afterPause.fill(true);
    }
    // Runs until row has done laps laps.
    void runUntilLap(int row, int lapsDone)
    {
        while (laps[size_t(row)] < lapsDone)
            run(10);
    }

    LapSuspicionWatch w;
    int cars;
    qint64 now = 0;
    std::array<qint64, 7> pace{}, next{}, last{};
    std::array<int, 7> laps{-1, -1, -1, -1, -1, -1, -1};
    std::array<bool, 7> stopped{}, afterPause{};
    QVector<LapSuspicion> flags;
    int lapFlags = 0;
};
}

class TestLapSuspicion : public QObject {
    Q_OBJECT
private slots:
    // One car's judged laps (history), then unjudged ones, then the lap
    // under test: its flag, and the median it is measured against.
    void ruleEdges_data()
    {
        QTest::addColumn<QVector<qint64>>("history");
        QTest::addColumn<QVector<qint64>>("unjudged");
        QTest::addColumn<qint64>("lapMs");
        QTest::addColumn<bool>("judged");
        QTest::addColumn<qint64>("median");
        QTest::addColumn<int>("expected");

        const QVector<qint64> even(5, 10000);
        const QVector<qint64> odd{4400, 4321, 4100, 4500, 4300}; // median 4321
        const QVector<qint64> none;
        const int phantom = int(Kind::Phantom);
        const int missed = int(Kind::Missed);
        QTest::newRow("just under half") << even << none << qint64(4999) << true << qint64(10000) << phantom;
        QTest::newRow("at half") << even << none << qint64(5000) << true << qint64(10000) << kNone;
        QTest::newRow("over half") << even << none << qint64(5001) << true << qint64(10000) << kNone;
        QTest::newRow("just under 1.8") << even << none << qint64(17999) << true << qint64(10000) << kNone;
        QTest::newRow("at 1.8") << even << none << qint64(18000) << true << qint64(10000) << missed;
        QTest::newRow("over 1.8") << even << none << qint64(18001) << true << qint64(10000) << missed;
        QTest::newRow("under 2.2") << even << none << qint64(21999) << true << qint64(10000) << missed;
        QTest::newRow("at 2.2") << even << none << qint64(22000) << true << qint64(10000) << missed;
        QTest::newRow("just over 2.2") << even << none << qint64(22001) << true << qint64(10000) << kNone;
        // 4321 ms: half 2160.5, 1.8 x 7777.8, 2.2 x 9506.2; rounding shows.
        QTest::newRow("odd: under half") << odd << none << qint64(2160) << true << qint64(4321) << phantom;
        QTest::newRow("odd: over half") << odd << none << qint64(2161) << true << qint64(4321) << kNone;
        QTest::newRow("odd: under 1.8") << odd << none << qint64(7777) << true << qint64(4321) << kNone;
        QTest::newRow("odd: over 1.8") << odd << none << qint64(7778) << true << qint64(4321) << missed;
        QTest::newRow("odd: under 2.2") << odd << none << qint64(9506) << true << qint64(4321) << missed;
        QTest::newRow("odd: over 2.2") << odd << none << qint64(9507) << true << qint64(4321) << kNone;
        QTest::newRow("even count: mean of the middle two")
            << QVector<qint64>{4000, 5000, 4000, 5000, 4000, 5000} << none << qint64(2249) << true << qint64(4500) << phantom;
        QTest::newRow("four laps: too few") << QVector<qint64>(4, 10000) << none << qint64(1000) << true << qint64(0) << kNone;
        QTest::newRow("four laps and an unjudged one: too few")
            << QVector<qint64>(4, 10000) << QVector<qint64>{10000} << qint64(1000) << true << qint64(0) << kNone;
        QTest::newRow("unjudged short lap") << even << none << qint64(1000) << false << qint64(10000) << kNone;
        QTest::newRow("unjudged double lap") << even << none << qint64(20000) << false << qint64(10000) << kNone;
        QTest::newRow("unjudged laps stay out of the median")
            << even << QVector<qint64>(10, 30000) << qint64(4999) << true << qint64(10000) << phantom;
        QTest::newRow("flagged laps stay out of the median")
            << even + QVector<qint64>(6, 1000) << none << qint64(4999) << true << qint64(10000) << phantom;
        QTest::newRow("median of the last 15 only")
            << QVector<qint64>(15, 10000) + QVector<qint64>(8, 6000) << none << qint64(12000) << true << qint64(6000) << missed;
    }
    void ruleEdges()
    {
        QFETCH(QVector<qint64>, history);
        QFETCH(QVector<qint64>, unjudged);
        QFETCH(qint64, lapMs);
        QFETCH(bool, judged);
        QFETCH(qint64, median);
        QFETCH(int, expected);

        LapSuspicionWatch w;
        w.reset();
        qint64 t = 1000;
        int n = 0;
        w.crossed(2, t);
        for (qint64 l : history)
            w.lap(2, ++n, l, t += l, true);
        for (qint64 l : unjudged)
            QVERIFY(!w.lap(2, ++n, l, t += l, false));
        QCOMPARE(w.medianMs(2), median);

        const std::optional<LapSuspicion> s = w.lap(2, ++n, lapMs, t += lapMs, judged);
        QCOMPARE(s ? int(s->kind) : kNone, expected);
        if (s) {
            QCOMPARE(s->row, 2);
            QCOMPARE(s->lap, n);
            QCOMPARE(s->lapMs, lapMs);
            QCOMPARE(s->medianMs, median);
            QCOMPARE(s->raceMs, t);
            QCOMPARE(w.medianMs(2), median); // a flagged lap does not enter it
        }
        QCOMPARE(w.medianMs(1), qint64(0)); // other cars untouched
    }

    // Six cars (or one) lapping; after some laps a car (or all) stops for 5
    // medians, the race running or standing.
    void offTrack_data()
    {
        QTest::addColumn<int>("cars");
        QTest::addColumn<int>("stopRow"); // 0: all cars
        QTest::addColumn<int>("lapsBeforeStop");
        QTest::addColumn<bool>("raceStands");
        QTest::addColumn<bool>("out");
        QTest::addColumn<int>("expected");

        QTest::newRow("one car stops, the others run") << 6 << 3 << 10 << false << false << 1;
        QTest::newRow("all wait, the race standing") << 6 << 0 << 10 << true << false << 0;
        QTest::newRow("the only car stops") << 1 << 1 << 10 << false << false << 0;
        QTest::newRow("a car out stops") << 6 << 3 << 10 << false << true << 0;
        QTest::newRow("stops before its fifth lap") << 6 << 3 << 4 << false << false << 0;
    }
    void offTrack()
    {
        QFETCH(int, cars);
        QFETCH(int, stopRow);
        QFETCH(int, lapsBeforeStop);
        QFETCH(bool, raceStands);
        QFETCH(bool, out);
        QFETCH(int, expected);

        Track track(cars);
        const int watched = stopRow ? stopRow : 1;
        track.runUntilLap(watched, lapsBeforeStop);
        for (int r = 1; r <= cars; ++r)
            track.stopped[size_t(r)] = stopRow == 0 || r == stopRow;
        if (out)
            track.w.setOut(stopRow);
        const qint64 absence = 5 * track.pace[size_t(watched)];
        if (raceStands) {
            track.stand(absence);
            for (int r = 1; r <= cars; ++r)
                track.stopped[size_t(r)] = false;
            track.run(absence); // and the race goes on
        } else {
            track.run(absence);
        }
        QCOMPARE(track.flags.size(), expected);
        QCOMPARE(track.lapFlags, 0);
        for (const LapSuspicion &s : track.flags) {
            QCOMPARE(int(s.kind), int(Kind::OffTrack));
            QCOMPARE(s.row, stopRow);
        }
    }

    // Flagged at the first pass past 3 medians, on the lap it is on, once
    // however long it stays; its next crossing re-arms the watch.
    void offTrackOncePerAbsence()
    {
        Track track(6);
        track.runUntilLap(3, 10);
        const qint64 lastCross = track.last[3];
        const qint64 median = track.w.medianMs(3);
        QCOMPARE(median, track.pace[3]);
        track.stopped[3] = true;
        track.run(10 * median);
        QCOMPARE(track.flags.size(), 1);
        const LapSuspicion s = track.flags.at(0);
        QCOMPARE(s.lap, 11);
        QCOMPARE(s.medianMs, median);
        QVERIFY(s.lapMs > 3 * median);
        QVERIFY(s.lapMs <= 3 * median + 10);
        QCOMPARE(s.raceMs, lastCross + s.lapMs);

        // Back on the track: a lap of over ten medians, not flagged itself.
        track.stopped[3] = false;
        track.next[3] = track.now + 10;
        track.run(6 * median);
        QCOMPARE(track.flags.size(), 1);
        QCOMPARE(track.lapFlags, 0);
        // Off again: a new absence, a new flag.
        const int lapsDone = track.laps[3];
        track.stopped[3] = true;
        track.run(4 * median);
        QCOMPARE(track.flags.size(), 2);
        QCOMPARE(track.flags.at(1).row, 3);
        QCOMPARE(track.flags.at(1).lap, lapsDone + 1);
        // A new race forgets it all.
        track.w.reset();
        QCOMPARE(track.w.medianMs(3), qint64(0));
        QVERIFY(track.w.check(track.now + 100 * median).isEmpty());
    }

    // A car out is no longer watched: neither its laps nor its absence. Its
    // crossings still show the track is live.
    void outCarNotWatched()
    {
        LapSuspicionWatch w;
        w.reset();
        w.crossed(1, 0);
        w.crossed(2, 0);
        for (int n = 1; n <= 6; ++n) {
            w.lap(1, n, 10000, 10000 * n, true);
            w.lap(2, n, 10000, 10000 * n, true);
        }
        w.setOut(1);
        QVERIFY(!w.lap(1, 7, 1000, 61000, true));
        QVERIFY(!w.lap(1, 8, 20000, 81000, true));
        QVERIFY(w.lap(2, 7, 1000, 61000, true)); // the other car still is
        QVERIFY(!w.lap(2, 8, 10000, 71000, true));
        const QVector<LapSuspicion> flags = w.check(200000);
        QCOMPARE(flags.size(), 1);
        QCOMPARE(flags.at(0).row, 2);
    }

    // A six-car race of 300 laps a car at its own pace, with jitter, a slow
    // start and the odd deslot (up to 60 % longer), faults put in.
    void injectedSynthetic()
    {
        Rng rng(20240611);
        QVector<CarLaps> cars;
        Tally phantoms, missed, offTrack;
        for (int r = 1; r <= 6; ++r) {
            const qint64 base = 5200 + 350 * r;
            QVector<qint64> clean{qint64(100 * r)};
            QVector<bool> ordinary{true};
            for (int lap = 1; lap <= 300; ++lap) {
                qint64 l = base;
                if (lap <= 10)
                    l += base * (11 - lap) / 100; // cold tyres
                for (int k = 0; k < 3; ++k)
                    l += base * (rng.below(301) - 150) / 10000; // +-4.5 % in all
                const bool deslot = rng.below(100) < 3;
                if (deslot)
                    l += base * (20 + rng.below(41)) / 100;
                clean.append(clean.last() + l);
                ordinary.append(!deslot);
            }
            cars.append(inject(clean, ordinary, rng, 20, 20, &phantoms, &missed));
        }
        QCOMPARE(feed(cars, &phantoms, &missed, &offTrack), 0);
        report("synthetic six-car race", phantoms, missed, offTrack);
        QVERIFY(phantoms.injected > 10);
        QVERIFY(missed.injected > 10);
        for (const Tally *t : {&phantoms, &missed, &offTrack}) {
            QCOMPARE(t->hits, t->injected);
            QCOMPARE(t->misses, 0);
            QCOMPARE(t->falseAlarms, 0);
        }
    }

    // The 24-hour six-car trace: each lap message read gives a car and its
    // CU timer at the crossing; faults put in, every car's laps fed in order.
    void injectedEndurance()
    {
        QElapsedTimer timer;
        timer.start();
        int crossings = 0;
        QVector<QVector<qint64>> clean(6);
        {
            const CuTrace trace = zvttest::endurance(qint64(24) * 3600 * 1000, &crossings);
            for (const CuTraceEvent &ev : trace.events) {
                // A lap message has 12 or 13 characters, a status answer more.
                if (!ev.isRead || ev.bytes.size() > 13)
                    continue;
                const QString msg = cu::fromBytes(ev.bytes);
                if (cu::classify(msg) != cu::MessageKind::Lap)
                    continue;
                const std::optional<cu::LapMessage> l = cu::decodeLap(msg);
                QVERIFY(l && l->car >= 1 && l->car <= 6);
                clean[l->car - 1].append(l->timerMs);
            }
        }
        const qint64 readMs = timer.elapsed();
        int decoded = 0;
        for (const QVector<qint64> &c : clean)
            decoded += c.size();
        QCOMPARE(decoded, crossings);

        Rng rng(86400);
        QVector<CarLaps> cars;
        Tally phantoms, missed, offTrack;
        for (const QVector<qint64> &c : clean)
            cars.append(inject(c, {}, rng, 20, 150, &phantoms, &missed));
        QCOMPARE(feed(cars, &phantoms, &missed, &offTrack), 0);
        report("24-hour trace", phantoms, missed, offTrack);
        qInfo("24-hour trace: %d crossings, trace made and read in %lld ms, all in %lld ms", crossings, readMs,
              timer.elapsed());
        QVERIFY(phantoms.injected > 100);
        QVERIFY(missed.injected > 100);
        for (const Tally *t : {&phantoms, &missed, &offTrack}) {
            QCOMPARE(t->hits, t->injected);
            QCOMPARE(t->misses, 0);
            QCOMPARE(t->falseAlarms, 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestLapSuspicion)
#include "test_lapsuspicion.moc"
