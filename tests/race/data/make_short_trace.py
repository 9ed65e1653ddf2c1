#!/usr/bin/env python3
"""Writes short.trace: one CU on port 1, two cars, three laps each, and a
race the CU stops at 10.5 s (start light 1, then the countdown 2..6 and 0 at
13 s). Reads every 50 ms; the CU's clock runs 100 s ahead of the trace."""

from cutrace import lap as cu_lap, status as cu_status

CU_OFFSET = 100000
CROSSINGS = {1000: 1, 1500: 2, 5000: 1, 5800: 2, 9100: 1, 9900: 2, 16000: 1, 16600: 2}


def lap(car, t):
    return cu_lap(car, t, CU_OFFSET)


def status(t, light):
    return cu_status([max(0, 15 - t // 4000)] * 6, light)


def light_at(t):
    if t < 10500 or t >= 13000:
        return 0
    if t < 12000:
        return 1
    return 2 + (t - 12000) // 200


lines = ["# zvt cu trace 1"]
for t in range(0, 17001, 50):
    lines.append("%d\t1\tW\t\"?" % t)
    if t in CROSSINGS:
        lines.append("%d\t1\tR\t%s" % (t, lap(CROSSINGS[t], t)))
    else:
        lines.append("%d\t1\tR\t%s" % (t, status(t, light_at(t))))
with open("short.trace", "w", newline="\n") as f:
    f.write("\n".join(lines) + "\n")
