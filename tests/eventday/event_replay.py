#!/usr/bin/python3
"""A club evening raced heat after heat through zvt-replay, its standings
worked out by hand from the race archive.

Fourteen drivers, a rotation on six lanes, three heats each, distance
scoring, an A and a B final with the B final's winner moving up; heats of
30 s that the first car over the line after the time ends (end mode 2), so
the others have thousandths of a lap. Each heat is one zvt-replay run on
the same archive with one of three six-car traces (the cars on controllers
1 to 6, each with its own lap time, so places move with the lanes); the
third heat is first cut off by a short trace and runs again. After EVENT
OVER one more run has nothing to race (exit status 3).

Then, from races.db alone (sqlite3): each heat's race (club_event_heats,
the newest), its grid against the planned seats, its standings and laps;
each driver's thousandths from his last crossing to the race's end over his
median lap (src/event/README.md); the standings after the heats (laps and
thousandths, ties by total time), the finals they give and the end order
(the A final by its places, the B final's others, the rest). That is
compared with every run's HEAT and STANDING lines, with `zvt-results event
ID` and `zvt-results events`; the errors of `zvt-results event` too.

Usage: event_replay.py ZVT_BIN_DIR. Prints the schedule's size and the time
taken; exits non-zero on a failed check."""

import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "race", "data"))
from cutrace import lap, status  # noqa: E402

NAMES = ["Anna", "Ben", "Cleo", "Dan", "Eva", "Finn", "Gus", "Hana", "Ivo", "Jo", "Kai", "Lea", "Mo", "Nia"]
PLAN = {
    "name": "Thursday club night",
    "drivers": [{"name": n, "car": "Car %s" % n[0]} for n in NAMES],
    "format": "rotation", "lanes": 6, "rounds": 3, "scoring": "distance",
    "finals": {"count": 2, "promote": True},
    "heat": {"minutes": 0.5, "laps": 0},
    "seed": 11,
}
# Each trace's lap time of the cars on controllers 1..6, in ms.
TRACES = {
    "a": [3400, 3520, 3610, 3700, 3830, 3950],
    "b": [3900, 3450, 3800, 3550, 3700, 3620],
    "c": [3650, 3760, 3400, 3950, 3500, 3840],
}
CUT_AFTER_HEATS = 2  # the third heat's first race is cut off


def fail(message):
    raise SystemExit("event_replay: " + message)


def check(condition, message):
    if not condition:
        fail(message)


def write_trace(path, lap_ms, seconds, wobble):
    """Six cars crossing from 0.6 s on, each at its lap time give or take a
    little (`wobble` varies it between traces); one crossing a poll at most."""
    crossings = {}
    for car in range(1, 7):
        t = 500 + car * 100
        k = 0
        while t < seconds * 1000:
            while t in crossings:
                t += 50
            crossings[t] = car
            t += lap_ms[car - 1] + (k * 37 * car + wobble) % 200
            t -= t % 50
            k += 1
    lines = ["# zvt cu trace 1"]
    for t in range(0, seconds * 1000 + 1, 50):
        lines.append("%d\t1\tW\t\"?" % t)
        msg = lap(crossings[t], t, 100000) if t in crossings else status([15] * 6)
        lines.append("%d\t1\tR\t%s" % (t, msg))
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def run(args, env):
    p = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, encoding="utf-8",
                       env=env, timeout=60)
    return p.returncode, p.stdout.splitlines(), p.stderr


def distance_text(laps, fraction):
    return "%d,%03d" % (laps, fraction)


