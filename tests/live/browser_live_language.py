#!/usr/bin/python3
"""The live page in the program's language, in a real browser (Debian's
chromium, headless, through chromedriver and python3-selenium): zvt-replay
serves a race with the page's words in German, English or Spanish
(--live-lang, the built-in texts of the language). For each, at phone size:
<html lang>, the page's title, the column titles, the race state, the laps
to go and the legend; then in the TV view the band of a race the CU holds
and, the program killed, the connection-lost banner (on the phone and the
TV), all in that language.
Pictures of each language at phone size and as the TV view.

Usage: browser_live_language.py ZVT_BIN_DIR OUT_DIR   (OUT_DIR gets the pictures)"""

import os
import re
import sys
import tempfile

from browser_live import Replay, check_readable, chromium, lost_banner, page_lines, wait, write_trace

# A row per language: what the page must show in it.
LANGUAGES = [
    ("de", {"title": "ZVT Live-Timing",
            "titles": ["PL.", "ID", "FAHRER", "RUNDEN", "LETZTE", "BESTE", "ABSTAND", "TANK"],
            "running": "LÄUFT", "togo": r"NOCH \d+",
            "legend": "PR die beste Runde des Fahrers überhaupt REK die beste Runde von allen",
            "stands": {"HELD": ("ANGEHALTEN", "RENNEN ANGEHALTEN"), "PAUSED": ("PAUSE", "RENNEN PAUSIERT")},
            "lost": ("VERBINDUNG VERLOREN", "letzte Aktualisierung %1")}),
    ("en", {"title": "ZVT live timing",
            "titles": ["POS", "ID", "DRIVER", "LAPS", "LAST", "BEST", "GAP", "GAS"],
            "running": "RUNNING", "togo": r"\d+ TO GO",
            "legend": "PB the driver's best ever REC the best of all",
            "stands": {"HELD": ("HELD", "RACE HELD"), "PAUSED": ("PAUSED", "RACE PAUSED")},
            "lost": ("CONNECTION LOST", "last update %1")}),
    ("es", {"title": "ZVT cronometraje en directo",
            "titles": ["POS.", "ID", "PILOTO", "VUELTAS", "ÚLTIMA", "MEJOR", "DIFERENCIA", "GASOLINA"],
            "running": "EN CURSO", "togo": r"FALTAN \d+",
            "legend": "RP la mejor vuelta histórica del piloto REC la mejor vuelta de todos",
            "stands": {"HELD": ("DETENIDA", "CARRERA DETENIDA"), "PAUSED": ("PAUSA", "CARRERA EN PAUSA")},
            "lost": ("CONEXIÓN PERDIDA", "última actualización %1")}),
]

WORDS_JS = """
    const band = document.getElementById('paused');
    return {lang: document.documentElement.lang, title: document.title,
            titles: Array.from(document.querySelectorAll('#board th')).map(th => th.textContent),
            phase: document.getElementById('phase').textContent,
            togo: (document.querySelector('#counter .togo') || {textContent: ''}).textContent,
            legend: document.getElementById('legend').textContent.replace(/\\s+/g, ' ').trim(),
            band: band.hidden ? '' : band.textContent,
            overflows: document.documentElement.scrollWidth > window.innerWidth};"""


def words(browser):
    return browser.execute_script(WORDS_JS)


def set_size(browser, width, height, mobile):
    browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                            {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})


def check_language(browser, bin_dir, trace, lang, want, out_dir):
    replay = Replay(bin_dir, trace, 0, 2, 12, language=lang)
    try:
        url = "http://127.0.0.1:%d/" % replay.port
        # At phone size while the race runs: the whole page in the language.
        set_size(browser, 390, 844, True)
        browser.get(url + "?view=phone")
        wait(lang + ": two laps on the page", lambda: min(x["laps"] for x in page_lines(browser)) >= 2, 30)
        got = words(browser)
        expected = {"lang": lang, "title": want["title"], "titles": want["titles"], "phase": want["running"],
                    "legend": want["legend"]}
        if {k: got[k] for k in expected} != expected or not re.fullmatch(want["togo"], got["togo"]):
            raise SystemExit("%s, phone: %s\nwanted %s, to go %r" % (lang, got, expected, want["togo"]))
        if got["overflows"]:
            raise SystemExit("%s, phone: the page is wider than the screen" % lang)
        browser.save_screenshot(os.path.join(out_dir, "live-phone-%s.png" % lang))

        # The TV view: the race the CU holds, the band and the state in the language.
        set_size(browser, 1920, 1080, False)
        browser.get(url + "?view=tv")
        wait(lang + ": the board on the TV", lambda: len(page_lines(browser)) == 6, 10)
        browser.save_screenshot(os.path.join(out_dir, "live-tv-%s.png" % lang))
        stands = {v[0]: v[1] for v in want["stands"].values()}
        held = wait(lang + ": the held race", lambda: (lambda w: w if w["band"] else None)(words(browser)), 40)
        if held["phase"] not in stands or held["band"] != stands[held["phase"]]:
            raise SystemExit("%s, held: the state %r, the band %r; wanted one of %s"
                             % (lang, held["phase"], held["band"], stands))
        browser.save_screenshot(os.path.join(out_dir, "live-tv-held-%s.png" % lang))
        wait(lang + ": the race going on", lambda: words(browser)["phase"] == want["running"], 30)

        # The program gone: the banner in the language, whole on a phone (the
        # narrowest) and on the TV.
        set_size(browser, 390, 844, True)
        browser.get(url + "?view=phone")
        wait(lang + ": the board on the phone", lambda: len(page_lines(browser)) == 6, 10)
        replay.proc.kill()
        replay.proc.wait()
        check_readable(wait(lang + ": the connection-lost banner", lambda: lost_banner(browser), 5), *want["lost"])
        set_size(browser, 1920, 1080, False)
        check_readable(wait(lang + ": the banner on the TV", lambda: lost_banner(browser), 5), *want["lost"])
        browser.save_screenshot(os.path.join(out_dir, "live-tv-lost-%s.png" % lang))
    finally:
        replay.proc.kill()
        replay.proc.wait()


def check_garbled_words(browser):
    """Words that are no text, or a language code that is none, in a snapshot
    (the last one kept, the program gone): the page's English, never a gap."""
    got = browser.execute_script("""
        state.words = {driver: 42, running: '  ', pos: null, held: {x: 1}, toString: 'x'};
        state.lang = '"><b>';
        state.phase = 'running';
        draw();
        showConnection();""" + WORDS_JS)
    if got["lang"] != "en" or got["titles"][:3] != ["POS", "ID", "DRIVER"] or got["phase"] != "RUNNING" \
            or got["legend"] != "PB the driver's best ever REC the best of all":
        raise SystemExit("garbled words: %s" % got)
    check_readable(lost_banner(browser))


def main():
    bin_dir, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix="zvt-live-language-")
    trace = os.path.join(work, "held.trace")
    # Held by the CU from 24 s to 32 s race time (12 s to 16 s at pace 2):
    # after the phone's checks, while the TV view is up.
    write_trace(trace, laps=14, hold=(24000, 32000))
    browser = chromium(phone=False)  # each view's size set as it is needed
    try:
        for lang, want in LANGUAGES:
            check_language(browser, bin_dir, trace, lang, want, out_dir)
        check_garbled_words(browser)
        print("live page in %s: column titles, race state, laps to go, legend, held band, connection lost"
              % ", ".join(lang for lang, _ in LANGUAGES))
    finally:
        browser.quit()


if __name__ == "__main__":
    main()
