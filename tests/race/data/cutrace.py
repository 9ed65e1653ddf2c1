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
