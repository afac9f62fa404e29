#!/usr/bin/env python3
"""Start-up time, CPU time and peak memory of Quenmar, beside minimal windows of the same
toolkit.

Each run starts a program under /usr/bin/time -v in a private X session (the end-to-end
tests' session module: Xvfb with openbox on a free display; for the Wayland rows Weston
nested in one, its windows found in its scene graph), times it from launch until its
window is on the screen with the canvas painted (a pixel in the middle of the client area
reads grey 128), closes it with Escape, and reads its user and system CPU time and its peak
resident set size. Two floors stand beside each program, built here with the same toolkit:
a window that only shows grey, and the same window with the game's Chinese menu bar (the
font fallback for its glyphs is the toolkit's cost, not the game's). Wall-clock times swing
with the machine's load; CPU times much less.

Usage: tools/measure/measure.py [--runs N] [--markdown]
(run with /usr/bin/python3; `make measure` builds both programs first)
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.dont_write_bytecode = True

from session import Failure, Processes, WestonSession, XSession, missing_tools  # noqa: E402
from wayland import weston_windows  # noqa: E402
from x11 import Windows  # noqa: E402

OUT = os.path.join(ROOT, "build", "measure")
GREY = bytes((128, 128, 128))


def build(command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def build_floors():
    os.makedirs(OUT, exist_ok=True)
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Widgets"], check=True, text=True,
                           capture_output=True).stdout.split()
    build(["g++", "-std=c++20", "-O2", "-fPIC", os.path.join(ROOT, "tools/measure/floor_qt.cpp"),
           "-o", os.path.join(OUT, "floor-qt")] + flags)
    build(["x86_64-w64-mingw32-g++", "-std=c++20", "-O2", "-municode", "-mwindows", "-static",
           os.path.join(ROOT, "tools/measure/floor_win32.cpp"), "-o", os.path.join(OUT, "floor.exe")])


def window_finder(session):
    """find(title): a window with that title and where it is (x, y, width, height), or None;
    and focus(window): gives it the keyboard."""
    if session.kind == "weston":
        def find(title):
            found = [window for window in weston_windows(session) if window.title == title]
            return (found[0], (found[0].x, found[0].y, found[0].width, found[0].height)) if found else None
        # Weston gives a new window the keyboard.
        return find, lambda window: None
    windows = Windows(session)

    def find(title):
        found = windows.titled(title)
        return (found[0], windows.geometry(found[0])) if found else None
    return find, windows.activated


def measure_once(session, command, title, work_dir):
    """Seconds from launch to a painted window, CPU seconds (user + system) of the whole run,
    and the peak resident set size in KiB."""
    stats = os.path.join(work_dir, "time.txt")
    windows = Windows(session)
    find, focus = window_finder(session)
    screen = session.connection()
    with Processes(work_dir) as processes:
        start = time.monotonic()
        process = processes.start("run", ["/usr/bin/time", "-v", "-o", stats] + command, session.env)
        deadline = start + 60
        window = probe = None
        painted = None
        while painted is None:
            if time.monotonic() > deadline or process.poll() is not None:
                raise Failure("%s: no painted window within a minute" % title)
            if window is None:
                found = find(title)
                if not found:
                    time.sleep(0.005)
                    continue
                window, (x, y, width, height) = found
                # The middle of the client area: below any menu bar, inside the canvas.
                probe = (x + width // 2, y + height - 200)
            if screen.pixels(probe[0], probe[1], 1, 1) == GREY:
                painted = time.monotonic() - start
            else:
                time.sleep(0.002)
        focus(window)
        windows.keys("Escape")
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("%s: did not close on Escape" % title) from None
    with open(stats) as report:
        text = report.read()
    cpu = sum(float(re.search(r"%s time \(seconds\): ([\d.]+)" % kind, text).group(1)) for kind in ("User", "System"))
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    return painted, cpu, peak


def measure(session, command, title, runs, work_dir):
    # One run first, not counted: it warms the disk cache (and Wine's server).
    measure_once(session, command, title, work_dir)
    results = [measure_once(session, command, title, work_dir) for _ in range(runs)]
    return (statistics.median(r[0] for r in results), statistics.median(r[1] for r in results),
            max(r[2] for r in results))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--markdown", action="store_true", help="print a Markdown table")
    parser.add_argument("--linux", default=os.path.join(ROOT, "build/dev/bin/quenmar"), help="the Linux program")
    parser.add_argument("--windows", default=os.path.join(ROOT, "build/windows/bin/quenmar.exe"),
                        help="quenmar.exe")
    arguments = parser.parse_args()

    missing = missing_tools(("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "weston", "weston-debug"))
    if missing:
        sys.exit("missing: %s (scripts/install-deps installs them)" % " ".join(missing))
    build_floors()
    wine_run = os.path.join(ROOT, "scripts", "wine-run")
    floors = [("bare Qt window", [os.path.join(OUT, "floor-qt")], "Floor"),
              ("Qt window with the menu bar", [os.path.join(OUT, "floor-qt"), "--menu"], "Floor")]
    groups = [
        ("Linux (Qt 6, X11)", [("Quenmar", [arguments.linux], "Quenmar")] + floors),
        ("Linux (Qt 6, Wayland: Weston)", [("Quenmar", [arguments.linux], "Quenmar")] + floors),
        ("Windows (Win32 under Wine)", [
            ("Quenmar", [wine_run, arguments.windows], "Quenmar"),
            ("bare Win32 window", [wine_run, os.path.join(OUT, "floor.exe")], "Floor"),
            ("Win32 window with the menu bar", [wine_run, os.path.join(OUT, "floor.exe"), "/menu"], "Floor"),
        ]),
    ]
    rows = []
    with tempfile.TemporaryDirectory(prefix="quenmar-measure-") as work_dir:
        for platform, programs in groups:
            # The same screen for each; Weston (on X, with no window manager) for the Wayland rows.
            wayland = "Wayland" in platform
            session_dir = os.path.join(work_dir, "wayland" if wayland else "x11")
            with (WestonSession(session_dir, (1280, 1024)) if wayland else XSession(session_dir, (1280, 1024))) \
                    as session:
                for name, command, title in programs:
                    rows.append((platform, name) + measure(session, command, title, arguments.runs, session_dir))

    if arguments.markdown:
        print("| platform | program | launch to painted window | CPU (user + system) | peak memory |")
        print("|---|---|---|---|---|")
    for platform, name, wall, cpu, peak in rows:
        cells = (platform, name, "%.0f ms" % (wall * 1000), "%.0f ms" % (cpu * 1000), "%.1f MiB" % (peak / 1024))
        print("| " + " | ".join(cells) + " |" if arguments.markdown else ", ".join(cells))
    for platform in dict.fromkeys(row[0] for row in rows):
        game, _, menu = [row for row in rows if row[0] == platform]
        print("%s: Quenmar / window with the menu bar: time %.2f, CPU %.2f, memory %.2f"
              % (platform, game[2] / menu[2], game[3] / menu[3], game[4] / menu[4]))
    print("(median of %d runs for the times, highest of them for memory; Wine's CPU time leaves out its "
          "server, which runs apart)" % arguments.runs)


if __name__ == "__main__":
    main()
