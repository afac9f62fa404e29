#!/usr/bin/python3
"""Load time, size and turn time of the page, in Debian's headless Chromium.

- Load: from navigation to the first paint of the board frame (the page's first contentful
  paint: nothing of it shows before the frame with its canvas; index.html draws it before
  the program has started, where it can), and to the program's own first paint of its
  window (the canvas filled), beside a bare page that only
  paints a grey 544 x 440 canvas from a script (tools/measure/web_floor). Both are served by
  local static servers alike, loaded alternately in the same browser with its cache and any
  service worker bypassed, each first in every other round; the median of --runs cold loads
  each.
- Size: every file the page loads, raw as served here, and as gzip -9 would send each.
- Turn: presses on free cells of running games, from the press event (its time stamp, and
  its dispatch to the page) to the last rectangle copied to the canvas (putImageData
  returning), and the part of it spent in the program's press handler (a mean: the page's
  clock counts in steps of 0.1 ms). Turns that end the game are left out: they wait for the
  outcome box.

Usage: tools/measure/web_measure.py [--site DIR] [--runs N] [--turns N] [--markdown]
(run with /usr/bin/python3 after `make web`)
"""

import argparse
import gzip
import os
import random
import statistics
import sys
import tempfile
import time
from urllib.parse import urlparse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.dont_write_bytecode = True

from browser import CHROMEDRIVER, CHROMIUM, CHROMIUM_FLAGS, SiteServer  # noqa: E402

FLOOR = os.path.join(ROOT, "tools", "measure", "web_floor")

BOARD_SIDE = 11
CELL_PITCH = (48, 40)
ODD_ROW_SHIFT = 24
CELL_SIZE = 40

# Recorded in the page before any of its own scripts runs: when each press event happened and
# when each copy to a canvas returned, on the page's one clock.
INSTRUMENT = """
window.measured = { presses: [], copies: [] };
addEventListener('mousedown', (event) => measured.presses.push([event.timeStamp, performance.now()]), true);
const putImageData = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function (...args) {
  putImageData.apply(this, args);
  measured.copies.push(performance.now());
};
"""


def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in CHROMIUM_FLAGS + ("--window-size=1000,800",):
        options.add_argument(flag)
    options.add_argument(f"--user-data-dir={tempfile.mkdtemp(prefix='quenmar-measure-')}")
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


def wait_for(driver, script, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(0.01)
    raise RuntimeError(f"timed out: {script}")


# Recorded in a page before its own scripts run: when the program's window first painted its
# canvas (the program's first paint is one fill of the whole canvas).
WINDOW_READY = """
const fillRect = CanvasRenderingContext2D.prototype.fillRect;
CanvasRenderingContext2D.prototype.fillRect = function (...args) {
  if (window.windowReady === undefined && this.canvas.closest('.frame')) window.windowReady = performance.now();
  fillRect.apply(this, args);
};
"""


def first_paint(driver, url, program=False):
    """Milliseconds from navigation to the first contentful paint of a cold load; and for
    the program's page, to its window's first fill."""
    driver.get("about:blank")
    driver.get(url)
    painted = wait_for(driver, "const p = performance.getEntriesByName('first-contentful-paint')[0];"
                               " return p ? p.startTime : null")
    if not program:
        return painted
    return painted, wait_for(driver, "return window.windowReady")


def load_times(driver, page_url, floor_url, runs):
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
    added = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WINDOW_READY})
    page, floor = [], []
    # Each goes first in every other round: whichever follows the other may find the browser
    # in a different state (a renderer process to start or to reuse, memory to reclaim).
    for pair in range(runs):
        if pair % 2 == 0:
            page.append(first_paint(driver, page_url, program=True))
            floor.append(first_paint(driver, floor_url))
        else:
            floor.append(first_paint(driver, floor_url))
            page.append(first_paint(driver, page_url, program=True))
    driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]})
    return [painted for painted, _ in page], [ready for _, ready in page], floor


def loaded_files(driver, url, site):
    """(path, raw bytes, gzip -9 bytes) of the document and everything it loaded."""
    driver.get(url)
    wait_for(driver, "return window.quenmar && quenmar.running")
    time.sleep(0.5)
    names = driver.execute_script(
        "return [location.href, ...performance.getEntriesByType('resource').map(e => e.name)]")
    files = []
    for name in dict.fromkeys(names):
        path = urlparse(name).path.lstrip("/") or "index.html"
        with open(os.path.join(site, path), "rb") as file:
            data = file.read()
        files.append((path, len(data), len(gzip.compress(data, compresslevel=9, mtime=0))))
    return files


def cell_centre(cell, rect):
    """Page coordinates of the middle of a cell (1 to 121) on the canvas at `rect`."""
    row, column = divmod(cell - 1, BOARD_SIDE)
    x = column * CELL_PITCH[0] + (ODD_ROW_SHIFT if row % 2 else 0) + CELL_SIZE / 2
    y = row * CELL_PITCH[1] + CELL_SIZE / 2
    scale = rect["width"] / 544
    return rect["x"] + x * scale, rect["y"] + y * scale


def key(driver, name, code, virtual_key, modifiers=0, text=None):
    down = {"type": "keyDown" if text else "rawKeyDown", "key": name, "code": code,
            "windowsVirtualKeyCode": virtual_key, "modifiers": modifiers}
    if text:
        down["text"] = text
    driver.execute_cdp_cmd("Input.dispatchKeyEvent", down)
    driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyUp", "key": name, "code": code,
                                                      "windowsVirtualKeyCode": virtual_key, "modifiers": modifiers})


