#!/usr/bin/env python3
"""End-to-end tests: the table of scenarios (scenarios.py) run against one real program in
a fresh session, each scenario in a fresh run of the program.

    run.py --target qt-x11 --program 'build/dev/bin/quenmar'
    run.py --target wine --program build/windows/bin/quenmar.exe --wine scripts/wine-run [--scale 2]
    run.py --target qt-wayland --program build/dev/bin/quenmar [--scale 2]
    run.py --target qt-sway --program build/dev/bin/quenmar
    run.py --target chromium --program build/web/site [--device-scale 2] [--from-disk]

The targets are the entries of targets.py. --program is a command line (split as a shell
would, without running one), quenmar.exe, or the page's folder. --only picks scenarios by
id (a prefix matches: --only close/ runs every closing case), --skip leaves rows out the same
way. Prints PASS or FAIL for each;
a failure leaves the screen as a PNG, the traceback and the program's output in --work-dir.
--known-failure ID=MESSAGE marks a row that meets a known fault of the program, named by
the message of the check that finds it: that check notes it and the row goes on, the rest of
it checked as always. The row is printed as KNOWN FAIL with the message once it has met the
fault and passed everything else; any other failure (a crash, another check, what the
program left, the harness's own) fails the run, and so does a marked row that passes (mark
no more).
"""

import argparse
import contextlib
import os
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True  # no __pycache__ beside the sources

from pictures import Board
from scenarios import table
from session import Failure, MISSING_HINT, Processes, check, known_failures, missing_tools
from targets import TARGETS

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
ATTEMPTS = 3  # a scenario that met a board it cannot use runs again, up to this often


def attempt(session, target, launch, scenario, log_dir):
    """One run of the program through `scenario`: its verdict (False for a board it cannot
    use), or a Failure naming everything that went wrong, however the scenario ended: what
    the program's output tells and what it left behind are read every time."""
    with Processes(log_dir) as processes:
        program = None
        try:
            program = target.driver(session, target, processes, launch)
            if scenario(program) is not False:
                program.check_ended_cleanly()
                program.stop()
                late = program.late_faults()
                check(not late, "after the end was checked: " + "; ".join(late))
                return True
        except Exception as error:  # a timeout, a socket, the browser driver: this scenario's failure
            with open(os.path.join(log_dir, "traceback.txt"), "w") as record:
                record.write(traceback.format_exc())
            session.save_screen(os.path.join(log_dir, "failure.png"))
            found = [str(error) if isinstance(error, Failure) else "%s: %s" % (type(error).__name__, error)]
            if program is not None:
                program.stop()
                found += [finding for finding in findings(program) if finding not in found[0]]
                output = program.output().strip()
                if output:
                    print("  the program's output: %s" % output, flush=True)
            raise Failure("; ".join(found)) from None
        finally:
            if program is not None:
                program.stop()
    # A board the scenario cannot use: the run has been stopped, and must have told of no fault.
    found = findings(program)
    check(not found, "; ".join(found))
    return False


def findings(program):
    """What the program's output and what it left behind tell of a fault, once it has ended."""
    try:
        faults, left = program.faults(), program.leftovers()
    except Exception as error:
        return ["what the program left could not be read: %s: %s" % (type(error).__name__, error)]
    return ((["the program's output tells of a fault: " + " | ".join(faults)] if faults else [])
            + (["the program left " + "; ".join(left)] if left else []) + program.late_faults())


def run_scenario(session, target, launch, scenario, work_dir, expected=()):
    """Runs `scenario` on fresh runs of the program until it gives a verdict; returns the
    failures of `expected` (messages) it met and went on past."""
    for number in range(ATTEMPTS):
        log_dir = os.path.join(work_dir, "attempt-%d" % number)
        with known_failures(expected) as known:
            verdict = attempt(session, target, launch, scenario, log_dir)
        if verdict is not False:
            return known.met
        print("  a board the scenario cannot use (%s)%s" % (log_dir, ": again on a new one"
                                                             if number + 1 < ATTEMPTS else ""), flush=True)
    raise Failure("%d boards in a row could not be used" % ATTEMPTS)


