#!/usr/bin/env python3
"""Start-up time and peak memory of Quenmar, beside a minimal window of the same toolkit.

For the Linux program and for quenmar.exe under Wine, each run starts the program under
/usr/bin/time -v on a private Xvfb with openbox, times it from launch until its window is
on the screen with the canvas painted (a pixel in the middle of the client area reads grey
128), then closes it with Escape and reads the peak resident set size. The floor is a
program that only shows a grey window, built here with the same toolkit and flags, so the
ratios say what the game adds to what any window costs.

Usage: tools/measure/measure.py [--runs N] [--markdown]
"""

import argparse
import ctypes
import ctypes.util
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "build", "measure")
DISPLAY = ":73"


class Pixels:
    """Reads single pixels of the X root window through Xlib, fast enough to poll."""

    def __init__(self, display):
        self.xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.xlib.XGetImage.restype = ctypes.c_void_p
        self.xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.xlib.XGetPixel.restype = ctypes.c_ulong
        self.xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self.display = self.xlib.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + display)
        self.root = self.xlib.XDefaultRootWindow(self.display)

    def at(self, x, y):
        image = self.xlib.XGetImage(self.display, self.root, x, y, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return None
        # The one-pixel image is left to the process's end: XDestroyImage is a macro.
        return self.xlib.XGetPixel(image, 0, 0) & 0xFFFFFF


def run(command, **kwargs):
    return subprocess.run(command, check=True, text=True, capture_output=True, **kwargs)


def visible_window(name):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                            text=True, capture_output=True, env=x_env())
    ids = result.stdout.split()
    return ids[0] if ids else None


def geometry(window):
    out = run(["xdotool", "getwindowgeometry", "--shell", window], env=x_env()).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def x_env():
    env = dict(os.environ)
    env["DISPLAY"] = DISPLAY
    return env


def build_floors():
    os.makedirs(OUT, exist_ok=True)
    flags = run(["pkg-config", "--cflags", "--libs", "Qt6Widgets"]).stdout.split()
    run(["g++", "-std=c++20", "-O2", "-fPIC", os.path.join(ROOT, "tools/measure/floor_qt.cpp"),
         "-o", os.path.join(OUT, "floor-qt")] + flags)
    run(["x86_64-w64-mingw32-g++", "-std=c++20", "-O2", "-municode", "-mwindows", "-static",
         os.path.join(ROOT, "tools/measure/floor_win32.cpp"), "-o", os.path.join(OUT, "floor.exe")])


def measure_once(command, title, pixels, env):
    """Seconds from launch to a painted window, and the peak RSS in KiB."""
    stats = tempfile.NamedTemporaryFile(delete=False, suffix=".time")
    stats.close()
    start = time.monotonic()
    process = subprocess.Popen(["/usr/bin/time", "-v", "-o", stats.name] + command, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = None
    painted = None
    deadline = start + 60
    while time.monotonic() < deadline and painted is None:
        if window is None:
            window = visible_window("^" + title + "$")
            if window is None:
                time.sleep(0.005)
                continue
            x, y, width, height = geometry(window)
            # The middle of the client area: below any menu bar, inside the board canvas.
            probe = (x + width // 2, y + height - 200)
        if pixels.at(*probe) == 0x808080:
            painted = time.monotonic() - start
        else:
            time.sleep(0.002)
    if painted is None:
        process.kill()
        raise RuntimeError(f"{title}: no painted window within a minute")
    subprocess.run(["xdotool", "windowactivate", "--sync", window, "key", "Escape"], env=env,
                   capture_output=True)
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        raise RuntimeError(f"{title}: did not close on Escape")
    with open(stats.name) as report:
        peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", report.read()).group(1))
    os.unlink(stats.name)
    return painted, peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--markdown", action="store_true", help="print a Markdown table")
    arguments = parser.parse_args()

    for tool in ("Xvfb", "openbox", "xdotool"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing: run scripts/install-deps")
    build_floors()

    xvfb = subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    wm = subprocess.Popen(["openbox"], env=x_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    env = x_env()
    env.setdefault("WINEDEBUG", "-all")
    wine_run = os.path.join(ROOT, "scripts", "wine-run")
    cases = [
        ("Linux (Qt 6)", [os.path.join(ROOT, "build/dev/bin/quenmar")], "Quenmar",
         [os.path.join(OUT, "floor-qt")], "Floor"),
        ("Windows (Wine)", [wine_run, os.path.join(ROOT, "build/windows/bin/quenmar.exe")], "Quenmar",
         [wine_run, os.path.join(OUT, "floor.exe")], "Floor"),
    ]
    rows = []
    try:
        pixels = Pixels(DISPLAY)
        for name, program, title, floor, floor_title in cases:
            # One run each first, not counted: it warms the disk cache and Wine's server.
            measure_once(program, title, pixels, env)
            measure_once(floor, floor_title, pixels, env)
            program_runs = [measure_once(program, title, pixels, env) for _ in range(arguments.runs)]
            floor_runs = [measure_once(floor, floor_title, pixels, env) for _ in range(arguments.runs)]
            start = statistics.median(t for t, _ in program_runs)
            start_floor = statistics.median(t for t, _ in floor_runs)
            peak = max(m for _, m in program_runs)
            peak_floor = max(m for _, m in floor_runs)
            rows.append((name, start, start_floor, peak, peak_floor))
    finally:
        wm.terminate()
        xvfb.terminate()

    header = ("| program | launch to painted window | floor | ratio | peak memory | floor | ratio |\n"
              "|---|---|---|---|---|---|---|")
    print(header if arguments.markdown else "program, start ms, floor ms, ratio, peak MiB, floor MiB, ratio")
    for name, start, start_floor, peak, peak_floor in rows:
        cells = (name, f"{start * 1000:.0f} ms", f"{start_floor * 1000:.0f} ms", f"{start / start_floor:.2f}",
                 f"{peak / 1024:.1f} MiB", f"{peak_floor / 1024:.1f} MiB", f"{peak / peak_floor:.2f}")
        print("| " + " | ".join(cells) + " |" if arguments.markdown else ", ".join(cells))
    print(f"(median of {arguments.runs} runs for time, highest of them for memory)")


if __name__ == "__main__":
    main()
