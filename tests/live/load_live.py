#!/usr/bin/python3
"""Live timing under attack from one host, with real sockets on the loopback.

zvt-replay runs a six-car race at real pace with live timing and the race
archive. While each attack runs, a well-behaved phone (from 127.0.0.1) loads
`/` and `/api/snapshot` every second, and keeps an event stream open: every
load must succeed, p99 under 100 ms, and its stream must not be dropped. The
attackers come from other loopback addresses (127.0.0.2 ...), as another
host on the network would:

  ws200, ws500  200 and 500 WebSocket clients on /api/events that never read
  burst2000     2,000 connections at once from one address, sending nothing
  random4, random8  workers sending random bytes, each waiting 250 ms for an
                answer, then on to a new connection
  races         an /api/races flood over kept-alive connections

The race counts every lap meanwhile (its LAP lines equal those of the same
trace replayed with no one watching), and the program's memory after the
attacks is within 10 % of before: what the system lends it (VmRSS). A
sanitizer build (--sanitized) keeps shadow memory and red zones it may
never give back, so there what the program holds on its heap (zvt-replay
--heap-every) is checked instead. Both are shown.

Usage: load_live.py [--sanitized] ZVT_BIN_DIR [SECONDS_PER_ATTACK] [ATTACK ...]
Prints one line of figures per attack; exits non-zero on a failed check."""

import asyncio
import os
import random
import re
import resource
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "race", "data"))
from cutrace import write_lapping_trace  # noqa: E402
from replayprocess import ReplayProcess  # noqa: E402

GOOD = "127.0.0.1"
SETTLE_SECONDS = int(os.environ.get("SETTLE", "10"))  # the program gives freed memory back within 8 s of a flood's end
LOAD_TIMEOUT = 2.0


def write_trace(path, seconds):
    """Six cars lapping for about `seconds` of trace time, one crossing a poll at most."""
    write_lapping_trace(path, seconds)


def lap_lines(text):
    return [l for l in text.splitlines() if l.startswith("LAP\t")]


def measured_env():
    """The program's environment, with a sanitizer build's allocator told to
    give freed memory back at once (no quarantine), so that its memory use
    is what the program holds, as in a plain build."""
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS", ""), "quarantine_size_mb=0",
                                                 "thread_local_quarantine_size_kb=0",
                                                 "allocator_release_to_os_interval_ms=100"]))
    return env


class Replay(ReplayProcess):
    def __init__(self, bin_dir, trace, archive, pace, hold):
        super().__init__(bin_dir, ["--mode", "training", "--events", "--pace", str(pace), "--archive", archive,
                                   "--live", "0", "--live-hold", str(hold), "--heap-every", "250", trace],
                         env=measured_env(), start_timeout=60)

    def heap_kb(self):
        """The bytes on the program's heap as it last told them, in kB."""
        with self.lock:
            for line in reversed(self.err):
                m = re.match(r"zvt-replay: heap \d+ (-?\d+)$", line)
                if m:
                    return int(m.group(1)) // 1024
        return -1

    def rss_kb(self):
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0


async def open_from(source, port):
    return await asyncio.open_connection(GOOD, port, local_addr=(source or GOOD, 0), limit=1 << 20)


async def http_get(port, path, source=None):
    """One page load on a new connection: (status, seconds)."""
    start = time.monotonic()
    reader, writer = await open_from(source, port)
    try:
        writer.write(("GET %s HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n" % path).encode())
        await writer.drain()
        code, _ = await read_answer(reader)
    finally:
        writer.close()
    return code, time.monotonic() - start


async def read_answer(reader):
    """One HTTP answer: (status, header block); the body read by its length."""
    head = await reader.readuntil(b"\r\n\r\n")
    status_line = head.split(b"\r\n", 1)[0].split(b" ")
    code = int(status_line[1]) if len(status_line) > 1 and status_line[1].isdigit() else 0
    length = re.search(rb"(?i)\r\ncontent-length:\s*(\d+)", head)
    if length:
        await reader.readexactly(int(length.group(1)))
    return code, head


WS_UPGRADE = ("GET /api/events HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n").encode()


class GoodPhone:
    """Loads / and /api/snapshot every second and keeps a stream open that it
    reads (and answers the server's pings, as a browser does)."""

    def __init__(self, port):
        self.port = port
        self.times = []
        self.failures = []
        self.stream_messages = 0
        self.stream_drops = 0

    async def loads(self, stop):
        while not stop.is_set():
            began = time.monotonic()
            for path in ("/", "/api/snapshot"):
                try:
                    code, secs = await asyncio.wait_for(http_get(self.port, path), LOAD_TIMEOUT)
                    self.times.append(secs)
                    if code != 200:
                        self.failures.append("%s: %d" % (path, code))
                except Exception as e:  # noqa: BLE001 - any failure counts
                    self.times.append(LOAD_TIMEOUT)
                    self.failures.append("%s: %s" % (path, type(e).__name__))
            await asyncio.sleep(max(0.0, 1.0 - (time.monotonic() - began)))

    async def stream(self, stop):
        while not stop.is_set():
            try:
                reader, writer = await open_from(None, self.port)
                writer.write(WS_UPGRADE)
                head = await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), LOAD_TIMEOUT)
                if b" 101 " not in head.split(b"\r\n", 1)[0]:
                    raise ConnectionError(head.split(b"\r\n", 1)[0].decode())
                while not stop.is_set():
                    frame = await asyncio.wait_for(read_frame(reader), 5.0)
                    if frame is None:
                        raise ConnectionError("closed")
                    opcode, payload = frame
                    if opcode == 0x9:  # ping: answer with a pong, masked as a client must
                        writer.write(client_frame(0xA, payload))
                    elif opcode == 0x1:
                        self.stream_messages += 1
                writer.close()
            except Exception:  # noqa: BLE001
                if not stop.is_set():
                    self.stream_drops += 1
                    await asyncio.sleep(0.2)