def turn_times(driver, url, turns, seed):
    """For `turns` turns, in ms: from the press event's time stamp, and from its dispatch to
    the page, to the last copy; and the time in the program's press handler."""
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": INSTRUMENT})
    driver.get(url)
    wait_for(driver, "return window.quenmar && quenmar.running && document.querySelector('.frame:not(#frame-shell) canvas')")
    # The handler's own time: the exported call wrapped, from outside the program. The
    # module replaces its exports' first stubs with the compiled functions as they are first
    # called: what it stores is what the wrapper calls.
    driver.execute_script("""
        const program = quenmar.program;
        let press = program._quenmar_press;
        measured.handler = [];
        const timed = (...args) => {
          const start = performance.now();
          press(...args);
          measured.handler.push(performance.now() - start);
        };
        Object.defineProperty(program, '_quenmar_press', { get: () => timed, set: (f) => { press = f; } });""")
    rect = driver.execute_script("return document.querySelector('.frame:not(#frame-shell) canvas').getBoundingClientRect().toJSON()")
    chooser = random.Random(seed)
    whole, dispatched, handler = [], [], []
    new_game = True
    presses_left = 20 * turns  # a run that stops yielding turns ends instead of spinning
    while len(whole) < turns and presses_left > 0:
        presses_left -= 1
        if new_game:
            # A new game repaints the board, the only copy while no press is sent. The keys
            # may come as a closed box returns to the program: the page keeps them until it
            # can take them.
            driver.execute_script("measured.copies = [];")
            key(driver, "f", "KeyF", 70, modifiers=1)
            key(driver, "s", "KeyS", 83)
            wait_for(driver, "return measured.copies.length > 0")
            new_game = False
        driver.execute_script("measured.presses = []; measured.copies = []; measured.handler = [];")
        x, y = cell_centre(chooser.randint(1, 121), rect)
        for kind in ("mousePressed", "mouseReleased"):
            driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})
        presses, copies, spent, box = driver.execute_script(
            "return [measured.presses, measured.copies, measured.handler,"
            " !!document.querySelector('dialog[open]')]")
        if box:
            key(driver, "Enter", "Enter", 13, text="\r")
            wait_for(driver, "return !document.querySelector('dialog[open]')")
            new_game = True
            continue
        if presses and copies and spent:
            whole.append(copies[-1] - presses[0][0])
            dispatched.append(copies[-1] - presses[0][1])
            handler.append(spent[0])
    return whole, dispatched, handler


def median(values):
    return statistics.median(values) if values else float("nan")


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", default=os.path.join(ROOT, "build", "web", "site"))
    parser.add_argument("--runs", type=int, default=7, help="cold loads of each page (at least 5)")
    parser.add_argument("--turns", type=int, default=300)
    parser.add_argument("--seed", type=int, default=12)
    parser.add_argument("--markdown", action="store_true", help="print the table as Markdown")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        sys.exit(f"no page in {args.site}: run `make web` first")

    site_server, floor_server = SiteServer(args.site), SiteServer(FLOOR)
    page_url = site_server.origin + "/index.html"
    floor_url = floor_server.origin + "/index.html"
    driver = start_browser()
    try:
        version = driver.capabilities.get("browserVersion", "?")
        files = loaded_files(driver, page_url, args.site)
        print("loading each page cold...", file=sys.stderr, flush=True)
        page, ready, floor = load_times(driver, page_url, floor_url, max(5, args.runs))
        print("playing turns...", file=sys.stderr, flush=True)
        whole, dispatched, handler = turn_times(driver, page_url, args.turns, args.seed)
    finally:
        driver.quit()
        site_server.close()
        floor_server.close()

    raw = sum(size for _, size, _ in files)
    packed = sum(size for _, _, size in files)
    rows = [
        ("Navigation to the first painted board frame (median)", f"{median(page):.0f} ms"),
        ("The bare page painting a grey 544 x 440 canvas (median)", f"{median(floor):.0f} ms"),
        ("Ratio", f"{median(page) / median(floor):.2f} x"),
        ("The program's window painted by the program (median)", f"{median(ready):.0f} ms"),
        ("Bytes loaded, raw", f"{raw / 1024:.1f} KB ({raw} bytes, {len(files)} files)"),
        ("Bytes loaded, gzip -9 each", f"{packed / 1024:.1f} KB ({packed} bytes)"),
        ("A turn, press event to last rectangle copied (median / 95th)",
         f"{median(whole):.3f} / {percentile(whole, 0.95):.3f} ms"),
        ("  from the event's dispatch to the page (median / 95th)",
         f"{median(dispatched):.3f} / {percentile(dispatched, 0.95):.3f} ms"),
        ("  of it in the program's press handler (mean / median)",
         f"{statistics.fmean(handler) if handler else float('nan'):.3f} / {median(handler):.3f} ms"),
    ]
    if args.markdown:
        print(f"Chromium {version} headless, {len(page)} cold loads each, {len(whole)} turns\n")
        print("| Measure | Figure |\n| --- | --- |")
        for name, figure in rows:
            print(f"| {name.strip()} | {figure} |")
        print("\n| File | Raw | gzip -9 |\n| --- | --- | --- |")
        for path, size, packed_size in files:
            print(f"| {path} | {size} | {packed_size} |")
    else:
        print(f"Chromium {version} headless, {len(page)} cold loads each, {len(whole)} turns")
        for name, figure in rows:
            print(f"{name:64} {figure}")
        for path, size, packed_size in files:
            print(f"  {path:20} {size:8} raw {packed_size:8} gzip")
        print("loads (ms): page", [round(t) for t in page], "floor", [round(t) for t in floor],
              "program", [round(t) for t in ready])


if __name__ == "__main__":
    main()
