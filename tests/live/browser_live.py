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

At 1920 x 1080 the TV view (asked for with ?view=tv, and chosen by itself
for a wide screen): the six rows fill the height below the header band, the
names are big enough to be read across the room, the band shows the race
state, the legend of the best-lap marks is there, and the held race and the
lost connection get their bands there too. With the system's dark setting
(emulated) the rows are dark, in the TV and the phone view, and every text
on the page keeps a contrast of 4.5 : 1 or more.

Usage: browser_live.py ZVT_BIN_DIR OUT_DIR   (OUT_DIR gets the pictures)"""

import os
import re
import signal
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "race", "data"))
from cutrace import lap, status  # noqa: E402
from replayprocess import ReplayProcess  # noqa: E402

CU_OFFSET = 100000


def lap_message(car, t):
    return lap(car, t, CU_OFFSET)


def status_message(t, hold=None):
    """The fuel going down; in the hold (from, to) the CU has stopped the race
    (start light 1), then counts down 2..6 and lets it go on (0)."""
    light = 0
    if hold and hold[0] <= t < hold[1]:
        light = 1
    elif hold and hold[1] <= t < hold[1] + 1000:
        light = 2 + (t - hold[1]) // 200
    return status([max(0, 15 - t // 6000)] * 6, light)


def write_trace(path, laps=9, hold=None):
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
        msg = lap_message(crossings[t], t) if t in crossings else status_message(t, hold)
        lines.append("%d\t1\tR\t%s" % (t, msg))
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


class Replay(ReplayProcess):
    """zvt-replay with live timing; its output lines collected as they come."""

    def __init__(self, bin_dir, trace, port, hold, laps, language=None):
        super().__init__(bin_dir, ["--mode", "single", "--laps", str(laps), "--events", "--pace", "2",
                                   "--live", str(port), "--live-hold", str(hold)]
                         + (["--live-lang", language] if language else []) + [trace])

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


def check_readable(banner, lost="CONNECTION LOST", last_update="last update %1"):
    """The banner in view, big and readable, saying what it says in the page's
    language (the words given; %1 the time)."""
    if banner is None:
        raise SystemExit("no connection-lost banner")
    when = re.escape(last_update).replace("%1", r"\d\d:\d\d:\d\d")
    if not re.fullmatch(re.escape(lost) + ", " + when, banner["text"]):
        raise SystemExit("banner text: %r" % banner["text"])
    if banner["top"] < 0 or banner["left"] < 0 or banner["right"] > banner["width"] or banner["bottom"] > banner["height"] \
            or banner["bottom"] - banner["top"] < 30:
        raise SystemExit("banner not wholly in view: %s" % banner)
    if banner["fontPx"] < 18 or banner["contrast"] < 4.5 or banner["overflows"] or not banner["onTop"]:
        raise SystemExit("banner not readable: %s" % banner)


# The contrast of every text on the page against what is behind it (the first
# ancestor with a colour or a gradient; a gradient counts with its worst colour).
CONTRASTS_JS = """
    const rgba = (c) => c.match(/[0-9.]+/g).map(Number);
    const lum = (c) => {
      const [R, G, B] = c.slice(0, 3).map(v => { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); });
      return 0.2126 * R + 0.7152 * G + 0.0722 * B;
    };
    const behind = (el) => {
      for (; el; el = el.parentElement) {
        const st = getComputedStyle(el);
        if (st.backgroundImage.includes('gradient'))
          return st.backgroundImage.match(/rgba?\\([^)]*\\)/g).map(rgba);
        const bg = rgba(st.backgroundColor);
        if (bg.length < 4 || bg[3] > 0) return [bg];
      }
      return [[255, 255, 255]];
    };
    const out = [];
    for (const el of document.body.querySelectorAll('*')) {
      const own = Array.from(el.childNodes).filter(n => n.nodeType === 3 && n.textContent.trim()).map(n => n.textContent.trim()).join(' ');
      if (!own || el.getClientRects().length === 0 || getComputedStyle(el).visibility !== 'visible') continue;
      const fg = lum(rgba(getComputedStyle(el).color));
      const worst = Math.min(...behind(el).map(bg => { const b = lum(bg); return (Math.max(fg, b) + 0.05) / (Math.min(fg, b) + 0.05); }));
      out.push({text: own.slice(0, 30), tag: el.tagName + '.' + el.className, contrast: worst});
    }
    return out;"""


def check_contrast(browser, what):
    texts = browser.execute_script(CONTRASTS_JS)
    if len(texts) < 20:
        raise SystemExit("%s: too few texts found to judge: %s" % (what, texts))
    poor = [t for t in texts if t["contrast"] < 4.5]
    if poor:
        raise SystemExit("%s: texts below 4.5 : 1: %s" % (what, poor))


def check_dark(browser, what):
    """The page's background and its rows dark, every text readable."""
    dark = browser.execute_script("""
        const lum = (c) => { const [R, G, B] = c.match(/[0-9.]+/g).slice(0, 3).map(Number).map(v => { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); });
                             return 0.2126 * R + 0.7152 * G + 0.0722 * B; };
        const rows = Array.from(document.querySelectorAll('#lines tr')).map(tr => getComputedStyle(tr));
        return {page: lum(getComputedStyle(document.body).backgroundColor),
                rows: rows.map(st => st.backgroundImage === 'none' ? lum(st.backgroundColor) : 1)};""")
    if dark["page"] > 0.05 or not dark["rows"] or max(dark["rows"]) > 0.05:
        raise SystemExit("%s: not dark: %s" % (what, dark))
    check_contrast(browser, what)


