#!/usr/bin/python3
"""A quick look at the built page in headless Chromium, served over HTTP and opened from disk:
it loads without a console error or a blocked request, shows the grey canvas, starts a game
from the keyboard, asks nothing of another origin, closes on Escape with exit status 0, and
starts afresh from its icon. The full scenarios run through the end-to-end harness.

Usage: page_smoke.py SITE_DIR
"""

import os
import sys
import tempfile
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# The end-to-end harness's settings for Chromium, and its static server.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.dont_write_bytecode = True
from browser import CHROMEDRIVER, CHROMIUM, CHROMIUM_FLAGS, SiteServer  # noqa: E402

CANVAS = (544, 440)
GREY = (128, 128, 128)
WAIT_SECONDS = 10


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(driver, script, what):
    """Polls `script` until it returns something true; fails naming `what` after a while."""
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(0.05)
    raise Failure(f"timed out waiting for {what}")


def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in CHROMIUM_FLAGS + ("--window-size=900,800",):
        options.add_argument(flag)
    options.add_argument(f"--user-data-dir={tempfile.mkdtemp(prefix='quenmar-chromium-')}")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


def key(driver, name, code, virtual_key, modifiers=0):
    """One key pressed and let go, as the keyboard sends it (1 Alt, 2 Ctrl, 4 Meta, 8 Shift)."""
    for kind in ("rawKeyDown", "keyUp"):
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": kind, "key": name, "code": code, "windowsVirtualKeyCode": virtual_key, "modifiers": modifiers})


def canvas_colours(driver):
    """The distinct colours of the canvas's own pixels, as (red, green, blue)."""
    pixels = driver.execute_script("""
        const canvas = document.querySelector('canvas');
        if (!canvas) return null;
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const seen = new Set();
        for (let i = 0; i < data.length; i += 4) seen.add(data[i] | data[i + 1] << 8 | data[i + 2] << 16);
        return [canvas.width, canvas.height, [...seen]];""")
    check(pixels is not None, "no canvas on the page")
    width, height, colours = pixels
    check((width, height) == CANVAS, f"canvas is {width} x {height}, not {CANVAS[0]} x {CANVAS[1]}")
    return {(c & 0xff, c >> 8 & 0xff, c >> 16 & 0xff) for c in colours}


def play(driver, url, origin):
    driver.get(url)
    wait_for(driver, "return window.quenmar && quenmar.running && document.querySelector('canvas')", "the frame")
    check(driver.title == "Quenmar", f"page title is {driver.title!r}")
    check(canvas_colours(driver) == {GREY}, "the first picture is not plain grey")

    # Alt+F, then S: a new game draws the board, cat and obstacles.
    key(driver, "f", "KeyF", 70, modifiers=1)
    key(driver, "s", "KeyS", 83)
    deadline = time.monotonic() + WAIT_SECONDS
    while (colours := canvas_colours(driver)) == {GREY} and time.monotonic() < deadline:
        time.sleep(0.05)
    check({(0, 0, 0), (255, 255, 255), GREY} <= colours, f"no board after Alt+F, S: colours {sorted(colours)}")

    # Only the page's own files were asked for.
    requested = driver.execute_script(
        "return [location.href, ...performance.getEntriesByType('resource').map(e => e.name)]")
    strangers = [name for name in requested if not name.startswith(origin)]
    check(not strangers, f"requests outside {origin}: {strangers}")

    key(driver, "Escape", "Escape", 27)
    wait_for(driver, "return quenmar.exitStatus !== null", "the program to end after Escape")
    ended = driver.execute_script(
        "return [quenmar.exitStatus, quenmar.exitRoutinesRun, !!document.querySelector('canvas'),"
        " document.getElementById('launcher').hidden]")
    check(ended == [0, 1, False, False], f"after Escape [status, exit routines, canvas, icon hidden] = {ended}")

    driver.find_element("id", "launcher").click()
    wait_for(driver, "return quenmar.running && document.querySelector('canvas')", "the program to start again")
    check(canvas_colours(driver) == {GREY}, "started again, the canvas is not plain grey")

    # Errors, and any word of the security policy (the test's own readbacks draw a warning).
    problems = [entry["message"] for entry in driver.get_log("browser")
                if entry["level"] == "SEVERE" or "Content Security Policy" in entry["message"]]
    check(not problems, f"console: {problems}")


def main():
    site = Path(sys.argv[1]).resolve()
    server = SiteServer(str(site))
    origin = server.origin + "/"
    driver = start_browser()
    failed = False
    try:
        for url, own in ((origin + "index.html", origin), ((site / "index.html").as_uri(), site.as_uri() + "/")):
            try:
                play(driver, url, own)
                print(f"ok: {url}")
            except Failure as failure:
                print(f"FAIL: {url}: {failure}")
                failed = True
    finally:
        driver.quit()
        server.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
