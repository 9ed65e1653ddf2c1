#!/usr/bin/python3
"""The live timing page in a real browser (Debian's chromium, headless, driven
by chromedriver through python3-selenium): zvt-replay runs a six-car race
from a generated trace with live timing on; the page, at phone size, shows
the standings the race has while laps are counted and the race's final
standings and podium at the end. Then the program goes away and a new one
starts on the same port: the page finds it by itself. That one is killed
while its race runs: within 5 s the page shows a banner that cannot be
missed ("CONNECTION LOST, last update hh:mm:ss"), its clock stands and the
standings stay; a reload with the program still gone shows them again
(localStorage, the page kept by its service worker) with the banner; a third
program on the port makes the banner go by itself.

Usage: browser_live.py ZVT_BIN_DIR OUT_DIR   (OUT_DIR gets the pictures)"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "race", "data"))
from cutrace import lap, status  # noqa: E402

CU_OFFSET = 100000


def lap_message(car, t):
    return lap(car, t, CU_OFFSET)


def status_message(t):
    return status([max(0, 15 - t // 6000)] * 6)


def write_trace(path, laps=9):
    """Six cars, each with its own pace; one crossing a poll at most."""
    crossings = {}
    for car in range(1, 7):
        t = 800 + car * 150
        for n in range(laps + 1):
            while t in crossings:
                t += 50
            crossings[t] = car
            t += 3400 + car * 110 + (n * 37 * car) % 300
            t -= t % 50
    end = max(crossings) + 3000
    lines = ["# zvt cu trace 1"]
    for t in range(0, end + 1, 50):
        lines.append("%d\t1\tW\t\"?" % t)
        msg = lap_message(crossings[t], t) if t in crossings else status_message(t)
        lines.append("%d\t1\tR\t%s" % (t, msg))
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


class Replay:
    """zvt-replay with live timing; its output lines collected as they come."""

    def __init__(self, bin_dir, trace, port, hold, laps):
        self.proc = subprocess.Popen(
            [os.path.join(bin_dir, "zvt-replay"), "--mode", "single", "--laps", str(laps), "--events",
             "--pace", "2", "--live", str(port), "--live-hold", str(hold), trace],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, encoding="utf-8")
        self.lines = []
        self.port = None
        self.lock = threading.Lock()
        threading.Thread(target=self._read, args=(self.proc.stdout, self.lines), daemon=True).start()
        self.err = []
        threading.Thread(target=self._read, args=(self.proc.stderr, self.err), daemon=True).start()
        deadline = time.time() + 30
        while self.port is None and time.time() < deadline:
            with self.lock:
                for line in self.err:
                    m = re.search(r"live timing on http://127\.0\.0\.1:(\d+)/", line)
                    if m:
                        self.port = int(m.group(1))
            time.sleep(0.05)
        if self.port is None:
            raise SystemExit("zvt-replay did not start live timing: %s" % "".join(self.err))

    def _read(self, stream, into):
        for line in stream:
            with self.lock:
                into.append(line.rstrip("\n"))

    def counted(self):
        """Laps counted so far by board row, from the LAP lines."""
        with self.lock:
            lines = list(self.lines)
        out = {}
        for line in lines:
            f = line.split("\t")
            if f[0] == "LAP":
                out[f[2]] = out.get(f[2], 0) + 1
        return out

    def final(self):
        with self.lock:
            return [l.split("\t") for l in self.lines if l.startswith("POS\t")]


def page_lines(browser):
    """The board's lines as the page shows them, read in one go (the page
    draws its lines anew with every message)."""
    return browser.execute_script("""
        return Array.from(document.querySelectorAll('#lines tr')).map(tr => {
          const name = tr.querySelector('td.name');
          return {row: tr.dataset.row,
                  place: Number(tr.querySelector('td.pos').textContent),
                  driver: name.childNodes[name.childNodes.length - 2].textContent,
                  laps: Number(tr.querySelector('td.laps').textContent)};
        });""")


def lost_banner(browser):
    """The connection-lost banner as the page shows it: its text, whether it
    is in view, on top and readable (size, contrast), or None when hidden."""
    return browser.execute_script("""
        const b = document.getElementById('lost');
        if (!b || b.hidden || getComputedStyle(b).display === 'none') return null;
        const r = b.getBoundingClientRect();
        const style = getComputedStyle(b);
        const rgb = (c) => c.match(/[0-9.]+/g).slice(0, 3).map(Number);
        const lum = (c) => {
          const [R, G, B] = rgb(c).map(v => { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); });
          return 0.2126 * R + 0.7152 * G + 0.0722 * B;
        };
        const a = lum(style.color), z = lum(style.backgroundColor);
        const onTop = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return {text: b.textContent, top: r.top, bottom: r.bottom, left: r.left, right: r.right,
                width: window.innerWidth, height: window.innerHeight,
                fontPx: parseFloat(style.fontSize), contrast: (Math.max(a, z) + 0.05) / (Math.min(a, z) + 0.05),
                overflows: b.scrollWidth > b.clientWidth,
                onTop: onTop !== null && b.contains(onTop)};""")


def check_readable(banner):
    if banner is None:
        raise SystemExit("no connection-lost banner")
    if not re.fullmatch(r"CONNECTION LOST, last update \d\d:\d\d:\d\d", banner["text"]):
        raise SystemExit("banner text: %r" % banner["text"])
    if banner["top"] < 0 or banner["left"] < 0 or banner["right"] > banner["width"] or banner["bottom"] > banner["height"] \
            or banner["bottom"] - banner["top"] < 30:
        raise SystemExit("banner not wholly in view: %s" % banner)
    if banner["fontPx"] < 18 or banner["contrast"] < 4.5 or banner["overflows"] or not banner["onTop"]:
        raise SystemExit("banner not readable: %s" % banner)


def clock_text(browser):
    return browser.find_element(By.ID, "clock").text


def wait(what, check, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            value = check()
            if value:
                return value
        except Exception:
            pass
        time.sleep(0.1)
    raise SystemExit("timed out waiting for " + what)


def main():
    bin_dir, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix="zvt-live-browser-")
    trace = os.path.join(work, "race.trace")
    write_trace(trace)

    options = Options()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"):
        options.add_argument(arg)
    # A phone held upright: its viewport, 390 x 844.
    options.add_experimental_option("mobileEmulation",
                                    {"deviceMetrics": {"width": 390, "height": 844, "pixelRatio": 1.0}})
    browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        replay = Replay(bin_dir, trace, 0, 14, 8)
        url = "http://127.0.0.1:%d/" % replay.port
        browser.get(url)

        # While laps are counted: each driver's laps on the page are those the
        # race counted (one more may have come since the page drew).
        wait("three laps on the page", lambda: any(x["laps"] >= 3 for x in page_lines(browser)), 60)
        before = replay.counted()
        lines = page_lines(browser)
        time.sleep(0.3)
        after = replay.counted()
        for x in lines:
            low, high = before.get(x["row"], 0) - 1, after.get(x["row"], 0)
            if not (low <= x["laps"] <= high):
                raise SystemExit("row %s: the page shows %d laps, the race counted %d to %d"
                                 % (x["row"], x["laps"], low + 1, high))
        places = [x["place"] for x in lines]
        if places != sorted(places) or places[0] != 1:
            raise SystemExit("places out of order: %s" % places)
        browser.save_screenshot(os.path.join(out_dir, "live-phone.png"))

        # The end: the race's own final standings, in order, and the podium.
        final = wait("the race's final standings", lambda: replay.final() if len(replay.final()) == 6 else None, 90)
        wait("the podium", lambda: browser.find_element(By.ID, "podium").is_displayed(), 10)
        shown = page_lines(browser)
        expected = [(int(p[1]), p[2], int(p[4])) for p in final]
        got = [(x["place"], x["driver"], x["laps"]) for x in shown]
        if got != expected:
            raise SystemExit("final standings differ:\npage %s\nrace %s" % (got, expected))
        podium = browser.find_elements(By.CSS_SELECTOR, "#podium li")
        if len(podium) != 3 or final[0][2] not in podium[0].text:
            raise SystemExit("podium: %s" % [p.text for p in podium])
        # A tablet or a TV on its side: the whole board.
        browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False})
        time.sleep(0.5)
        browser.save_screenshot(os.path.join(out_dir, "live-landscape.png"))
        # The race over, the program still there: nothing happens, yet the
        # page hears from it (keep-alive) and shows no banner.
        time.sleep(5)
        if lost_banner(browser) is not None or replay.proc.poll() is not None:
            raise SystemExit("a banner while the program is there and quiet")

        # The program goes away; a new one on the same port is found again,
        # and the banner goes by itself.
        replay.proc.kill()
        replay.proc.wait()
        wait("the page to notice", lambda: "down" in browser.find_element(By.ID, "link").get_attribute("class"), 15)
        check_readable(wait("the banner after the race", lambda: lost_banner(browser), 5))
        again = Replay(bin_dir, trace, replay.port, 2, 8)
        wait("the page to reconnect and show the new race",
             lambda: "up" in browser.find_element(By.ID, "link").get_attribute("class")
             and any(x["laps"] >= 1 for x in page_lines(browser)), 60)
        if lost_banner(browser) is not None:
            raise SystemExit("the banner stayed with fresh data")

        # Killed while its race runs, the page held upright: within 5 s the
        # banner, the clock standing, the standings as they were.
        browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        wait("three laps in the race", lambda: any(x["laps"] >= 3 for x in page_lines(browser)), 30)
        first = clock_text(browser)
        wait("the race clock to run", lambda: clock_text(browser) != first, 5)
        if browser.execute_script("return document.getElementById('board').hidden"):
            raise SystemExit("no race on the page before the kill")
        again.proc.kill()
        killed_at = time.time()
        again.proc.wait()
        banner = wait("the connection-lost banner", lambda: lost_banner(browser), 5)
        noticed = time.time() - killed_at
        check_readable(banner)
        shown_at = time.strftime("%H:%M:%S", time.localtime(killed_at + 1))
        last = banner["text"][-8:]
        low = time.strftime("%H:%M:%S", time.localtime(killed_at - 4))
        if not (low <= last <= shown_at):  # the last message came at most a keep-alive before the kill
            raise SystemExit("banner's last update %s, killed at %s" % (last, shown_at))
        kept = page_lines(browser)
        stopped = clock_text(browser)
        time.sleep(1.5)
        counted = again.counted()  # all it wrote before it died
        if clock_text(browser) != stopped:
            raise SystemExit("the clock runs on: %s, then %s" % (stopped, clock_text(browser)))
        if page_lines(browser) != kept or len(kept) != 6:
            raise SystemExit("the standings did not stay: %s, then %s" % (kept, page_lines(browser)))
        for x in kept:
            if not (counted.get(x["row"], 0) - 1 <= x["laps"] <= counted.get(x["row"], 0)):
                raise SystemExit("row %s: the page keeps %d laps, the race had counted %d"
                                 % (x["row"], x["laps"], counted.get(x["row"], 0)))
        browser.save_screenshot(os.path.join(out_dir, "live-connection-lost.png"))

        # A reload with the program still gone: the last standings from
        # localStorage, the banner with the same last update, the clock as it stood.
        wait("the page's service worker", lambda: browser.execute_script(
            "return !!(navigator.serviceWorker && navigator.serviceWorker.controller)"), 15)
        browser.refresh()
        wait("the kept standings after a reload", lambda: page_lines(browser) == kept, 10)
        again_banner = wait("the banner after a reload", lambda: lost_banner(browser), 5)
        check_readable(again_banner)
        if again_banner["text"] != banner["text"]:
            raise SystemExit("banner after the reload: %r, before: %r" % (again_banner["text"], banner["text"]))
        if clock_text(browser) != stopped:
            raise SystemExit("clock after the reload: %s, before: %s" % (clock_text(browser), stopped))

        # The program back: fresh data, the banner gone by itself.
        third = Replay(bin_dir, trace, replay.port, 2, 8)
        wait("the banner to go with fresh data", lambda: lost_banner(browser) is None
             and "up" in browser.find_element(By.ID, "link").get_attribute("class"), 30)
        # The program silent without closing the connection (stopped, as a
        # machine switched off or a network gone would be): the banner all
        # the same within 5 s; it goes when the program answers again.
        third.proc.send_signal(signal.SIGSTOP)
        stopped_at = time.time()
        check_readable(wait("the banner for a silent program", lambda: lost_banner(browser), 5))
        silent = time.time() - stopped_at
        third.proc.send_signal(signal.SIGCONT)
        wait("the banner to go when the program answers again", lambda: lost_banner(browser) is None, 30)
        third.proc.kill()
        third.proc.wait()
        print("live page: %d drivers shown while racing and at the end; reconnected after a restart; "
              "connection lost shown %.1f s after the kill, %.1f s after the program fell silent; "
              "standings kept across a reload" % (len(shown), noticed, silent))
    finally:
        browser.quit()


if __name__ == "__main__":
    main()