async def read_frame(reader):
    head = await reader.readexactly(2)
    length = head[1] & 0x7F
    if length == 126:
        length = int.from_bytes(await reader.readexactly(2), "big")
    elif length == 127:
        length = int.from_bytes(await reader.readexactly(8), "big")
    payload = await reader.readexactly(length)
    if head[0] & 0x0F == 0x8:
        return None
    return head[0] & 0x0F, payload


def client_frame(opcode, payload):
    mask = os.urandom(4)
    masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    return bytes([0x80 | opcode, 0x80 | len(payload)]) + mask + masked


# --- the attacks: each runs until stop is set -------------------------------

async def hold_connections(port, source, count, first_bytes, stop):
    """`count` connections from one address that send `first_bytes` and then
    never read; one the server closes is opened again."""
    async def one():
        while not stop.is_set():
            try:
                reader, writer = await open_from(source, port)
                if first_bytes:
                    writer.write(first_bytes)
                # Never read: wait until the server closes the socket or the attack ends.
                transport = writer.transport
                transport.pause_reading()
                while not stop.is_set() and not transport.is_closing():
                    await asyncio.sleep(0.25)
                    try:
                        writer.write(b"")  # notices a reset on some kernels only; the loop goes on
                    except Exception:  # noqa: BLE001
                        break
                    if reader.at_eof():
                        break
                writer.close()
            except Exception:  # noqa: BLE001
                await asyncio.sleep(0.05)
    await asyncio.gather(*(one() for _ in range(count)))


async def burst(port, source, count, stop):
    """`count` connections opened at once, held while the attack runs, and
    opened again as the server closes them."""
    await hold_connections(port, source, count, b"", stop)


async def random_bytes(port, source, stop, counts):
    """Random bytes on a new connection, 250 ms for an answer, then on to the
    next one; a connection that timed out is left open, not closed (a
    careless client's way), until the attack ends."""
    rng = random.Random()
    left_open = []
    while not stop.is_set():
        try:
            reader, writer = await asyncio.wait_for(open_from(source, port), 0.25)
            writer.write(rng.randbytes(rng.randint(1, 3000)))
            try:
                answer = await asyncio.wait_for(reader.read(64), 0.25)
                key = answer.split(b" ", 2)[1].decode(errors="replace") if answer.startswith(b"HTTP/") else "closed"
                writer.close()
            except asyncio.TimeoutError:
                key = "timeout"
                left_open.append(writer)
            counts[key] = counts.get(key, 0) + 1
        except Exception:  # noqa: BLE001
            counts["error"] = counts.get("error", 0) + 1
            await asyncio.sleep(0.01)
    for writer in left_open:
        writer.close()


async def races_flood(port, source, stop, counts):
    request = b"GET /api/races HTTP/1.1\r\nHost: x\r\n\r\n"
    while not stop.is_set():
        try:
            reader, writer = await open_from(source, port)
            while not stop.is_set():
                writer.write(request)
                code, head = await asyncio.wait_for(read_answer(reader), 5)
                counts[code] = counts.get(code, 0) + 1
                if b"close" in head.lower():
                    break
            writer.close()
        except Exception:  # noqa: BLE001
            counts["error"] = counts.get("error", 0) + 1
            await asyncio.sleep(0.01)


def attack(name, port):
    """The attack's coroutine factory and the dict it counts answers in."""
    counts = {}
    if name == "none":
        return (lambda stop: stop.wait()), counts
    if name == "ws200":
        return (lambda stop: hold_connections(port, "127.0.0.2", 200, WS_UPGRADE, stop)), counts
    if name == "ws500":
        return (lambda stop: hold_connections(port, "127.0.0.2", 500, WS_UPGRADE, stop)), counts
    if name == "burst2000":
        return (lambda stop: burst(port, "127.0.0.3", 2000, stop)), counts
    if name.startswith("random"):
        n = int(name[len("random"):])
        return (lambda stop: asyncio.gather(*(random_bytes(port, "127.0.0.4", stop, counts) for _ in range(n)))), counts
    if name == "races":
        return (lambda stop: asyncio.gather(*(races_flood(port, "127.0.0.5", stop, counts) for _ in range(4)))), counts
    raise SystemExit("unknown attack " + name)


