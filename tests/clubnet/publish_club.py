"""zvt-replay --publish against a real mosquitto broker, started here on a
free port in a temporary folder (persistence on) and stopped at the end.
A subscriber (mosquitto_sub, a persistent session) collects what the
broker hands out; duplicates are dropped by sequence number, as a club's
subscriber does.

  - a race published: every event once, in order, each LAP line's lap among
    them; the retained snapshot and state; "offline" as the broker's last
    will when the replay is killed;
  - the broker killed during the race and started again: after dropping
    duplicates, every event once and in order; the LAP lines unchanged;
  - the replay killed mid-race and resumed from its archive: the sequence
    goes on with no gap and nothing doubled;
  - a refused login and no broker: told in plain words, every LAP line
    still printed.

Usage: publish_club.py BIN_DIR"""

import getpass
import json
import os
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "race", "data"))
from cutrace import write_lapping_trace  # noqa: E402

BIN = None
TOPIC = "zvt/club/track"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(what, seconds, why):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if what():
            return
        time.sleep(0.05)
    raise AssertionError("timed out: " + why)


def write_trace(path, seconds, cars=3):
    """Cars lapping for about `seconds` of trace time, one crossing a poll at most."""
    write_lapping_trace(path, seconds, cars, lap_ms=2400)


class Broker:
    """mosquitto on a free port of the loopback, its files in `folder`."""

    def __init__(self, folder, users=None, tls=None):
        self.folder = folder
        self.port = free_port()
        # "user": as root, mosquitto would turn into another user who cannot
        # read the temporary folder.
        conf = ["listener %d 127.0.0.1" % self.port, "user " + getpass.getuser(), "persistence true",
                "persistence_location %s/" % folder, "autosave_interval 1"]
        if tls:  # (CA, certificate, key) files: TLS only on this listener
            conf += ["cafile " + tls[0], "certfile " + tls[1], "keyfile " + tls[2]]
        if users:
            pw = os.path.join(folder, "passwords")
            for i, (user, password) in enumerate(users.items()):
                subprocess.run(["mosquitto_passwd", "-b"] + (["-c"] if i == 0 else []) + [pw, user, password],
                               check=True, capture_output=True)
            conf += ["allow_anonymous false", "password_file " + pw]
        else:
            conf.append("allow_anonymous true")
        self.conf = os.path.join(folder, "mosquitto.conf")
        with open(self.conf, "w") as f:
            f.write("\n".join(conf) + "\n")
        self.proc = None
        self.start()

    def start(self):
        self.log = open(os.path.join(self.folder, "broker.log"), "a")
        self.proc = subprocess.Popen(["mosquitto", "-c", self.conf], stdout=self.log, stderr=subprocess.STDOUT)

        def listening():
            with socket.socket() as s:
                return s.connect_ex(("127.0.0.1", self.port)) == 0
        wait_until(listening, 10, "the broker did not listen")

    def stop(self, sig=signal.SIGTERM):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(sig)
            self.proc.wait(10)
        self.log.close()


class Subscriber:
    """mosquitto_sub on the track's topics, a persistent session (what the
    broker queues for it while it is away comes later), lines collected."""

    def __init__(self, broker, client_id, user=None, password=None):
        args = ["mosquitto_sub", "-h", "127.0.0.1", "-p", str(broker.port), "-q", "1", "-v", "-c", "-i", client_id,
                "-t", TOPIC + "/#"]
        if user:
            args += ["-u", user, "-P", password]
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            topic, _, payload = line.rstrip("\n").partition(" ")
            with self.lock:
                self.lines.append((topic, payload, time.time()))

    def of(self, leaf):
        with self.lock:
            return [(p, t) for (topic, p, t) in self.lines if topic == TOPIC + "/" + leaf]

    def events(self):
        """Every event as received, duplicates included, in arrival order."""
        return [json.loads(p) for p, _ in self.of("events")]

    def stop(self):
        self.proc.terminate()
        self.proc.wait(5)


