#!/usr/bin/python3
"""The live page as a real browser shows it (Debian's chromium, headless,
through chromedriver and python3-selenium), once it shows what is waited
for. Prints the page's HTML.

Usage: livepage.py URL [--shows TEXT]... [--lacks TEXT]... [--shot PNG]
Exit status 0 when the page came to show every TEXT to show and none to
lack at once within 30 s, else 1. --shot: a picture of it then, at phone
size."""

import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service


def main():
    url, args = sys.argv[1], sys.argv[2:]
    pairs = [(args[i], args[i + 1]) for i in range(0, len(args) - 1, 2)]
    wanted = [(how == "--shows", text) for how, text in pairs if how in ("--shows", "--lacks")]
    shots = [path for how, path in pairs if how == "--shot"]
    options = Options()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"):
        options.add_argument(arg)
    options.add_experimental_option("mobileEmulation",
                                    {"deviceMetrics": {"width": 390, "height": 844, "pixelRatio": 1.0}})
    browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        browser.get(url)
        deadline = time.monotonic() + 30
        while True:
            html = browser.execute_script("return document.documentElement.outerHTML;")
            if all((text in html) == shows for shows, text in wanted):
                for path in shots:
                    browser.save_screenshot(path)
                print(html)
                return 0
            if time.monotonic() > deadline:
                print(html)
                return 1
            time.sleep(0.2)
    finally:
        browser.quit()


if __name__ == "__main__":
    sys.exit(main())
