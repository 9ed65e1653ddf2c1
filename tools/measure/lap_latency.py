#!/usr/bin/env python3
"""Lap display latency: from the simulated CU writing a lap message to the
race board painting that lap.

    tools/measure/lap_latency.py [--laps 500] [--knockout] [--program build/bin/zvt]
                                 [--cusim build/bin/zvt-cusim] [--keep DIR]
    tools/measure/lap_latency.py --analyse SENT_LOG SHOWN_LOG

The simulator (zvt-cusim --sent) logs each lap message when its last byte
went out on the pseudo-terminal; the program (ZVT_LAP_PROBE) logs each new
lap count when the board paints it. Both stamp the system's monotonic clock
in microseconds. The script starts both on the current DISPLAY (Xvfb at
1024 x 768), clicks START RACE SCREEN, sets the race time to 15 min and the
maximum laps to 999, switches knock-out off, starts TRAINING just before the
cars first cross the line, and stops when the board has shown the given
number of laps.

latency_cars.json: six cars, laps of 2.7 to 3.8 s, fuel use and pit stops.
With --knockout, knock-out stays on (the running lap clocks are redrawn
every 40 ms) and latency_knockout.json keeps every lap inside the default
knock-out window of 3,20 to 4,80 s (laps of 3.45 to 4.45 s, no pit stops).

A car's first message starts it (the board shows lap 0); its message k is
shown as lap k. Each match is checked: the lap time the board shows must be
the difference of the two CU timer readings.
"""
import argparse
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from processes import stop

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))

# Where the controls are on a 1024 x 768 screen.
START_RACE_SCREEN = (508, 432)
KNOCK_OUT_BOX = (484, 200)
RACE_TIME_BOX = (855, 464)
MAX_LAPS_BOX = (855, 512)
TRAINING = (272, 208)
FIRST_CROSSING_S = 30


def read_log(path, header):
    rows = []
    with open(path, encoding="utf-8") as f:
        first = f.readline().strip()
        if first != header:
            raise SystemExit(f"{path}: not a log of this kind (first line {first!r})")
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if parts and parts[0]:
                rows.append(parts)
    return rows


def lap_ms(text):
    """Board lap time "12,345" or "12.345" in integer milliseconds."""
    whole, _, frac = text.replace(",", ".").partition(".")
    return int(whole or 0) * 1000 + int((frac + "000")[:3])


def analyse(sent_path, shown_path):
    """Latencies in ms of every lap count shown, and the mismatches."""
    sent = {}
    for us, car, timer in read_log(sent_path, "# zvt cusim sent laps 1"):
        sent.setdefault(int(car), []).append((int(us), int(timer)))
    latencies, bad = [], []
    for us, _row, car, laps, lasttime in read_log(shown_path, "# zvt lap display 1"):
        if not laps.isdigit() or not car.isdigit():
            continue
        car, k, shown_us = int(car), int(laps), int(us)
        msgs = sent.get(car, [])
        if k >= len(msgs):
            bad.append(f"car {car} lap {k}: shown, never sent")
            continue
        if k > 0:
            expected = msgs[k][1] - msgs[k - 1][1]
            if lap_ms(lasttime) != expected:
                bad.append(f"car {car} lap {k}: shows {lasttime}, CU timers give {expected} ms")
                continue
        latencies.append((shown_us - msgs[k][0]) / 1000.0)
    return latencies, bad


def report(latencies, bad):
    if bad:
        print(f"{len(bad)} laps did not match:")
        for b in bad[:20]:
            print("  " + b)
    if not latencies:
        print("no laps matched")
        return 1
    s = sorted(latencies)
    p99 = s[math.ceil(0.99 * len(s)) - 1]  # nearest rank
    print(f"{len(s)} lap counts shown: median {statistics.median(s):.1f} ms, p99 {p99:.1f} ms, "
          f"min {s[0]:.1f} ms, max {s[-1]:.1f} ms")
    return 1 if bad else 0


def xdo(*args):
    subprocess.run(["xdotool", *args], check=True)


def click(pos):
    xdo("mousemove", str(pos[0]), str(pos[1]), "click", "1")


def type_into(pos, text):
    click(pos)
    xdo("key", "ctrl+a")
    xdo("type", text)


def count_lines(path):
    try:
        with open(path, encoding="utf-8") as f:
            return sum(1 for _ in f) - 1
    except FileNotFoundError:
        return 0


def start_program(program, env):
    """Starts the program and waits for its main menu (ZVT_STARTUP_PROBE in env)."""
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for line in proc.stderr:
        if "main menu shown" in line:
            return proc
    raise SystemExit("the program ended before its main menu")


def start_training(knockout, started):
    """From the main menu: the race setup panel, race time 15 min, 999 laps,
    knock-out as asked, and TRAINING just before the cars first cross the
    line (FIRST_CROSSING_S after the simulator started)."""
    time.sleep(1)
    click(START_RACE_SCREEN)
    time.sleep(3)
    if not knockout:
        click(KNOCK_OUT_BOX)
    type_into(RACE_TIME_BOX, "15")
    type_into(MAX_LAPS_BOX, "999")
    # Each car's first crossing then falls inside the race (shown as lap 0),
    # and within 4,80 s of the start, after which a knock-out race
    # eliminates a car that has not crossed yet.
    wait = started + FIRST_CROSSING_S - 2.5 - time.monotonic()
    if wait < 0:
        raise SystemExit("the race setup took too long; the cars are already running")
    time.sleep(wait)
    click(TRAINING)


def measure(a, work):
    sent_log = os.path.join(work, "sent.log")
    shown_log = os.path.join(work, "shown.log")
    appdata = os.path.join(work, "appdata")
    os.makedirs(appdata, exist_ok=True)
    link = os.path.join(work, "cu")
    scenario = "latency_knockout.json" if a.knockout else "latency_cars.json"
    started = time.monotonic()
    cusim = subprocess.Popen([a.cusim, os.path.join(HERE, scenario), "--link", link,
                              "--sent", sent_log], stdout=subprocess.PIPE, text=True)
    program = None
    try:
        cusim.stdout.readline()  # the device path: the link is in place
        env = dict(os.environ, APPDATA=appdata, ZVT_TRYIT="1", ZVT_COM1=link, ZVT_LAP_PROBE=shown_log,
                   ZVT_STARTUP_PROBE="1")
        program = start_program(a.program, env)
        start_training(a.knockout, started)
        # Each car's first message shows as lap 0 and is matched too.
        deadline = time.monotonic() + 60 + a.laps  # about two laps a second
        while count_lines(shown_log) < a.laps + 6 and time.monotonic() < deadline:
            time.sleep(1)
    finally:
        stop(program)
        stop(cusim)
    return analyse(sent_log, shown_log)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--laps", type=int, default=500)
    ap.add_argument("--knockout", action="store_true", help="leave knock-out on (the lap clocks run)")
    ap.add_argument("--program", default=os.path.join(TOP, "build", "bin", "zvt"))
    ap.add_argument("--cusim", default=os.path.join(TOP, "build", "bin", "zvt-cusim"))
    ap.add_argument("--keep", help="folder for the logs (kept); default: a temporary folder")
    ap.add_argument("--analyse", nargs=2, metavar=("SENT_LOG", "SHOWN_LOG"))
    a = ap.parse_args()
    if a.analyse:
        return report(*analyse(*a.analyse))
    if a.keep:
        os.makedirs(a.keep, exist_ok=True)
        return report(*measure(a, a.keep))
    work = tempfile.mkdtemp(prefix="zvt-latency-")
    try:
        return report(*measure(a, work))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