class Replay:
    def __init__(self, args, env=None):
        e = dict(os.environ)
        e.update(env or {})
        self.proc = subprocess.Popen([os.path.join(BIN, "zvt-replay")] + args, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True, env=e)
        self.out, self.err = [], []
        self.lock = threading.Lock()
        for stream, into in ((self.proc.stdout, self.out), (self.proc.stderr, self.err)):
            threading.Thread(target=self._read, args=(stream, into), daemon=True).start()

    def _read(self, stream, into):
        for line in stream:
            with self.lock:
                into.append(line.rstrip("\n"))

    def laps(self):
        with self.lock:
            return [l for l in self.out if l.startswith("LAP\t")]

    def told(self):
        with self.lock:
            return "\n".join(self.err)

    def wait(self, seconds=60):
        code = self.proc.wait(seconds)
        time.sleep(0.2)  # the readers take the last lines
        return code


def replay_args(trace, url=None, archive=None, resume=False, pace=None):
    args = ["--mode", "training", "--events"]
    if pace:
        args += ["--pace", str(pace)]
    if archive:
        args += ["--archive", archive]
    if resume:
        args.append("--resume")
    if url:
        args += ["--publish", url]
    return args + [trace]


def deduped(events):
    """By seq, the first of each; a seq that comes again carries the same message."""
    seen = {}
    for e in events:
        if e["seq"] in seen:
            assert seen[e["seq"]] == e, "seq %d came with two messages: %s / %s" % (e["seq"], seen[e["seq"]], e)
            continue
        seen[e["seq"]] = e
    return seen


def assert_in_order_without_gap(events, why):
    seqs = [e["seq"] for e in events]
    assert seqs == list(range(seqs[0], seqs[0] + len(seqs))), "%s: seqs not one after another: %s" % (why, seqs)


def lap_keys_of_events(events):
    return [(e["row"], e["lap"]) for e in events if e["type"] == "lap"]


def lap_keys_of_lines(lines):
    # LAP<TAB>trace ms<TAB>row<TAB>laps<TAB>... as zvt-replay prints them
    return [(int(f[2]), int(f[3])) for f in (line.split("\t") for line in lines)]


def in_arrival_order_once(events):
    """Events after dropping what came before: each seq once, in the order received."""
    out, seen = [], set()
    for e in events:
        if e["seq"] not in seen:
            seen.add(e["seq"])
            out.append(e)
    return out


