#!/usr/bin/env python3
"""Start-up time, CPU time and peak memory of Quenmar, beside minimal windows of the same
toolkit.

Each run starts a program in a private X session (the end-to-end tests' session module:
Xvfb with openbox on a free display; for the Wayland rows Weston nested in one, its windows
found in its scene graph), times it from launch until its window is on the screen with the
canvas painted (a pixel in the middle of the client area reads grey 128), closes it with
Escape, and reads the user and system CPU time and the peak resident set size that the
kernel gives when it is reaped. Two floors stand beside each program, built here with the
same toolkit (the Win32 ones as quenmar.exe is built, with its manifest): a window that only
shows grey, and the same window with the game's Chinese menu bar (the font fallback for its
glyphs is the toolkit's cost, not the game's). Wall-clock times swing with the machine's
load; CPU times much less.

Usage: tools/measure/measure.py [--runs N] [--markdown] [--only x11|wayland|windows ...]
(run with /usr/bin/python3; `make measure` builds both programs first)
"""

import argparse
import os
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


def build_qt_floor():
    os.makedirs(OUT, exist_ok=True)
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Widgets"], check=True, text=True,
                           capture_output=True).stdout.split()
    build(["g++", "-std=c++20", "-O2", "-fPIC", os.path.join(ROOT, "tools/measure/floor_qt.cpp"),
           "-o", os.path.join(OUT, "floor-qt")] + flags)


def build_win32_floor():
    os.makedirs(OUT, exist_ok=True)
    # Built as quenmar.exe is (cmake/toolchain-mingw64.cmake): the POSIX-thread compiler, the
    # runtime linked in, and the program's manifest.
    resources = os.path.join(OUT, "floor_win32.res.o")
    build(["x86_64-w64-mingw32-windres", "-I", os.path.join(ROOT, "src/platform/win32"),
           os.path.join(ROOT, "tools/measure/floor_win32.rc"), "-o", resources])
    build(["x86_64-w64-mingw32-g++-posix", "-std=c++20", "-O2", "-municode", "-mwindows", "-static",
           "-static-libgcc", "-static-libstdc++", os.path.join(ROOT, "tools/measure/floor_win32.cpp"), resources,
           "-o", os.path.join(OUT, "floor.exe")])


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


def reap(process, timeout):
    """Waits for `process` to end and takes its resource usage, with what it waited for of its
    own children: to the microsecond, where /usr/bin/time prints hundredths of a second."""
    deadline = time.monotonic() + timeout
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            process.returncode = os.waitstatus_to_exitcode(status)
            return usage
        if time.monotonic() > deadline:
            return None
        time.sleep(0.01)


def measure_once(session, command, title, work_dir):
    """Seconds from launch to a painted window, CPU seconds (user + system) of the whole run,
    and the peak resident set size in KiB."""
    windows = Windows(session)
    find, focus = window_finder(session)
    screen = session.connection()
    with Processes(work_dir) as processes:
        start = time.monotonic()
        process = processes.start("run", command, session.env)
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
        usage = reap(process, timeout=30)
        if usage is None:
            raise Failure("%s: did not close on Escape" % title)
    # The largest of the processes, as /usr/bin/time reports it; in KiB on Linux.
    return painted, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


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
    parser.add_argument("--only", action="append", choices=("x11", "wayland", "windows"),
                        help="measure only these platforms (all by default)")
    parser.add_argument("--linux", default=os.path.join(ROOT, "build/dev/bin/quenmar"), help="the Linux program")
    parser.add_argument("--windows", default=os.path.join(ROOT, "build/windows/bin/quenmar.exe"),
                        help="quenmar.exe")
    arguments = parser.parse_args()

    missing = missing_tools(("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "weston", "weston-debug"))
    if missing:
        sys.exit("missing: %s (scripts/install-deps installs them)" % " ".join(missing))
    wine_run = os.path.join(ROOT, "scripts", "wine-run")
    floors = [("bare Qt window", [os.path.join(OUT, "floor-qt")], "Floor"),
              ("Qt window with the menu bar", [os.path.join(OUT, "floor-qt"), "--menu"], "Floor")]
    groups = [
        ("x11", "Linux (Qt 6, X11)", [("Quenmar", [arguments.linux], "Quenmar")] + floors),
        ("wayland", "Linux (Qt 6, Wayland: Weston)", [("Quenmar", [arguments.linux], "Quenmar")] + floors),
        ("windows", "Windows (Win32 under Wine)", [
            ("Quenmar", [wine_run, arguments.windows], "Quenmar"),
            ("bare Win32 window", [wine_run, os.path.join(OUT, "floor.exe")], "Floor"),
            ("Win32 window with the menu bar", [wine_run, os.path.join(OUT, "floor.exe"), "/menu"], "Floor"),
        ]),
    ]
    groups = [group for group in groups if not arguments.only or group[0] in arguments.only]
    if any(key != "windows" for key, _, _ in groups):
        build_qt_floor()
    if any(key == "windows" for key, _, _ in groups):
        build_win32_floor()
    rows = []
    with tempfile.TemporaryDirectory(prefix="quenmar-measure-") as work_dir:
        for _, platform, programs in groups:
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
