#!/usr/bin/env python3
"""Time from launching the program in try-it mode to its main menu, shown
fully faded in. The program prints the system's monotonic clock at that
moment when ZVT_STARTUP_PROBE is set; this script notes the same clock just
before the launch.

    tools/measure/startup.py [--runs N] [--program build/bin/zvt]

Each run gets a fresh data folder (the first start of a new installation:
the shipped files are copied in); a second start on the same folder is
timed too. Uses the current DISPLAY (for example Xvfb on :99).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

from processes import stop


def one_start(program, appdata):
    env = dict(os.environ, APPDATA=appdata, ZVT_TRYIT="1", ZVT_STARTUP_PROBE="1")
    launched = time.monotonic()
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        for line in proc.stderr:
            if "main menu shown at monotonic ms" in line:
                shown_ms = int(line.rsplit(" ", 1)[1])
                return shown_ms - launched * 1000.0
        raise RuntimeError("the program ended before its main menu")
    finally:
        stop(proc)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--program", default=os.path.join(os.path.dirname(__file__), "..", "..", "build", "bin", "zvt"))
    a = ap.parse_args()
    first, again = [], []
    for _ in range(a.runs):
        with tempfile.TemporaryDirectory() as appdata:
            first.append(one_start(a.program, appdata))
            again.append(one_start(a.program, appdata))
    for name, values in (("fresh data folder", first), ("second start", again)):
        print(f"{name}: median {statistics.median(values):.0f} ms, min {min(values):.0f}, max {max(values):.0f}"
              f" over {len(values)} runs")


if __name__ == "__main__":
    sys.exit(main())
