#!/usr/bin/python3
"""The live timing page in a real browser (Debian's chromium, headless, driven
by chromedriver through python3-selenium): zvt-replay runs a six-car race
from a generated trace with live timing on; the page, at phone size, shows
the standings the race has while laps are counted and the race's final
standings and podium at the end. Then the program goes away and a new one
starts on the same port: the page finds it by itself.

Usage: browser_live.py ZVT_BIN_DIR OUT_DIR   (OUT_DIR gets the pictures)"""

import os
import re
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
        replay = Replay(bin_dir, trace, 0, 8, 8)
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

        # The program goes away; a new one on the same port is found again.
        replay.proc.kill()
        replay.proc.wait()
        wait("the page to notice", lambda: "down" in browser.find_element(By.ID, "link").get_attribute("class"), 15)
        again = Replay(bin_dir, trace, replay.port, 2, 8)
        wait("the page to reconnect and show the new race",
             lambda: "up" in browser.find_element(By.ID, "link").get_attribute("class")
             and any(x["laps"] >= 1 for x in page_lines(browser)), 60)
        again.proc.kill()
        again.proc.wait()
        print("live page: %d drivers shown while racing and at the end; reconnected after a restart" % len(shown))
    finally:
        browser.quit()


if __name__ == "__main__":
    main()