def published_race(tmp, trace, baseline):
    broker = Broker(os.path.join(tmp, "a"))
    sub = Subscriber(broker, "sub-a")
    try:
        time.sleep(0.3)
        url = "mqtt://127.0.0.1:%d/club/track" % broker.port
        started = time.time()
        r = Replay(replay_args(trace, url, pace=20))
        assert r.wait() == 0, r.told()
        assert "club link up" in r.told(), r.told()
        wait_until(lambda: len(sub.of("events")) >= len(baseline) + 1 and sub.of("state")[-1:] == [("offline", sub.of("state")[-1][1])],
                   10, "the events and the state")
        events = sub.events()
        assert len(events) == len(deduped(events)), "an event came twice on a steady link"
        assert_in_order_without_gap(events, "a steady link")
        assert events[0]["type"] == "started", events[0]
        assert lap_keys_of_events(events) == lap_keys_of_lines(baseline), "the laps published are not the LAP lines"
        # The delay from the lap counted to the subscriber, on the loopback.
        got = {json.loads(p)["seq"]: t for p, t in sub.of("events")}
        delays = sorted((got[e["seq"]] * 1000 - e["countedAt"]) for e in events if e["type"] == "lap")
        print("lap to subscriber: median %.1f ms, worst %.1f ms over %d laps (%.1f s run)"
              % (delays[len(delays) // 2], delays[-1], len(delays), time.time() - started))
        # The retained messages, for a subscriber that comes later.
        late = subprocess.run(["mosquitto_sub", "-h", "127.0.0.1", "-p", str(broker.port), "-v", "-C", "2", "-W", "5",
                               "-t", TOPIC + "/snapshot", "-t", TOPIC + "/state"], capture_output=True, text=True)
        retained = dict(line.split(" ", 1) for line in late.stdout.splitlines())
        snapshot = json.loads(retained[TOPIC + "/snapshot"])
        assert snapshot["seq"] == events[-1]["seq"], (snapshot["seq"], events[-1]["seq"])
        assert snapshot["leaderLaps"] == max(e["lap"] for e in events if e["type"] == "lap"), snapshot
        assert retained[TOPIC + "/state"] == "offline", retained  # left with a word

        # Killed mid-race: the broker says "offline" for it (its last will);
        # a new run's numbers go on above the last run's.
        before = len(sub.of("state"))
        r = Replay(replay_args(trace, url, pace=2))
        wait_until(lambda: len(sub.of("events")) > len(events) + 3, 30, "the second run's events")
        wait_until(lambda: sub.of("state")[-1][0] == "online", 5, "online")
        r.proc.send_signal(signal.SIGKILL)
        r.wait()
        wait_until(lambda: sub.of("state")[-1][0] == "offline", 10, "offline as the will")
        assert len(sub.of("state")) >= before + 2
        again = sub.events()[len(events):]
        assert again[0]["seq"] > events[-1]["seq"], "a new run went back: %d after %d" % (again[0]["seq"], events[-1]["seq"])
        assert_in_order_without_gap(again, "the second run")
    finally:
        sub.stop()
        broker.stop()


def broker_lost(tmp, trace, baseline):
    broker = Broker(os.path.join(tmp, "b"))
    sub = Subscriber(broker, "sub-b")
    try:
        time.sleep(1.5)  # the subscriber's session saved by the broker (autosave 1 s)
        url = "mqtt://127.0.0.1:%d/club/track" % broker.port
        r = Replay(replay_args(trace, url, archive=os.path.join(tmp, "b.db"), pace=4))
        wait_until(lambda: len(sub.of("events")) >= 5, 30, "events before the loss")
        broker.stop(signal.SIGKILL)
        time.sleep(2.5)
        broker.start()
        assert r.wait() == 0, r.told()
        told = r.told()
        assert "club link: the connection to the broker at 127.0.0.1:%d was lost" % broker.port in told \
            or "club link: the broker at 127.0.0.1:%d closed the connection" % broker.port in told, told
        assert "every event confirmed" in told, told
        assert r.laps() == baseline, "the LAP lines changed with the broker gone"
        wait_until(lambda: lap_keys_of_events(in_arrival_order_once(sub.events())) == lap_keys_of_lines(baseline),
                   15, "every lap after the broker came back")
        once = in_arrival_order_once(sub.events())
        assert_in_order_without_gap(once, "after the broker came back")
        deduped(sub.events())  # a seq twice carries the same message
    finally:
        sub.stop()
        broker.stop()


def replay_killed_and_resumed(tmp, trace, baseline):
    broker = Broker(os.path.join(tmp, "c"))
    sub = Subscriber(broker, "sub-c")
    try:
        time.sleep(0.3)
        url = "mqtt://127.0.0.1:%d/club/track" % broker.port
        archive = os.path.join(tmp, "c.db")
        r = Replay(replay_args(trace, url, archive=archive, pace=4))
        wait_until(lambda: len(r.laps()) >= 6, 30, "laps before the kill")
        r.proc.send_signal(signal.SIGKILL)
        r.wait()
        first = len(sub.events())
        r = Replay(replay_args(trace, url, archive=archive, resume=True, pace=20))
        assert r.wait() == 0, r.told()
        assert "every event confirmed" in r.told(), r.told()
        wait_until(lambda: any(e["type"] == "resumed" for e in sub.events()), 10, "the resumed race")
        time.sleep(0.5)
        once = in_arrival_order_once(sub.events())
        assert_in_order_without_gap(once, "across the kill and the resume")
        deduped(sub.events())
        kinds = [e["type"] for e in once]
        assert kinds.count("started") == 1 and kinds.count("resumed") == 1, kinds
        assert first > 0 and kinds.index("resumed") >= first - 1, (first, kinds.index("resumed"))
    finally:
        sub.stop()
        broker.stop()


def bad_links(tmp, trace, baseline):
    # (name, users on the broker or None for no broker, the URL's login, password, what is told)
    rows = [
        ("wrong password", {"club": "right"}, "club@", "wrong", "club link: the broker refused the login"),
        ("unknown user", {"club": "right"}, "nobody@", "right", "club link: the broker refused the login"),
        ("no broker on the port", None, "", "", "club link: no broker at 127.0.0.1:%(port)d (the connection was refused)"),
        ("a broker that never answers", "silent", "", "", "club link: no answer from the broker at 127.0.0.1:%(port)d"),
        ("the right login", {"club": "right"}, "club@", "right", "club link up: zvt/club/track/events"),
    ]
    for name, users, login, password, expected in rows:
        silent = users == "silent"
        broker = Broker(os.path.join(tmp, "d-" + name.replace(" ", "-")), users) if users not in (None, "silent") else None
        listener = SilentListener() if silent else None
        port = broker.port if broker else listener.port if listener else free_port()
        try:
            # The silent broker is given up after 5 s: the race runs longer than that.
            began = time.time()
            r = Replay(replay_args(trace, "mqtt://%s127.0.0.1:%d/club/track" % (login, port), pace=3 if silent else 20),
                       env={"ZVT_MQTT_PASSWORD": password})
            assert r.wait() == 0, "%s: %s" % (name, r.told())
            # Ending never waits on a broker that does not answer.
            assert time.time() - began < 30, "%s: the replay took %.1f s to end" % (name, time.time() - began)
            told = r.told()
            assert expected % {"port": port} in told, "%s: %s" % (name, told)
            assert r.laps() == baseline, "%s: the race did not go on" % name
            assert ("every event confirmed" in told) == (name == "the right login"), "%s: %s" % (name, told)
        finally:
            if broker:
                broker.stop()
            if listener:
                listener.stop()


class SilentListener:
    """A port that takes every connection and never says a word."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self.taken = []
        self.running = True
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while self.running:
            try:
                conn, _ = self.sock.accept()
                self.taken.append(conn)
            except OSError:
                return

    def stop(self):
        self.running = False
        for c in self.taken:
            c.close()
        self.sock.close()


def make_certificates(folder, name):
    """A CA of its own and a certificate it signs for 127.0.0.1: (CA, cert, key)."""
    def run(*args):
        subprocess.run(["openssl"] + list(args), check=True, capture_output=True)
    ca_key, ca = os.path.join(folder, name + "-ca.key"), os.path.join(folder, name + "-ca.crt")
    key, csr, cert = (os.path.join(folder, name + ext) for ext in (".key", ".csr", ".crt"))
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + name + " CA",
        "-keyout", ca_key, "-out", ca)
    run("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", csr)
    ext = os.path.join(folder, name + ".ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\n")
    run("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-days", "2",
        "-extfile", ext, "-out", cert)
    return ca, cert, key


def tls_links(tmp, trace, baseline):
    # The broker's certificate trusted: the race goes out over TLS. Another
    # CA's: told as a TLS failure, and the race goes on.
    folder = os.path.join(tmp, "tls")
    os.mkdir(folder)
    ca, cert, key = make_certificates(folder, "club")
    other_ca, _, _ = make_certificates(folder, "other")
    broker = Broker(folder, tls=(ca, cert, key))
    try:
        url = "mqtts://127.0.0.1:%d/club/track" % broker.port
        r = Replay(replay_args(trace, url, pace=20), env={"ZVT_MQTT_CAFILE": ca})
        assert r.wait() == 0, r.told()
        assert "club link up" in r.told() and "every event confirmed" in r.told(), r.told()
        assert r.laps() == baseline
        r = Replay(replay_args(trace, url, pace=20), env={"ZVT_MQTT_CAFILE": other_ca})
        assert r.wait() == 0, r.told()
        assert "the TLS connection to 127.0.0.1:%d failed" % broker.port in r.told(), r.told()
        assert "every event confirmed" not in r.told(), r.told()
        assert r.laps() == baseline, "the race did not go on"
    finally:
        broker.stop()


def main():
    global BIN
    BIN = sys.argv[1]
    began = time.time()
    with tempfile.TemporaryDirectory() as tmp:
        for d in "abc":
            os.mkdir(os.path.join(tmp, d))
        for name in ("wrong password", "unknown user", "the right login"):
            os.mkdir(os.path.join(tmp, "d-" + name.replace(" ", "-")))
        trace = os.path.join(tmp, "race.trace")
        write_trace(trace, 24)
        base = subprocess.run([os.path.join(BIN, "zvt-replay")] + replay_args(trace), capture_output=True, text=True)
        baseline = [l for l in base.stdout.splitlines() if l.startswith("LAP\t")]
        assert len(baseline) > 20, base.stdout
        for case in (published_race, broker_lost, replay_killed_and_resumed, bad_links, tls_links):
            t = time.time()
            case(tmp, trace, baseline)
            print("%s: ok (%.1f s)" % (case.__name__, time.time() - t))
    print("all ok in %.1f s" % (time.time() - began))


if __name__ == "__main__":
    main()