def set_dark(browser, dark):
    browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [
        {"name": "prefers-color-scheme", "value": "dark" if dark else "light"}]})


def tv_layout(browser):
    return browser.execute_script("""
        const header = document.querySelector('header').getBoundingClientRect();
        const rows = Array.from(document.querySelectorAll('#lines tr')).map(tr => tr.getBoundingClientRect());
        const names = Array.from(document.querySelectorAll('#lines td.name')).map(td => {
          const text = td.childNodes[td.childNodes.length - 2];
          const range = document.createRange();
          range.selectNodeContents(text);
          return {height: range.getBoundingClientRect().height, fontPx: parseFloat(getComputedStyle(td).fontSize)};
        });
        const legend = document.getElementById('legend');
        const lr = legend.getBoundingClientRect();
        const phase = document.getElementById('phase');
        return {tv: document.body.classList.contains('tv'), width: window.innerWidth, height: window.innerHeight,
                headerBottom: header.bottom, rowsHeight: rows.reduce((a, r) => a + r.height, 0),
                rowsBottom: Math.max(...rows.map(r => r.bottom)), rows: rows.length, names: names,
                phase: header.top <= phase.getBoundingClientRect().top && phase.getBoundingClientRect().bottom <= header.bottom ? phase.textContent : '',
                mode: document.getElementById('mode').textContent, counter: document.getElementById('counter').textContent,
                legend: lr.height > 0 && lr.bottom <= window.innerHeight ? legend.textContent.replace(/\\s+/g, ' ').trim() : '',
                scrolls: document.documentElement.scrollWidth > window.innerWidth};""")


def check_tv(browser, what):
    """The TV view at 1920 x 1080 during the race: the rows fill at least 80 %
    of the height below the header band, all in view; names 40 px or more;
    the band tells the race state; the legend is there."""
    t = tv_layout(browser)
    below = t["height"] - t["headerBottom"]
    if not t["tv"] or t["rows"] != 6 or t["rowsHeight"] < 0.8 * below or t["rowsBottom"] > t["height"] or t["scrolls"]:
        raise SystemExit("%s: the rows do not fill the screen: %s" % (what, t))
    if min(min(n["height"], n["fontPx"]) for n in t["names"]) < 40:
        raise SystemExit("%s: names too small: %s" % (what, t["names"]))
    if t["phase"] != "RUNNING" or t["mode"] in ("", "ZVT") or not re.match(r"\d+ / 14 \d+ TO GO$", t["counter"]):
        raise SystemExit("%s: the header band does not show the race state: %s" % (what, t))
    if "PB the driver's best ever" not in t["legend"] or "REC the best of all" not in t["legend"]:
        raise SystemExit("%s: no legend: %r" % (what, t["legend"]))
    return t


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


