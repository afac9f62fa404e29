"""quenmar.exe under Wine, in the shape the Linux fault tests drive their program in, so that
their model of the rules, their presses and their reading of the board (linux_burst.py,
x11_session.py, imported as they stand) serve the Windows program too.

Runs on the display that tests/e2e/windows_xsession started (Xvfb with openbox): Wine's
desktop process lives as long as that display, and the session script waits for it to go.
The board is read against the sprites as ImageMagick decodes them from assets/, not as the
program does, so that a decoding fault in the program shows.
"""

import os
import re
import subprocess
import tempfile

import linux_burst
from x11_session import Board, Display, Failure, ProgramProcess, check, wait_for

CELLS = range(1, 122)


class RunningDisplay(Display):
    """The X display this process was started on, with its window manager already running."""

    def __enter__(self):
        check(os.environ.get("DISPLAY"), "no DISPLAY: run me through tests/e2e/windows_xsession")
        self.env = dict(os.environ, LC_ALL="C.UTF-8")
        return self

    def __exit__(self, *exc):
        if getattr(self, "x", None):
            self.x.close()


def sprite_colours(path):
    """A 40 x 40 GIF as colour numbers (red + green * 256 + blue * 65536), row by row."""
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, stdout=subprocess.PIPE).stdout
    check(len(raw) == 40 * 40 * 3, "%s is not 40 x 40" % path)
    return [raw[i] + raw[i + 1] * 256 + raw[i + 2] * 65536 for i in range(0, len(raw), 3)]


def board_from_assets(assets):
    """x11_session.Board from the sprite files and the rules' geometry."""
    names = {"empty": "empty_cell", "cat": "cat", "obstacle": "obstacle", "fence": "fence"}
    reference = {
        "canvas": [544, 440], "spriteSize": 40, "keyGrey": 8421504, "catStart": linux_burst.CAT_START,
        "sprites": {name: sprite_colours(os.path.join(assets, file + ".gif")) for name, file in names.items()},
        "cells": [{"origin": list(linux_burst.cell_origin(cell)),
                   "neighbours": [n for n in linux_burst.NEIGHBOURS[cell] if n],
                   "border": linux_burst.on_border(cell)} for cell in CELLS],
    }
    board = Board(reference)
    linux_burst.check_spots(board)
    return board


# What on Wine's standard error means the program went wrong: a crash and its backtrace, an
# assertion, a fault Wine reports. (scripts/wine-run turns Wine's own debug channels off.)
FAULT_SIGNS = re.compile(r"unhandled|exception|page fault|backtrace|abort|assert|terminate called|err:",
                         re.IGNORECASE)


class WineProgram(ProgramProcess):
    """quenmar.exe run through scripts/wine-run, with what x11_session.Program offers."""

    exit_timeout = 15  # Wine takes longer to take a program down

    def __init__(self, display, wine, exe):
        self.display = display
        self.exe = exe
        self.errors = tempfile.TemporaryFile()
        # Standard error to a file, not a pipe: Wine's services, started by the first program
        # in a fresh server, may hold on to it long after the program has gone.
        self.process = subprocess.Popen([wine, exe], env=display.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=self.errors)
        self.window = wait_for("the main window", lambda: display.windows_titled("Quenmar"), timeout=60)[0]
        display.tool("xdotool", "windowactivate", "--sync", self.window, check_status=False)
        # Wine's X window holds the menu bar and the client area; the canvas is its bottom.
        x, y, width, height = self.geometry()
        check(width == 544, "the client area is %d pixels wide, not 544" % width)
        self.origin = (x, y + height - 440)
        wait_for("the plain grey board canvas", lambda: self.canvas() == bytes((128, 128, 128)) * (544 * 440))

    def geometry(self):
        info = self.display.tool("xwininfo", "-id", self.window)
        values = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
        return tuple(int(values[name].strip()) for name in
                     ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def faults(self):
        """Lines on the program's standard error that say it went wrong."""
        self.errors.seek(0)
        lines = self.errors.read().decode(errors="replace").splitlines()
        return [line for line in lines if FAULT_SIGNS.search(line)]


def programs_left(display, exe):
    """Processes of quenmar.exe still running on this display (Wine shows a Windows program
    under the command line it was started with)."""
    name = os.path.basename(exe).encode()
    left = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read().split(b"\0")[0]
            with open("/proc/%s/environ" % pid, "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        if command.endswith(name) and ("DISPLAY=" + display.env["DISPLAY"]).encode() in environment:
            left.append(int(pid))
    return left


def windows_processes(wine):
    """The Windows processes the prefix's Wine server knows, as winedbg lists them."""
    listing = subprocess.run([wine, "winedbg", "--command", "info proc"], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60).stdout
    return listing.decode(errors="replace")
