#!/usr/bin/env python3
"""Fault tests of quenmar.exe under Wine on a real X server: the window closed in every phase
and under either box, and a burst of about a thousand presses and menu commands sent with no
delay between them, the board checked against the rules' model after each stretch.

Run through tests/e2e/windows_xsession. The model, the presses and the burst are the Linux
fault tests' own (linux_burst.py), played here on the Windows program (windows_session.py).
`--only closing` or `--only burst` runs one half.
"""

import argparse
import os
import sys
import time

import linux_burst
from linux_burst import BOX_OF, SETUP, Burst, boxes_named
from windows_session import (Failure, RunningDisplay, WineProgram, board_from_assets, check, programs_left,
                             wait_for, windows_processes)

# The closes that tests/windows (messages inside one process) and windows_e2e.py (Escape
# after a game, Escape in the main window over the About box, Alt+F4 in a game) leave out.
# With a box open the keys reach the box, which has the focus: the first closes the box
# only, the second the window. The window manager's close request goes to the main window:
# over the About box it closes at once (the box has no owner and disables nothing); while an
# outcome box is open the window is disabled, takes no input and so no close request either,
# as on Windows; it closes once the box has been closed.
CLOSE_CASES = [
    ("idle", "Escape"), ("idle", "alt+F4"), ("idle", "close request"),
    ("playing", "Escape"), ("playing", "close request"),
    ("over", "alt+F4"), ("over", "close request"),
    ("outcome box open", "Escape"), ("outcome box open", "alt+F4"), ("outcome box open", "close request"),
    ("About box open", "Escape"), ("About box open", "alt+F4"), ("About box open", "close request"),
]


def close_case(program, board, phase, how):
    SETUP[phase](program, board)
    display = program.display
    box_title = BOX_OF.get(phase)

    def request(window):
        if how == "close request":
            display.tool("wmctrl", "-i", "-c", window)
        else:
            display.tool("xdotool", "windowactivate", "--sync", window, check_status=False)
            display.tool("xdotool", "key", how)

    if box_title:
        box = wait_for("the box", lambda: boxes_named(program, box_title))[0]
        if how == "close request" and box_title == linux_burst.GAME_OVER:
            request(program.window)
            time.sleep(1.0)
            check(program.running() and boxes_named(program, box_title),
                  "a close request reached the main window while the outcome box was open")
            request(box)
        elif how != "close request":
            active = display.tool("xdotool", "getactivewindow").strip()
            check(active == box, "the box does not have the focus")
            display.tool("xdotool", "key", how)
        if how != "close request" or box_title == linux_burst.GAME_OVER:
            wait_for("the box to close", lambda: not boxes_named(program, box_title))
            time.sleep(0.3)
            check(program.running(), "closing the box with %s ended the program" % how)
    request(program.window)
    status = program.exit_status()
    check(status == 0, "exit status %d" % status)
    for title in ("Quenmar", box_title):
        check(not title or not boxes_named(program, title), "the window %s outlived the program" % title)


def run_case(display, options, board, name, scenario):
    """One run of the program through `scenario`; then no process of it may be left, and
    nothing on its standard error may tell of a fault. Returns a failure message or None."""
    started = time.monotonic()
    program = WineProgram(display, options.wine, options.exe)
    try:
        scenario(program)
        left = programs_left(display, options.exe)
        check(not left, "processes of quenmar.exe left: %s" % left)
        known = windows_processes(options.wine)
        check("quenmar.exe" not in known.lower(), "the Wine server still knows quenmar.exe:\n" + known)
        faults = program.faults()
        check(not faults, "the program's standard error tells of a fault: " + " | ".join(faults))
        print("PASS  %s (%.1f s)" % (name, time.monotonic() - started), flush=True)
        return None
    except Failure as failure:
        picture = os.path.join(options.shots, "failure-%d.png" % int(time.time() * 1000))
        display.tool("import", "-window", "root", picture, check_status=False)
        print("FAIL  %s: %s (the screen then: %s)" % (name, failure, picture), flush=True)
        return str(failure)
    finally:
        program.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True, help="quenmar.exe")
    parser.add_argument("--assets", required=True, help="the folder holding the sprite GIFs")
    parser.add_argument("--wine", default="wine", help="how to run a Windows program (scripts/wine-run)")
    parser.add_argument("--shots", default="faults-shots", help="where the screen goes when a case fails")
    parser.add_argument("--only", choices=("closing", "burst"), default=None)
    parser.add_argument("--seed", type=int, default=1204)
    parser.add_argument("--events", type=int, default=1000, help="presses and menu commands in the burst")
    options = parser.parse_args()
    os.makedirs(options.shots, exist_ok=True)

    board = board_from_assets(options.assets)
    cases = []
    if options.only in (None, "closing"):
        cases += [("closed by %s, %s" % (how, phase),
                   lambda program, phase=phase, how=how: close_case(program, board, phase, how))
                  for phase, how in CLOSE_CASES]
    if options.only in (None, "burst"):
        cases.append(("a burst of %d presses and menu commands, seed %d" % (options.events, options.seed),
                      lambda program: Burst(program, board, options.seed, options.events).run()))
    with RunningDisplay(options.shots) as display:
        failures = [name for name, scenario in cases if run_case(display, options, board, name, scenario)]
    if failures:
        print("%d of %d failed: %s" % (len(failures), len(cases), "; ".join(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
