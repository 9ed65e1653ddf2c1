#!/usr/bin/env python3
"""Records what the announcer says in a short race, as espeak-ng says it, to
one WAV file per language: docs/announcements-de.wav, -en.wav, -es.wav.

The race (three cars, twelve laps: a leader change, the laps to go, a
fastest lap, low fuel, the last lap, the winner and the podium) is written as
a CU trace and replayed by zvt-replay --announce, which tells each text and
the race time it is said at. Each text is spoken by espeak-ng; the pieces are
laid on the race's time line, the pauses between them shortened to at most
0.8 s so the file stays short.

usage: record_announcements.py ZVT_BIN_DIR [OUT_DIR]"""

import os
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "race", "data"))
from cutrace import lap, status  # noqa: E402

VOICES = {"de": "de", "en": "en-gb", "es": "es"}
MAX_PAUSE_MS = 800


def race_trace(path):
    starts = {1: 1000, 2: 1100, 3: 1200}
    laps = {1: [4000] * 4 + [3600] + [4000] * 7, 2: [3800, 4300] + [4100] * 10, 3: [4500] * 12}
    crossings = []
    for car, t in starts.items():
        crossings.append((t, car))
        for ms in laps[car]:
            t += ms
            crossings.append((t, car))
    crossings.sort()
    lines = ["# zvt cu trace 1"]
    waiting = []
    i = 0
    for t in range(0, 56001, 50):
        while i < len(crossings) and crossings[i][0] <= t:
            waiting.append(crossings[i])
            i += 1
        lines.append("%d\t1\tW\t\"?" % t)
        if waiting:
            at, car = waiting.pop(0)
            lines.append("%d\t1\tR\t%s" % (t, lap(car, at)))
        else:
            lines.append("%d\t1\tR\t%s" % (t, status([15, 15, 3 if t >= 20000 else 15, 15, 15, 15])))
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def announcements(replay, trace, language, drivers):
    out = subprocess.run([replay, "--laps", "12", "--drivers", drivers, "--announce", language, trace],
                         check=True, capture_output=True, text=True).stdout
    said = []
    for line in out.splitlines():
        if line.startswith("SAY\t"):
            _, ms, text = line.split("\t", 2)
            said.append((int(ms), text))
    return said


def record(said, voice, target, work):
    frames = []
    params = None
    clock_ms = 0  # where the file is on the race's time line
    for n, (ms, text) in enumerate(said):
        piece = os.path.join(work, "%d.wav" % n)
        subprocess.run(["espeak-ng", "-v", voice, "-w", piece, text], check=True)
        with wave.open(piece) as w:
            params = params or w.getparams()
            audio = w.readframes(w.getnframes())
            length_ms = w.getnframes() * 1000 // w.getframerate()
        pause = min(max(0, ms - clock_ms), MAX_PAUSE_MS) if n else 0
        frames.append(b"\0" * (pause * params.framerate // 1000 * params.sampwidth * params.nchannels))
        frames.append(audio)
        clock_ms = max(ms, clock_ms) + length_ms
    with wave.open(target, "wb") as w:
        w.setparams(params)
        w.writeframes(b"".join(frames))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    bin_dir = sys.argv[1]
    out_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "..", "docs")
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "race.trace")
        race_trace(trace)
        drivers = os.path.join(work, "drivers.lst")
        with open(drivers, "w", encoding="cp1252", newline="\r\n") as f:
            f.write("Anna\tRed\t1\t\nBen\tBlue\t2\t\nCleo\tGreen\t3\t\n")
        for language, voice in VOICES.items():
            said = announcements(os.path.join(bin_dir, "zvt-replay"), trace, language, drivers)
            target = os.path.join(out_dir, "announcements-%s.wav" % language)
            record(said, voice, target, work)
            print("%s: %d announcements" % (target, len(said)))
            for ms, text in said:
                print("  %6d ms  %s" % (ms, text))
    return 0


if __name__ == "__main__":
    sys.exit(main())