def seconds_text(ms):
    return "%d.%03d" % (ms // 1000, ms % 1000)


# --- the rules of src/event/README.md, worked out on their own ---------------

def heat_results(db, race_id, seats):
    """driver id -> (lane, laps, thousandths, total ms, place) of a heat's race."""
    (end_ms,) = db.execute("SELECT end_race_ms FROM races WHERE id = ?", (race_id,)).fetchone()
    driver_of_lane = {lane: d for d, lane in seats}
    out = {}
    for row, place, laps, total, dsq in db.execute(
            "SELECT row, place, laps, total_ms, disqualified FROM standings WHERE race_id = ?", (race_id,)):
        check(not dsq, "race %d: nobody is disqualified here" % race_id)
        crossings = db.execute(
            "SELECT lap_ms, race_ms, after_pause OR after_clock_restart OR after_resume, out FROM laps"
            " WHERE race_id = ? AND row = ? ORDER BY lap", (race_id, row)).fetchall()
        check(len(crossings) == laps, "race %d row %d: %d laps kept, %d in the standings"
              % (race_id, row, len(crossings), laps))
        fraction = 0
        # The car that ended the race finished on the line (its last lap
        # is marked out); the others ran on for part of a lap.
        if crossings and not crossings[-1][3]:
            usual = sorted(c[0] for c in crossings if not c[2])
            median = usual[len(usual) // 2] if usual else 0
            since = end_ms - crossings[-1][1]
            if median > 0 and since > 0:
                fraction = min(999, since * 1000 // median)
        out[driver_of_lane[row]] = (row, laps, fraction, total, place)
    return out


def standings_after(driver_ids, heats):
    """[(place, driver, laps, thousandths, total, heats)] over heat results."""
    sums = {d: [0, 0, 0, 0] for d in driver_ids}
    for results in heats:
        for d, (_, laps, fraction, total, _) in results.items():
            s = sums[d]
            s[0] += laps
            s[1] += fraction
            s[2] += total
            s[3] += 1
    for s in sums.values():
        s[0] += s[1] // 1000
        s[1] %= 1000

    def key(d):
        laps, fraction, total, raced = sums[d]
        return (0, -laps, -fraction, total) if raced else (1,)
    order = sorted(driver_ids, key=key)  # stable: ties keep the drivers' order
    out = []
    for i, d in enumerate(order):
        place = out[-1][0] if i > 0 and key(d) == key(order[i - 1]) else i + 1
        out.append((place, d) + tuple(sums[d][:3]) + (sums[d][3],))
    return out


def end_order(after, finals):
    """The event's end: each final's drivers by their places in it (those
    without a result yet in their order after the heats), A first, then
    the drivers in no final in their order after the heats; places 1.. again."""
    index = {line[1]: i for i, line in enumerate(after)}
    line_of = {line[1]: line for line in after}
    order = []
    for letter in sorted(finals):
        seats, places = finals[letter]
        members = [d for d, _ in seats if d > 0 and d not in order]
        order += sorted(members, key=lambda d: (places.get(d, 1000), index[d]))
    finalists = len(order)
    rest = [line[1] for line in after if line[1] not in order]
    out = [(i + 1, d) + line_of[d][2:] for i, d in enumerate(order)]
    for i, d in enumerate(rest):
        shares = i > 0 and line_of[d][0] == line_of[rest[i - 1]][0]
        out.append(((out[-1][0] if shares else finalists + i + 1), d) + line_of[d][2:])
    return out


def standing_lines(lines, names):
    return [["STANDING", str(p), names[d], distance_text(l, f), str(h)] for p, d, l, f, _, h in lines]


# --- the evening ------------------------------------------------------------

def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    bin_dir = sys.argv[1]
    replay = os.path.join(bin_dir, "zvt-replay")
    results_tool = os.path.join(bin_dir, "zvt-results")
    began = time.monotonic()
    work = tempfile.mkdtemp(prefix="zvt-event-replay-")
    try:
        env = dict(os.environ, APPDATA=work)
        for i, (name, laps) in enumerate(sorted(TRACES.items())):
            write_trace(os.path.join(work, name + ".trace"), laps, 38, 50 * i)
        write_trace(os.path.join(work, "cut.trace"), TRACES["c"], 15, 0)
        plan_path = os.path.join(work, "plan.json")
        with open(plan_path, "w") as f:
            json.dump(PLAN, f)
        db_path = os.path.join(work, "races.db")
        replay_args = [replay, "--archive", db_path, "--event", plan_path, "--end-mode", "2"]

        runs = []  # (heat label raced or None, HEAT lines, STANDING lines)
        called = "1"
        cut_done = False
        planned_heats = None
        while True:
            check(len(runs) < 20, "the event does not end")
            cut = len(runs) == CUT_AFTER_HEATS and not cut_done
            trace = "cut" if cut else "abc"[len(runs) % 3]
            rc, out, err = run(replay_args + [os.path.join(work, trace + ".trace")], env)
            check(rc == 0, "run %d: exit status %d: %s" % (len(runs) + 1, rc, err))
            fields = [line.split("\t") for line in out]
            heat_lines = [f for f in fields if f[0] == "HEAT"]
            standings = [f for f in fields if f[0] == "STANDING"]
            last = out[-1] if out else ""
            check(len(standings) == len(NAMES), "run %d: %d STANDING lines" % (len(runs) + 1, len(standings)))
            if cut:
                # Cut off: no results, the same heat called, the standings as they were.
                cut_done = True
                check("OPEN" in out, "the short trace ends the race: %s" % out[:3])
                check(not heat_lines, "a heat cut off has no HEAT lines")
                check(last == "NEXT\t" + called, "a heat cut off is called again: %s" % last)
                check(standings == runs[-1][2], "a heat cut off changes no standing")
                continue
            check(any(line.startswith("END\t") for line in out), "run %d: the race did not end" % (len(runs) + 1))
            check(len(heat_lines) == 6 and all(h[1] == called for h in heat_lines),
                  "run %d: six HEAT lines of heat %s: %s" % (len(runs) + 1, called, heat_lines))
            runs.append((called, heat_lines, standings))
            if planned_heats is None:
                (planned,) = sqlite3.connect(db_path).execute("SELECT event_json FROM club_events").fetchone()
                planned_heats = json.loads(planned)["heats"]
            if last == "EVENT OVER":
                break
            check(last.startswith("NEXT\t"), "run %d ends with %s" % (len(runs), last))
            called = last.split("\t")[1]

        db = sqlite3.connect(db_path)
        (races_before,) = db.execute("SELECT COUNT(*) FROM races").fetchone()
        rc, out, err = run(replay_args + [os.path.join(work, "a.trace")], env)
        check(rc == 3 and "over" in err, "after the event: exit status %d, %s" % (rc, err))
        check(db.execute("SELECT COUNT(*) FROM races").fetchone()[0] == races_before, "nothing raced after the end")

        # The event as the archive keeps it.
        rows = db.execute("SELECT id, status, event_json FROM club_events").fetchall()
        check(len(rows) == 1 and rows[0][1] == "ended", "one event, ended: %s" % [r[:2] for r in rows])
        event_id, _, event_json = rows[0]
        event = json.loads(event_json)
        names = {d["id"]: d["name"] for d in event["drivers"]}
        cars = {e["id"]: e.get("car", "") for e in event["entrants"]}
        ids = [d["id"] for d in event["drivers"]]
        check([names[i] for i in ids] == NAMES, "the drivers as entered")
        heats = [h for h in event["heats"] if "final" not in h]
        finals = {h["final"]: h for h in event["heats"] if "final" in h}
        check(planned_heats[:len(heats)] == heats and len(planned_heats) == len(heats),
              "the heats run are those planned when the event began")
        check(len(heats) == 7 and sorted(finals) == ["A", "B"], "7 heats of 6 and the two finals: %d, %s"
              % (len(heats), sorted(finals)))
        check(finals["B"]["number"] < finals["A"]["number"], "the B final runs before the A final")

        # Every heat and final from its newest race, which ended; the grid as planned.
        links = {}
        for heat, race in db.execute("SELECT heat, race_id FROM club_event_heats WHERE event_id = ?", (event_id,)):
            links.setdefault(heat, []).append(race)
        check(sorted(links) == sorted(h["number"] for h in event["heats"]), "every heat linked to its race")
        cut_heat = heats[CUT_AFTER_HEATS]["number"]
        check(len(links[cut_heat]) == 2, "the heat cut off has its two races: %s" % links[cut_heat])
        check(db.execute("SELECT status FROM races WHERE id = ?", (min(links[cut_heat]),)).fetchone()[0] != "ended",
              "the race cut off did not end")
        results = {}
        for h in event["heats"]:
            race = max(links[h["number"]])
            check(db.execute("SELECT status FROM races WHERE id = ?", (race,)).fetchone()[0] == "ended",
                  "heat %d's race %d ended" % (h["number"], race))
            grid = db.execute("SELECT row, car, driver, car_name FROM entries WHERE race_id = ? ORDER BY row",
                              (race,)).fetchall()
            seats = sorted((lane, d) for d, lane in h["seats"])
            check([(r, c, n, cn) for r, c, n, cn in grid] == [(lane, lane, names[d], cars[d]) for lane, d in seats],
                  "heat %d: the grid is the planned one: %s against %s" % (h["number"], grid, seats))
            results[h["number"]] = heat_results(db, race, [tuple(s) for s in h["seats"]])

        # The rotation: six lanes in each heat, three heats each on three lanes.
        lanes_of = {d: [] for d in ids}
        for h in heats:
            check(sorted(lane for _, lane in h["seats"]) == [1, 2, 3, 4, 5, 6], "heat %d: six lanes" % h["number"])
            for d, lane in h["seats"]:
                lanes_of[d].append(lane)
        for d, lanes in lanes_of.items():
            check(len(lanes) == 3 and len(set(lanes)) == 3, "%s raced %s" % (names[d], lanes))

        # Each run's HEAT lines are its race's results.
        label = {str(h["number"]): h["number"] for h in heats}
        label.update({"%s FINAL" % k: h["number"] for k, h in finals.items()})
        for called, heat_lines, _ in runs:
            mine = results[label[called]]
            want = sorted(([names[d], str(lane), str(laps), str(fr), str(place)]
                           for d, (lane, laps, fr, _, place) in mine.items()), key=lambda x: int(x[4]))
            check([h[2:] for h in heat_lines] == want, "heat %s: %s against %s" % (called, heat_lines, want))
        check(any(r[2] > 0 for res in results.values() for r in res.values()), "some thousandths of a lap")

        # The standings after each heat, then the finals from them.
        done = []
        for i, (called, _, standings) in enumerate(runs[:len(heats)]):
            done.append(results[label[called]])
            want = standing_lines(standings_after(ids, done), names)
            check(standings == want, "after heat %s:\n%s\nby hand:\n%s" % (called, standings, want))
        after = standings_after(ids, [results[h["number"]] for h in heats])
        order = [line[1] for line in after]
        b_winner = min(results[finals["B"]["number"]].items(), key=lambda kv: kv[1][4])[0]
        check(sorted(finals["B"]["seats"], key=lambda s: s[1]) == [[d, k + 1] for k, d in enumerate(order[5:11])],
              "the B final: 6th to 11th on lanes 1 to 6")
        check(sorted(finals["A"]["seats"], key=lambda s: s[1])
              == [[d, k + 1] for k, d in enumerate(order[:5])] + [[b_winner, 6]],
              "the A final: the first five, the B final's winner on lane 6")
        places = {k: {d: r[4] for d, r in results[h["number"]].items()} for k, h in finals.items()}
        seats = {k: h["seats"] for k, h in finals.items()}
        after_b = end_order(after, {"A": (seats["A"], {}), "B": (seats["B"], places["B"])})
        check(runs[len(heats)][2] == standing_lines(after_b, names), "after the B final")
        final = end_order(after, {k: (seats[k], places[k]) for k in finals})
        check(runs[-1][2] == standing_lines(final, names), "the last STANDING lines are the end:\n%s\nby hand:\n%s"
              % (runs[-1][2], standing_lines(final, names)))
        check(final[0][1] == min(places["A"], key=places["A"].get), "the A final's winner wins the event")

        # zvt-results: the events and the event.
        rc, out, err = run([results_tool, "--db", db_path, "events"], env)
        check(rc == 0 and len(out) == 2, "zvt-results events: %d %s %s" % (rc, out, err))
        check(out[1].split("\t")[3:] == ["ended", "9", "9", names[final[0][1]]] and
              out[1].split("\t")[:2] == [str(event_id), PLAN["name"]], "zvt-results events: %s" % out[1])
        rc, out, err = run([results_tool, "--db", db_path, "event", str(event_id)], env)
        check(rc == 0, "zvt-results event: %d %s" % (rc, err))
        blank = out.index("")
        table = [line.split("\t") for line in out[2:blank]]
        want = [[str(p), names[d], distance_text(l, f), seconds_text(t), str(h), k]
                for (p, d, l, f, t, h), k in zip(final, ["A"] * 6 + ["B"] * 5 + ["-"] * 3)]
        check(table == want, "zvt-results event:\n%s\nby hand:\n%s" % (table, want))
        shown = {}
        for line in out[blank + 2:]:
            heat, _, race, lane, driver, laps, fr, total, place = line.split("\t")
            shown[(heat, driver)] = (race, lane, laps, fr, total, place)
        for lbl, number in label.items():
            for d, (lane, laps, fr, total, place) in results[number].items():
                check(shown.get((lbl, names[d])) == (str(max(links[number])), str(lane), str(laps), str(fr),
                                                     seconds_text(total), str(place)),
                      "zvt-results event, heat %s, %s: %s" % (lbl, names[d], shown.get((lbl, names[d]))))
        check(len(shown) == 6 * len(label), "every seat of every heat shown once")

        # Its errors: an event not there, one damaged.
        rc, _, err = run([results_tool, "--db", db_path, "event", str(event_id + 1)], env)
        check(rc == 2 and "no event" in err, "zvt-results event of none: %d %s" % (rc, err))
        damaged = os.path.join(work, "damaged.db")
        db.close()
        shutil.copy(db_path, damaged)
        with sqlite3.connect(damaged) as d:
            d.execute("UPDATE club_events SET event_json = '{\"schema\": ' WHERE id = ?", (event_id,))
        rc, _, err = run([results_tool, "--db", damaged, "event", str(event_id)], env)
        check(rc == 2 and "damaged" in err, "zvt-results event of a damaged one: %d %s" % (rc, err))
        rc, out, err = run([results_tool, "--db", damaged, "events"], env)
        check(rc == 2 and "damaged" in err and len(out) == 2, "zvt-results events with a damaged one: %d %s"
              % (rc, err))

        print("event_replay: %d heats and %d finals (%d races, one cut off), %d drivers; %.1f s"
              % (len(heats), len(finals), races_before, len(NAMES), time.monotonic() - began))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
