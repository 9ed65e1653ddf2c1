#!/usr/bin/env python3
"""Live timing under load: the program in try-it mode runs a six-car race on
the simulated CU with live timing on, while 0, 50 and 200 WebSocket clients
(zvt-liveload) follow it on the loopback.

    tools/measure/live_load.py [--seconds 60] [--clients 0,50,200]
                               [--program build/bin/zvt] [--cusim build/bin/zvt-cusim]
                               [--load build/bin/zvt-liveload]

For each count: the program's CPU in per cent of one core over the window,
what the clients got (every lap event, in order?) and the time from the
race counting a lap to a client having it (p50, p99, max). Then whether the
race counted the same laps with the same times as the run without clients
(from each run's race archive). Runs on the current DISPLAY (Xvfb 1024 x 768).
"""
import argparse
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

from lap_latency import HERE, TOP, start_program, start_training
from processes import stop
from race_cpu import share


def laps_by_car(db_path):
    con = sqlite3.connect(db_path)
    try:
        out = {}
        for car, lap, ms in con.execute("SELECT car, lap, lap_ms FROM laps ORDER BY car, lap"):
            out.setdefault(car, []).append(ms)
        return out
    finally:
        con.close()


def run(a, work, clients):
    appdata = os.path.join(work, "appdata-%d" % clients)
    os.makedirs(appdata, exist_ok=True)
    link = os.path.join(work, "cu-%d" % clients)
    env = dict(os.environ, APPDATA=appdata, ZVT_TRYIT="1", ZVT_COM1=link, ZVT_STARTUP_PROBE="1")
    program = cusim = load = None
    try:
        started = time.monotonic()
        cusim = subprocess.Popen([a.cusim, os.path.join(HERE, "latency_knockout.json"), "--link", link],
                                 stdout=subprocess.PIPE, text=True)
        cusim.stdout.readline()
        program = start_program(a.program, env)
        start_training(False, started)
        time.sleep(10)  # every car has crossed the line
        if clients:
            load = subprocess.Popen([a.load, "8080", str(clients), str(a.seconds + 2)],
                                    stdout=subprocess.PIPE, text=True)
            time.sleep(1)  # connected
        cpu, _ = share(program.pid, a.seconds)
        got = load.communicate(timeout=a.seconds + 30)[0].strip() if load else "no clients"
        alive = program.poll() is None
    finally:
        stop(load)
        stop(program)
        stop(cusim)
    if not alive:
        raise SystemExit("the program ended during the race")
    laps = laps_by_car(os.path.join(appdata, "ZVT", "races.db"))
    return cpu, got, laps


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seconds", type=int, default=60)
    ap.add_argument("--clients", default="0,50,200")
    ap.add_argument("--program", default=os.path.join(TOP, "build", "bin", "zvt"))
    ap.add_argument("--cusim", default=os.path.join(TOP, "build", "bin", "zvt-cusim"))
    ap.add_argument("--load", default=os.path.join(TOP, "build", "bin", "zvt-liveload"))
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix="zvt-live-load-")
    try:
        reference = None
        for clients in [int(c) for c in a.clients.split(",")]:
            cpu, got, laps = run(a, work, clients)
            same = ""
            if reference is None:
                reference = laps
            else:
                common = {car: min(len(laps.get(car, [])), len(reference[car])) for car in reference}
                equal = all(laps.get(car, [])[:n] == reference[car][:n] for car, n in common.items())
                same = ", lap times %s the run without clients (%d laps compared)" % (
                    "equal to" if equal else "DIFFERENT FROM", sum(common.values()))
            print("%3d clients: program %.2f %% of one core; %s%s" % (clients, cpu, got, same), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
