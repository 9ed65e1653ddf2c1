#!/usr/bin/env python3
"""CPU of the program during a six-car race and idle in the main menu.

    tools/measure/race_cpu.py [--knockout] [--seconds 60] [--program build/bin/zvt]
                              [--cusim build/bin/zvt-cusim]

Starts the simulated CU (latency_knockout.json: six cars, every lap inside
the default knock-out window, so no car drops out and, with --knockout, all
six running lap clocks keep showing) and the program on the current DISPLAY
(Xvfb at 1024 x 768), measures the main menu idle, starts TRAINING and
measures the race. CPU is process CPU time (fields 14 and 15 of
/proc/PID/stat) over wall time, in per cent of one core.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from lap_latency import HERE, TOP, start_program, start_training
from processes import stop

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # fields[0] is field 3 (state): utime is field 14, stime field 15.
    return (int(fields[11]) + int(fields[12])) / TICKS


def wakeups(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0


def share(pid, seconds):
    """CPU in per cent of one core, and how often a second the program woke."""
    cpu0, wake0, wall0 = cpu_seconds(pid), wakeups(pid), time.monotonic()
    time.sleep(seconds)
    wall = time.monotonic() - wall0
    return 100.0 * (cpu_seconds(pid) - cpu0) / wall, (wakeups(pid) - wake0) / wall


def measure(a, work):
    appdata = os.path.join(work, "appdata")
    os.makedirs(appdata, exist_ok=True)
    link = os.path.join(work, "cu")
    program = None
    cusim = None
    try:
        env = dict(os.environ, APPDATA=appdata, ZVT_TRYIT="1", ZVT_COM1=link, ZVT_STARTUP_PROBE="1")
        # The menu first, without a CU: its idle cost alone.
        program = start_program(a.program, env)
        time.sleep(2)
        idle = share(program.pid, a.idle_seconds)
        stop(program)

        started = time.monotonic()
        cusim = subprocess.Popen([a.cusim, os.path.join(HERE, "latency_knockout.json"), "--link", link],
                                 stdout=subprocess.PIPE, text=True)
        cusim.stdout.readline()  # the device path: the link is in place
        program = start_program(a.program, env)
        start_training(a.knockout, started)
        time.sleep(10)  # every car has crossed the line
        if a.perf:
            # A profile of the race instead of the figure alone.
            subprocess.run(["perf", "record", "-F", "999", "-g", "-o", a.perf, "-p", str(program.pid), "--",
                            "sleep", str(a.seconds)], check=False, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        racing = share(program.pid, a.seconds)
        alive = program.poll() is None
    finally:
        stop(program)
        stop(cusim)
    if not alive:
        raise SystemExit("the program ended during the race")
    kind = "knock-out on, six lap clocks showing" if a.knockout else "knock-out off"
    print(f"main menu idle, {a.idle_seconds} s: {idle[0]:.2f} % of one core, {idle[1]:.0f} wake-ups a second")
    print(f"six-car race ({kind}), {a.seconds} s: {racing[0]:.2f} % of one core, {racing[1]:.0f} wake-ups a second")
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--knockout", action="store_true")
    ap.add_argument("--seconds", type=int, default=60)
    ap.add_argument("--idle-seconds", type=int, default=30)
    ap.add_argument("--program", default=os.path.join(TOP, "build", "bin", "zvt"))
    ap.add_argument("--cusim", default=os.path.join(TOP, "build", "bin", "zvt-cusim"))
    ap.add_argument("--perf", metavar="FILE", help="also record a perf profile of the race into FILE")
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix="zvt-cpu-")
    try:
        return measure(a, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