def chromium(phone):
    """Headless chromium: a phone held upright (its viewport, 390 x 844), or a
    1920 x 1080 screen."""
    options = Options()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"):
        options.add_argument(arg)
    if phone:
        options.add_experimental_option("mobileEmulation",
                                        {"deviceMetrics": {"width": 390, "height": 844, "pixelRatio": 1.0}})
    else:
        options.add_argument("--window-size=1920,1080")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def main():
    bin_dir, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix="zvt-live-browser-")
    trace = os.path.join(work, "race.trace")
    write_trace(trace)

    browser = chromium(phone=True)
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
        # The podium above them, the rows still end above the legend.
        overlap = browser.execute_script("""
            const rows = document.querySelectorAll('#lines tr');
            return rows[rows.length - 1].getBoundingClientRect().bottom
                   - document.getElementById('legend').getBoundingClientRect().top;""")
        if overlap > 1:
            raise SystemExit("the rows run %d px under the legend below the podium" % overlap)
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

        browser.quit()
        browser = chromium(phone=False)
        tv_checks(browser, bin_dir, work, out_dir)
        print("live page: %d drivers shown while racing and at the end; reconnected after a restart; "
              "connection lost shown %.1f s after the kill, %.1f s after the program fell silent; "
              "standings kept across a reload; the TV view, the dark theme" % (len(shown), noticed, silent))
    finally:
        browser.quit()


def tv_checks(browser, bin_dir, work, out_dir):
    """A race the CU holds for a while, seen on a TV, in the light and the dark."""
    trace = os.path.join(work, "held.trace")
    write_trace(trace, laps=16, hold=(30000, 42000))
    tv = Replay(bin_dir, trace, 0, 2, 14)
    try:
        url = "http://127.0.0.1:%d/" % tv.port
        browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": 1920, "height": 1080, "deviceScaleFactor": 1, "mobile": False})
        set_dark(browser, False)
        browser.get(url + "?view=tv")
        wait("two laps on the TV", lambda: min(x["laps"] for x in page_lines(browser)) >= 2, 30)
        check_tv(browser, "TV view")
        check_contrast(browser, "TV view")
        browser.save_screenshot(os.path.join(out_dir, "live-tv.png"))
        set_dark(browser, True)
        check_dark(browser, "TV view, dark")
        browser.save_screenshot(os.path.join(out_dir, "live-tv-dark.png"))
        # No parameter: a screen this wide is taken for a TV by itself;
        # ?view=phone keeps the phone view all the same.
        set_dark(browser, False)
        browser.get(url)
        wait("the TV view chosen by itself", lambda: page_lines(browser)
             and check_tv(browser, "TV view by itself"), 10)
        browser.get(url + "?view=phone")
        wait("the board", lambda: len(page_lines(browser)) == 6, 10)
        if browser.execute_script("return document.body.classList.contains('tv')"):
            raise SystemExit("?view=phone on a wide screen gave the TV view")

        # The phone, dark.
        browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        set_dark(browser, True)
        browser.get(url)
        wait("the board on the phone", lambda: len(page_lines(browser)) == 6, 10)
        if browser.execute_script("return document.body.classList.contains('tv')"):
            raise SystemExit("a phone got the TV view")
        check_dark(browser, "phone view, dark")
        browser.save_screenshot(os.path.join(out_dir, "live-phone-dark.png"))

        # Held by the CU: the band in the TV view, the header band says so.
        browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                {"width": 1920, "height": 1080, "deviceScaleFactor": 1, "mobile": False})
        set_dark(browser, False)
        browser.get(url + "?view=tv")
        held = wait("the held race on the TV", lambda: browser.execute_script("""
            const b = document.getElementById('paused');
            if (b.hidden) return null;
            const r = b.getBoundingClientRect();
            return {text: b.textContent, phase: document.getElementById('phase').textContent,
                    inView: r.top >= 0 && r.bottom <= window.innerHeight && r.height >= 30,
                    fontPx: parseFloat(getComputedStyle(b).fontSize)};"""), 40)
        if held["text"] not in ("RACE HELD", "RACE PAUSED") or held["phase"] not in ("HELD", "PAUSED") \
                or not held["inView"] or held["fontPx"] < 30:
            raise SystemExit("the held race on the TV: %s" % held)
        check_contrast(browser, "TV view, held")
        browser.save_screenshot(os.path.join(out_dir, "live-tv-held.png"))
        wait("the race going on", lambda: browser.execute_script(
            "return document.getElementById('paused').hidden && document.getElementById('phase').textContent === 'RUNNING'"), 30)

        # The program gone: the connection band in the TV view.
        tv.proc.kill()
        tv.proc.wait()
        check_readable(wait("the banner on the TV", lambda: lost_banner(browser), 5))
        browser.save_screenshot(os.path.join(out_dir, "live-tv-lost.png"))
    finally:
        tv.proc.kill()
        tv.proc.wait()


if __name__ == "__main__":
    main()
