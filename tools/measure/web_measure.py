#!/usr/bin/python3
"""Load time, size and turn time of the page, in Debian's headless Chromium.

- Load: from navigation to the first paint of the board frame (the page's first contentful
  paint: nothing of it shows before the frame with its canvas; index.html draws it before
  the program has started, where it can), and to the program's own first paint of its
  window (the canvas filled), beside floors: the page's own index.html with no program (the
  same frame, texts and styles: the built page without its script), the same with its texts
  in Latin letters and a Latin font (no CJK font to find and load), the same in Chinese
  without the board's grid for screen readers (FRAME_FLOORS), and a bare page that only
  paints a grey 544 x 440 canvas from a script (tools/measure/web_floor).
  All are served by local static servers alike, loaded in turn in the same browser with its
  cache and any service worker bypassed, each first in its share of the rounds; the median
  of --runs cold loads each. Then each again as the first page of a fresh browser (its
  renderer has found no font yet, laid out no text), --runs times each in turn. With each
  load, the renderer's main thread's CPU time by its first paint (the page: by its
  program's window) and its layout, style and script parts, the renderer's own account
  (DevTools' Performance.getMetrics in thread time), which other work on the machine hardly
  moves, where the clock's milliseconds swing with it.
- Size: every file the page loads, raw as served here, and as gzip -9 would send each: what
  it has asked for once its program has shown its window, the browser has read the manifest
  it links and fetched the icon it would install it with, and no request is in flight.
- Turn: presses on cells of running games, from the press event (its time stamp, and its
  dispatch to the page) to the last rectangle copied to the canvas (putImageData
  returning), and the part of it spent in the program's press handler (a mean: the page's
  clock counts in steps of 0.1 ms), each read once the program has finished with the press.
  A press on a taken cell changes nothing and is no turn; a turn that ends the game waits
  for the outcome box and is left out; how many of each is reported, and so is any turn
  left out for want of its record (there should be none).

Usage: tools/measure/web_measure.py [--site DIR] [--runs N] [--turns N] [--markdown]
(run with /usr/bin/python3 after `make web`)
"""

import argparse
import base64
import collections
import contextlib
import gzip
import hashlib
import json
import os
import random
import re
import shutil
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
from rules import CANVAS, CELLS, SPRITE, cell_origin  # noqa: E402

FLOOR = os.path.join(ROOT, "tools", "measure", "web_floor")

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


@contextlib.contextmanager
def browser():
    """A fresh headless Chromium with a profile of its own, gone after the block."""
    profile = tempfile.mkdtemp(prefix="quenmar-measure-")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in CHROMIUM_FLAGS + ("--window-size=1000,800",):
        options.add_argument(flag)
    options.add_argument(f"--user-data-dir={profile}")
    # The DevTools events (the browser's own account of the network) for loaded_files.
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    try:
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def wait_for(driver, script, seconds=10):
    """Until `script` (in the page) or `script()` (here) gives something true; that value."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = script() if callable(script) else driver.execute_script(script)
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


def without_program(page):
    """The page's index.html with its program neither preloaded nor loaded."""
    without = re.sub(r'<link rel="preload" href="quenmar.js" as="script">\n?', "", page)
    without = re.sub(r"<script>.*?</script>\n?", "", without, flags=re.S)
    if without.count("quenmar.js") or "<script" in without:
        sys.exit("the page's index.html loads its program in a way this measure does not know")
    return without


def in_latin(page):
    """Every Chinese character a Latin letter, and the stylesheet's fonts a Latin one (its
    hash in the security policy made anew): no CJK font is looked for or loaded."""
    latin = re.sub(r"[\u2e80-\u9fff\uff00-\uffef]", "M", page)
    styles = re.findall(r"<style>(.*?)</style>", latin, flags=re.S)
    if len(styles) != 1:
        sys.exit("the page's index.html does not hold one stylesheet")
    style = re.sub(r"font: 12px/1.4 [^;]*;", 'font: 12px/1.4 "DejaVu Sans", sans-serif;', styles[0])
    if style == styles[0]:
        sys.exit("the page's stylesheet names its fonts in a way this measure does not know")
    digest = lambda text: "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()
    return latin.replace(styles[0], style).replace(digest(styles[0]), digest(style))


