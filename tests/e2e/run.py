#!/usr/bin/env python3
"""End-to-end tests: the table of scenarios (scenarios.py) run against one real program in
a fresh display session, each scenario in a fresh run of the program.

    run.py --target qt-x11 --program 'build/dev/bin/quenmar'
    run.py --target wine --program build/windows/bin/quenmar.exe --wine scripts/wine-run [--scale 2]
    run.py --target qt-wayland --program build/dev/bin/quenmar [--scale 2] [--compositor sway]

--program is a command line (split as a shell would, without running one). --only picks
scenarios by id (a prefix matches: --only close/ runs every closing case). Prints PASS or
FAIL for each; a failure leaves the screen as a PNG and the program's output in --work-dir.
"""

import argparse
import contextlib
import os
import shlex
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ beside the sources

from pictures import Board
from programs import Program, qt_target, wine_target
from scenarios import table
from session import Failure, MISSING_HINT, Processes, SwaySession, WestonSession, XSession, missing_tools

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
ATTEMPTS = 3  # a scenario that met a board it cannot use runs again, up to this often


def make_target(args):
    if args.target == "qt-x11":
        return qt_target(shlex.split(args.program))
    if args.target == "wine":
        return wine_target(args.wine, args.program, args.scale)
    if args.target == "qt-wayland":
        from wayland import qt_wayland_target
        return qt_wayland_target(shlex.split(args.program), args.compositor, args.scale)
    from browser import web_target
    return web_target(args.target, fault_switch=args.fault_switch)


def make_session(args, work_dir):
    if args.target == "chromium":
        from browser import BrowserSession
        viewport = tuple(int(value) for value in args.viewport.split("x"))
        return BrowserSession(work_dir, args.program, args.device_scale, viewport, args.touch, args.from_disk)
    screen = tuple(int(value) for value in args.screen.split("x"))
    if args.target == "qt-wayland" and args.compositor == "sway":
        return SwaySession(work_dir)
    if args.target == "qt-wayland":
        return WestonSession(work_dir, screen, args.scale)
    return XSession(work_dir, screen)


def run_scenario(session, target, scenario, work_dir, name):
    """Runs `scenario` on fresh runs of the program until it gives a verdict; every run is
    stopped and checked for faults, however the scenario ends."""
    for attempt in range(ATTEMPTS):
        with Processes(os.path.join(work_dir, "attempt-%d" % attempt)) as processes:
            program = None
            try:
                program = (target.driver or Program)(session, target, processes)
                verdict = scenario(program)
                if verdict is not False:
                    program.check_ended_cleanly()
                    return
            except Failure:
                session.save_screen(os.path.join(work_dir, "failure.png"))
                if program is not None:
                    program.stop()
                    print("  the program's output: %s" % program.output().strip(), flush=True)
                raise
            finally:
                if program is not None:
                    program.stop()
    raise Failure("%d boards in a row could not be used" % ATTEMPTS)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--target", required=True, choices=("qt-x11", "qt-wayland", "wine", "chromium"))
    parser.add_argument("--program", required=True,
                        help="the program's command line, quenmar.exe, or the page's folder (the site)")
    parser.add_argument("--wine", default="wine", help="how to run a Windows program (scripts/wine-run)")
    parser.add_argument("--scale", type=int, default=1, help="screen pixels a canvas pixel takes on each side")
    parser.add_argument("--screen", default="1024x768",
                        help="the X screen, WIDTHxHEIGHT (Weston's output, in its own pixels)")
    parser.add_argument("--compositor", default="weston", choices=("weston", "sway"),
                        help="the Wayland compositor, nested in an X session")
    parser.add_argument("--device-scale", type=float, default=1.0, help="the browser's device pixels a CSS pixel")
    parser.add_argument("--viewport", default="1280x960", help="the browser's viewport in CSS pixels")
    parser.add_argument("--touch", action="store_true", help="a phone: touch instead of a mouse")
    parser.add_argument("--from-disk", action="store_true", help="open index.html from disk, not from a server")
    parser.add_argument("--fault-switch", action="store_true",
                        help="the page is the test build that can be told to meet a fatal fault")
    parser.add_argument("--assets", default=ASSETS, help="the folder holding the sprite GIFs")
    parser.add_argument("--only", action="append", default=[], help="scenario ids (or their prefixes) to run")
    parser.add_argument("--work-dir", default=None)
    parser.add_argument("--seed", type=int, default=1204)
    parser.add_argument("--events", type=int, default=1000, help="presses and menu commands in the burst")
    args = parser.parse_args()

    missing = missing_tools(("convert", "chromium", "chromedriver") if args.target == "chromium" else None)
    if args.target == "qt-wayland":
        missing += missing_tools(("weston", "weston-debug", "weston-flower") if args.compositor == "weston"
                                 else ("sway", "swaymsg"))
    if missing:
        print("missing tools: " + " ".join(missing) + MISSING_HINT)
        return 2
    target = make_target(args)
    board = Board(args.assets)
    rows = [row for row in table(board, args.seed, args.events) if row[3](target)
            and (not args.only or any(row[0] == only or row[0].startswith(only) for only in args.only))]
    if not rows:
        print("no scenario matches " + " ".join(args.only))
        return 2
    failures = []
    with contextlib.ExitStack() as stack:
        work_dir = args.work_dir or stack.enter_context(tempfile.TemporaryDirectory(prefix="quenmar-e2e-"))
        os.makedirs(work_dir, exist_ok=True)
        session = stack.enter_context(make_session(args, work_dir))
        print("%s (%s)" % (target.name, work_dir), flush=True)
        for number, (ident, name, scenario, _) in enumerate(rows, start=1):
            started = time.monotonic()
            scenario_dir = os.path.join(work_dir, "%02d-%s" % (number, ident.replace("/", "-")))
            try:
                run_scenario(session, target, scenario, scenario_dir, name)
                print("PASS  %s: %s (%.1f s)" % (ident, name, time.monotonic() - started), flush=True)
            except Failure as failure:
                failures.append(ident)
                print("FAIL  %s: %s: %s (see %s)" % (ident, name, failure, scenario_dir), flush=True)
    if failures:
        print("%d of %d failed: %s" % (len(failures), len(rows), " ".join(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
