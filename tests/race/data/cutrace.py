"""CU answers as a trace file holds them: lap messages and status messages."""


def lap(car, t, offset=0):
    """The lap message of a car crossing at trace time t (CU clock t + offset)."""
    v = (t + offset) & 0xFFFFFFFF
    s = "?" + str(car)
    for shift in (24, 16, 8, 0):
        b = (v >> shift) & 0xFF
        s += chr(48 + (b & 15)) + chr(48 + (b >> 4))
    return s + "00$"


def status(fuel, light=0):
    """The status message: six cars' fuel 0..15 and the start light state."""
    return "?:" + "".join(chr(48 + f) for f in fuel) + "00" + str(light) + "00000$"


def write_lapping_trace(path, seconds, cars=6, lap_ms=3400):
    """One CU answering every 50 ms poll, its cars lapping for about `seconds`
    of trace time (each a little slower than the one before, varying a
    little), one crossing an answer at most, status messages between."""
    crossings = {}
    for car in range(1, cars + 1):
        t = 800 + car * 150
        while t < seconds * 1000:
            while t in crossings:
                t += 50
            crossings[t] = car
            t += lap_ms + car * 110 + (t * 7 * car) % 300
            t -= t % 50
    end = max(crossings) + 2000
    lines = ["# zvt cu trace 1"]
    for t in range(0, end + 1, 50):
        lines.append("%d\t1\tW\t\"?" % t)
        lines.append("%d\t1\tR\t%s" % (t, lap(crossings[t], t, 100000) if t in crossings else status([15] * 6)))
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