def without_grid(page):
    """The board's grid for screen readers left empty: no rows, no cells."""
    rows = r'<div class="board-row" role="row">(?:<div class="cell"[^>]*></div>)*</div>'
    empty = re.sub(rows, "", page)
    if empty == page or 'role="gridcell"' in empty:
        sys.exit("the page's index.html holds its grid in a way this measure does not know")
    return empty


# The floors made from the page's own index.html, each without its program, in the order
# they are reported (the bare canvas comes after them).
FRAME_FLOORS = (
    ("its index.html without the program", without_program),
    ("the same in Latin letters and a Latin font", lambda page: in_latin(without_program(page))),
    ("the same in Chinese without the board's grid", lambda page: without_grid(without_program(page))),
)


def frame_floors(site, folder):
    """A copy of the built site for each of FRAME_FLOORS, its index.html made so, in folders
    under `folder`. Returns the folders."""
    with open(os.path.join(site, "index.html"), encoding="utf-8") as file:
        page = file.read()
    folders = []
    for number, (_, make) in enumerate(FRAME_FLOORS):
        target = os.path.join(folder, "floor-%d" % number)
        shutil.copytree(site, target, ignore=shutil.ignore_patterns("quenmar.js", "service-worker.js"))
        with open(os.path.join(target, "index.html"), "w", encoding="utf-8") as file:
            file.write(make(page))
        folders.append(target)
    return folders


# One load of a page: milliseconds from navigation to its first contentful paint, and (the
# program's page) to its window's first fill; and the renderer's main thread's CPU time and
# its parts by then (CPU_PARTS), read at the first paint (the program's page: once its
# window is up, its start included).
Load = collections.namedtuple("Load", "painted ready cpu")
CPU_PARTS = {"ThreadTime": "all", "LayoutDuration": "layout", "RecalcStyleDuration": "style",
             "ScriptDuration": "script"}


def first_paint(driver, url, program=False):
    """A cold load of `url`, as a Load."""
    driver.get("about:blank")
    # The renderer's own account of its main thread, in CPU time: unlike the clock, hardly
    # moved by other work on the machine. Counted afresh for each document.
    driver.execute_cdp_cmd("Performance.enable", {"timeDomain": "threadTicks"})
    try:
        driver.get(url)
        painted = wait_for(driver, "const p = performance.getEntriesByName('first-contentful-paint')[0];"
                                   " return p ? p.startTime : null")
        ready = wait_for(driver, "return window.windowReady") if program else None
        metrics = {m["name"]: m["value"] for m in driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]}
    finally:
        driver.execute_cdp_cmd("Performance.disable", {})
    return Load(painted, ready, {part: metrics[name] * 1000 for name, part in CPU_PARTS.items()})


def load_times(driver, page_url, floor_urls, runs):
    """Each page's Loads (the page's first, then each floor's), from `runs` rounds of one
    cold load each."""
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
    added = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WINDOW_READY})
    urls = [page_url] + list(floor_urls)
    loads = [[] for _ in urls]
    # Each goes first in its share of the rounds: whichever follows another may find the
    # browser in a different state (a renderer process to start or to reuse, memory to
    # reclaim).
    for round_number in range(runs):
        for turn in range(len(urls)):
            which = (round_number + turn) % len(urls)
            loads[which].append(first_paint(driver, urls[which], program=which == 0))
    driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]})
    return loads


class Requests:
    """The page's requests in flight, from the browser's own account of its network (the
    DevTools events since the last navigation)."""

    def __init__(self, driver):
        self.driver = driver
        self.open = set()
        driver.get_log("performance")  # what came before

    def in_flight(self):
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            method, params = message["method"], message["params"]
            if method == "Network.requestWillBeSent":
                self.open.add(params["requestId"])
            elif method in ("Network.loadingFinished", "Network.loadingFailed"):
                self.open.discard(params["requestId"])
        return len(self.open)