async def run_attack(name, port, seconds):
    phone = GoodPhone(port)
    stop = asyncio.Event()
    attacker, counts = attack(name, port)
    tasks = [asyncio.ensure_future(attacker(stop))]
    await asyncio.sleep(1.0)  # the attack is under way before the phone measures
    tasks += [asyncio.ensure_future(phone.loads(stop)), asyncio.ensure_future(phone.stream(stop))]
    await asyncio.sleep(seconds)
    stop.set()
    await asyncio.wait(tasks, timeout=10)
    for t in tasks:
        t.cancel()
    times = sorted(phone.times)
    p99 = times[min(len(times) - 1, int(len(times) * 0.99))] if times else LOAD_TIMEOUT
    return phone, p99, counts


def percent(a, b):
    return 100.0 * (a - b) / b if b else 0.0


def main():
    args = sys.argv[1:]
    sanitized = "--sanitized" in args
    args = [a for a in args if a != "--sanitized"]
    bin_dir = args[0]
    seconds = float(args[1]) if len(args) > 1 else 10
    names = args[2:] or ["ws200", "ws500", "burst2000", "random4", "random8", "races"]
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 65536), hard))

    failed = []
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "race.trace")
        race_seconds = len(names) * (seconds + 3) + SETTLE_SECONDS + 20
        write_trace(trace, race_seconds)
        archive = os.path.join(tmp, "races.db")
        # Past races for /api/races, and the laps as counted with no one watching.
        quiet = subprocess.run([os.path.join(bin_dir, "zvt-replay"), "--mode", "training", "--events", "--archive", archive, trace],
                               capture_output=True, text=True, check=True)
        expected = lap_lines(quiet.stdout)
        for _ in range(5):
            subprocess.run([os.path.join(bin_dir, "zvt-replay"), "--mode", "training", "--events", "--archive", archive, trace],
                           capture_output=True, check=True)

        replay = Replay(bin_dir, trace, archive, 1, 5)
        loop = asyncio.new_event_loop()
        # A phone as usual for a while, so what the program keeps for good
        # (its first page, stream, list of races) is there before memory is measured.
        loop.run_until_complete(http_get(replay.port, "/api/races"))
        loop.run_until_complete(run_attack("none", replay.port, 3))
        time.sleep(1)
        rss_before, heap_before = replay.rss_kb(), replay.heap_kb()
        print("memory before: %d kB, heap %d kB" % (rss_before, heap_before), flush=True)
        def attack_round(round_names, round_seconds):
            for name in round_names:
                phone, p99, counts = loop.run_until_complete(run_attack(name, replay.port, round_seconds))
                loop.run_until_complete(asyncio.sleep(2))  # the attack's sockets are gone
                line = ("%-10s loads %3d  failed %d  p99 %5.1f ms  max %5.1f ms  stream msgs %d drops %d  "
                        "memory %+.1f %% heap %+.1f %%  attacker %s") % (
                    name, len(phone.times), len(phone.failures), p99 * 1000, max(phone.times or [0]) * 1000,
                    phone.stream_messages, phone.stream_drops, percent(replay.rss_kb(), rss_before),
                    percent(replay.heap_kb(), heap_before), dict(sorted(counts.items())))
                print(line, flush=True)
                if phone.failures:
                    failed.append("%s: the phone's loads failed: %s" % (name, phone.failures[:5]))
                if p99 > 0.100:
                    failed.append("%s: p99 %.1f ms" % (name, p99 * 1000))
                if phone.stream_drops:
                    failed.append("%s: the phone's stream was dropped %d times" % (name, phone.stream_drops))
            time.sleep(SETTLE_SECONDS)

        attack_round(names, seconds)
        rss_after, heap_after = replay.rss_kb(), replay.heap_kb()
        print("memory after: %d kB (%+.1f %%), heap %d kB (%+.1f %%)" % (
            rss_after, percent(rss_after, rss_before), heap_after, percent(heap_after, heap_before)), flush=True)
        if sanitized and (heap_before <= 0 or heap_after > heap_before * 1.10):
            failed.append("heap %d kB after, %d kB before" % (heap_after, heap_before))
        if not sanitized and rss_after > rss_before * 1.10:
            failed.append("memory %d kB after, %d kB before" % (rss_after, rss_before))
        replay.proc.wait(timeout=race_seconds + 60)
        if replay.proc.returncode != 0:
            failed.append("zvt-replay ended with %d: %s" % (replay.proc.returncode, "\n".join(replay.err[-30:])))
        counted = lap_lines("\n".join(replay.lines))
        print("laps: %d counted, %d with no one watching" % (len(counted), len(expected)), flush=True)
        if [l.split("\t")[1:4] for l in counted] != [l.split("\t")[1:4] for l in expected]:
            failed.append("the race under attack counted other laps than the quiet one")
    if failed:
        print("FAILED:\n  " + "\n  ".join(failed))
        sys.exit(1)
    print("all attacks held off")


if __name__ == "__main__":
    main()