def parse(arguments=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--target", required=True, help="one of: " + ", ".join(TARGETS))
    parser.add_argument("--program", required=True,
                        help="the program's command line, quenmar.exe, or the page's folder (the site)")
    parser.add_argument("--wine", default="wine", help="how to run a Windows program (scripts/wine-run)")
    parser.add_argument("--scale", type=int, default=1, help="screen pixels a canvas pixel takes on each side")
    parser.add_argument("--screen", default="1024x768",
                        help="the X screen, WIDTHxHEIGHT (Weston's output, in its own pixels)")
    parser.add_argument("--compositor", choices=("weston", "sway"),
                        help="with --target qt-wayland, the compositor (sway: the same as --target qt-sway)")
    parser.add_argument("--device-scale", type=float, default=1.0, help="the browser's device pixels a CSS pixel")
    parser.add_argument("--viewport", default="1280x960", help="the browser's viewport in CSS pixels")
    parser.add_argument("--touch", action="store_true", help="a phone: touch instead of a mouse")
    parser.add_argument("--from-disk", action="store_true", help="open index.html from disk, not from a server")
    parser.add_argument("--fault-switch", action="store_true",
                        help="the page is the test build that can be told to meet a fatal fault")
    parser.add_argument("--assets", default=ASSETS, help="the folder holding the sprite GIFs")
    parser.add_argument("--only", action="append", default=[], help="scenario ids (or their prefixes) to run")
    parser.add_argument("--skip", action="append", default=[], help="scenario ids (or their prefixes) not to run")
    parser.add_argument("--known-failure", action="append", default=[], metavar="ID=MESSAGE",
                        help="a row that meets a known fault of the program, and the message of the check that "
                             "finds it")
    parser.add_argument("--work-dir", default=None)
    parser.add_argument("--seed", type=int, default=1204)
    parser.add_argument("--events", type=int, default=1000, help="presses and menu commands in the burst")
    options = parser.parse_args(arguments)
    if options.target == "qt-wayland" and options.compositor == "sway":
        options.target = "qt-sway"
    if options.target not in TARGETS:
        parser.error("no target %s (targets: %s)" % (options.target, ", ".join(TARGETS)))
    known = {}
    for mark in options.known_failure:
        row, _, message = mark.partition("=")
        if not message:
            parser.error("--known-failure %s names no failure: ID=MESSAGE" % mark)
        known.setdefault(row, []).append(message)
    options.known_failure = known
    return options


def main():
    options = parse()
    target = TARGETS[options.target]
    missing = missing_tools(target.tools)
    if missing:
        print("missing tools: " + " ".join(missing) + MISSING_HINT)
        return 2
    launch = target.launch_for(options)
    board = Board(options.assets)
    failures = []
    try:
        return play(options, target, launch, board, failures)
    except Failure as failure:  # the session could not be set up, or did not end cleanly
        print("FAIL  the session: %s" % failure, flush=True)
        return 1


def play(options, target, launch, board, failures):
    """Plays the rows in a session of the target's; `failures` collects the ids of those
    that failed."""
    with contextlib.ExitStack() as stack:
        work_dir = options.work_dir or stack.enter_context(tempfile.TemporaryDirectory(prefix="quenmar-e2e-"))
        os.makedirs(work_dir, exist_ok=True)
        session = stack.enter_context(target.session(options, work_dir))
        features = target.driver.features_in(session)
        rows = [row for row in table(board, options.seed, options.events)
                if row.applies(target.driver, features)
                and (not options.only or any(row.id == only or row.id.startswith(only) for only in options.only))
                and not any(row.id == skip or row.id.startswith(skip) for skip in options.skip)]
        if not rows:
            print("no scenario matches " + " ".join(options.only))
            return 2
        unused = sorted(set(options.known_failure) - {row.id for row in rows})
        if unused:
            print("--known-failure for rows this run does not play: " + " ".join(unused))
            return 2
        print("%s (%s)" % (target.name, work_dir), flush=True)
        for number, row in enumerate(rows, start=1):
            started = time.monotonic()
            scenario_dir = os.path.join(work_dir, "%02d-%s" % (number, row.id.replace("/", "-")))
            expected = options.known_failure.get(row.id, [])
            try:
                met = run_scenario(session, target, launch, row.scenario, scenario_dir, expected)
                if expected and not met:
                    failures.append(row.id)
                verdict = ("KNOWN FAIL" if met else "UNEXPECTED PASS (unmark it)" if expected else "PASS")
                print("%s  %s: %s%s (%.1f s)" % (verdict, row.id, row.name, "".join(": " + m for m in met),
                                                 time.monotonic() - started), flush=True)
            except Failure as failure:
                failures.append(row.id)
                print("FAIL  %s: %s: %s (see %s)" % (row.id, row.name, failure, scenario_dir), flush=True)
    if failures:
        print("%d of %d failed: %s" % (len(failures), len(rows), " ".join(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