def first_loads(urls, runs):
    """Each page's Loads as the first page a fresh browser shows (its renderer has laid out
    no text yet, found no font), `runs` times each, in turn."""
    loads = [[] for _ in urls]
    for round_number in range(runs):
        for turn in range(len(urls)):
            which = (round_number + turn) % len(urls)
            with browser() as driver:
                driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
                driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WINDOW_READY})
                # The program's page is read once its program is up: the browser is not
                # closed on a script still loading.
                loads[which].append(first_paint(driver, urls[which], program=which == 0))
    return loads


def loaded_files(driver, url, site):
    """(path, raw bytes, gzip -9 bytes) of the document and everything it loaded: read once
    its program has shown its window, the browser has read the manifest it links (once it
    has painted) and fetched the icon it would install it with, and no request is in flight."""
    driver.execute_cdp_cmd("Network.enable", {})
    driver.get("about:blank")
    requests = Requests(driver)
    driver.get(url)
    wait_for(driver, "return document.readyState === 'complete' && !!window.quenmar && quenmar.running"
                     " && !!document.querySelector('.frame:not(#frame-shell)')")
    wait_for(driver, "return !!document.querySelector('link[rel=manifest]')")
    # Answered once the browser has the manifest and its icon, which it fetches anyway.
    driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
    wait_for(driver, lambda: requests.in_flight() == 0)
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
    """Page coordinates of the middle of a cell on the canvas at `rect`."""
    x, y = cell_origin(cell)
    scale = rect["width"] / CANVAS[0]
    return rect["x"] + (x + SPRITE / 2) * scale, rect["y"] + (y + SPRITE / 2) * scale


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
    the page, to the last copy; and the time in the program's press handler. With them, how
    many presses were no turn (a taken cell), ended a game, or were left out for want of a
    record."""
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
    left_out = {"no turn": 0, "ended a game": 0, "no record": 0}
    new_game = True
    presses_left = 20 * turns  # a run that stops yielding turns ends instead of spinning
    while len(whole) < turns and presses_left > 0:
        presses_left -= 1
        if new_game:
            # A new game repaints the board, the only copy while no press is sent.
            driver.execute_script("measured.copies = [];")
            key(driver, "f", "KeyF", 70, modifiers=1)
            key(driver, "s", "KeyS", 83)
            wait_for(driver, "return measured.copies.length > 0")
            new_game = False
        driver.execute_script("measured.presses = []; measured.copies = []; measured.handler = [];")
        x, y = cell_centre(chooser.choice(CELLS), rect)
        for kind in ("mousePressed", "mouseReleased"):
            driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})
        # Read once the program has finished with the press (its handler has returned, having
        # copied what it changed), or waits for the outcome box the press brought.
        presses, copies, spent, box = wait_for(driver, """
            const box = !!document.querySelector('dialog[open]');
            return (measured.handler.length > 0 || box) &&
              [measured.presses, measured.copies, measured.handler, box];""")
        if box:
            left_out["ended a game"] += 1
            key(driver, "Enter", "Enter", 13, text="\r")
            wait_for(driver, "return !document.querySelector('dialog[open]')")
            new_game = True
        elif not copies:
            left_out["no turn"] += 1
        elif not presses:
            left_out["no record"] += 1
        else:
            whole.append(copies[-1] - presses[0][0])
            dispatched.append(copies[-1] - presses[0][1])
            handler.append(spent[0])
    return whole, dispatched, handler, left_out


# The pages whose first paints are measured, in the order load_times and first_loads give them.
PAGES = ("the page", *(name for name, _ in FRAME_FLOORS), "the bare page painting a grey 544 x 440 canvas")


def paint_rows(when, loads):
    """The report's rows for one set of loads (each page's, in PAGES' order): the medians of
    the first paints, the page against its first floor and the bare canvas, each floor
    against it; then the main thread's CPU time by then, and its parts."""
    times = [[load.painted for load in each] for each in loads]
    page, *floors, bare = times
    ratio = lambda a, b: f"{median(a) / median(b):.2f} x"
    cpu = lambda each, part: median([load.cpu[part] for load in each])
    return [
        *((f"{when}: navigation to the first paint of {name} (median)", f"{median(each):.0f} ms")
          for name, each in zip(PAGES, times)),
        (f"{when}: the page against {PAGES[1]}", ratio(page, floors[0])),
        (f"{when}: the page against the bare canvas", ratio(page, bare)),
        *((f"{when}: {name} against the bare canvas", ratio(each, bare)) for name, each in zip(PAGES[1:], floors)),
        *((f"{when}: main thread CPU by the first paint of {name}{' (its window: its start included)' if number == 0 else ''}",
           f"{cpu(each, 'all'):.1f} ms (" + ", ".join(f"{part} {cpu(each, part):.1f}" for part in list(CPU_PARTS.values())[1:])
           + ")") for number, (name, each) in enumerate(zip(PAGES, loads))),
    ]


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

    work = tempfile.mkdtemp(prefix="quenmar-measure-floors-")
    servers = [SiteServer(folder) for folder in [args.site, *frame_floors(args.site, work), FLOOR]]
    page_url, *floor_urls = [server.origin + "/index.html" for server in servers]
    try:
        with browser() as driver:
            version = driver.capabilities.get("browserVersion", "?")
            files = loaded_files(driver, page_url, args.site)
            print("loading each page cold...", file=sys.stderr, flush=True)
            cold = load_times(driver, page_url, floor_urls, max(5, args.runs))
            print("playing turns...", file=sys.stderr, flush=True)
            whole, dispatched, handler, left_out = turn_times(driver, page_url, args.turns, args.seed)
        print("loading each page first in a fresh browser...", file=sys.stderr, flush=True)
        first = first_loads([page_url, *floor_urls], max(5, args.runs))
    finally:
        for server in servers:
            server.close()
        shutil.rmtree(work, ignore_errors=True)

    raw = sum(size for _, size, _ in files)
    packed = sum(size for _, _, size in files)
    ready = [load.ready for load in cold[0]]
    rows = [
        *paint_rows("Cold", cold),
        ("The program's window painted by the program (median)", f"{median(ready):.0f} ms"),
        *paint_rows("First in a fresh browser", first),
        ("Bytes loaded, raw", f"{raw / 1024:.1f} KB ({raw} bytes, {len(files)} files)"),
        ("Bytes loaded, gzip -9 each", f"{packed / 1024:.1f} KB ({packed} bytes)"),
        ("A turn, press event to last rectangle copied (median / 95th)",
         f"{median(whole):.3f} / {percentile(whole, 0.95):.3f} ms"),
        ("  from the event's dispatch to the page (median / 95th)",
         f"{median(dispatched):.3f} / {percentile(dispatched, 0.95):.3f} ms"),
        ("  of it in the program's press handler (mean / median)",
         f"{statistics.fmean(handler) if handler else float('nan'):.3f} / {median(handler):.3f} ms"),
        ("Presses left out of the turns", ", ".join(f"{count} {why}" for why, count in left_out.items())),
    ]
    if args.markdown:
        print(f"Chromium {version} headless, {len(ready)} cold loads each, {len(whole)} turns\n")
        print("| Measure | Figure |\n| --- | --- |")
        for name, figure in rows:
            print(f"| {name.strip()} | {figure} |")
        print("\n| File | Raw | gzip -9 |\n| --- | --- | --- |")
        for path, size, packed_size in files:
            print(f"| {path} | {size} | {packed_size} |")
    else:
        print(f"Chromium {version} headless, {len(ready)} cold loads each, {len(whole)} turns")
        for name, figure in rows:
            print(f"{name:100} {figure}")
        for path, size, packed_size in files:
            print(f"  {path:20} {size:8} raw {packed_size:8} gzip")
        for when, loads in (("cold", cold), ("first in a fresh browser", first)):
            print(f"first paints, {when} (ms):", "; ".join(
                f"{name}: {[round(load.painted) for load in each]}" for name, each in zip(PAGES, loads)))
        print("the program's window painted, cold (ms):", [round(t) for t in ready])

if __name__ == "__main__":
    main()
