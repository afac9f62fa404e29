#!/usr/bin/env python3
"""quenmar.exe at 200 %: the real program under Wine in a prefix set to 192 DPI, on an X server.

Run through tests/e2e/windows_xsession with WINEPREFIX naming that prefix. Checks, against the
sprites decoded from assets/ and the rules as windows_e2e.py models them:
  - the window's client area is 1088 x 880, filled by the canvas: plain grey before a game;
  - after Alt+F, S every canvas pixel shows as a 2 x 2 block of one colour, the colour of
    that pixel of the board the sprites make;
  - presses map back to canvas pixels: screen pixel (2x + 1, 2y + 1) of a cell's middle, and
    the screen pixels on either side of the edge of a disc, where one block of the rim meets
    one of the grey gap: the rim's puts a fence on that cell and moves the cat, the gap's
    does nothing;
  - Escape ends the program with status 0.
With --keep-shot, the window as it then looks is saved as a PNG there.
"""

import argparse
import os
import subprocess
import sys
import time

from windows_e2e import (GREY, SPRITE, Failure, Session, cat_plan, cell_origin, end_with, is_border, run_scenario,
                         start_game, wait_for, xdotool)

SCALE = 2


def rim_pixels(session):
    """The x offsets in a cell box of the first and the last pixel of the disc on its middle
    row, and that row: the edges of the disc, with grey beside them (in the box, or in the gap
    between the boxes)."""
    row = SPRITE // 2
    disc = session.sprites["empty_cell"]
    inside = [x for x in range(SPRITE) if disc.pixel(x, row) != GREY]
    return inside[0], inside[-1], row


def check_grey(expected, x, y):
    if expected.pixel(x, y) != GREY:
        raise Failure(f"canvas pixel ({x}, {y}), meant to be beside the edge of a disc, is not grey")


def press(session, board, cat, expected, cell, x, y, within, counts):
    """Clicks screen pixel `within` of the block of canvas pixel (x, y); if the press `counts`,
    the cell gets a fence and the cat moves as the model says, else the canvas stays."""
    what = f"a press on screen pixel ({x * SCALE + within}, {y * SCALE + within}) of the canvas"
    if counts:
        board[cell] = 1
        expected.draw(session.sprites["fence"], cell, keyed=False)
        action, step = cat_plan(board, cat)
        if action == "trapped" or (action == "move" and is_border(step)):
            raise Failure("the game would end here; the presses were meant to keep it going")
        if action == "move":
            expected.draw(session.sprites["empty_cell"], cat, keyed=True)
            cat = step
            expected.draw(session.sprites["cat"], cat, keyed=True)
    session.click_canvas(x, y, within)
    if counts:
        session.wait_for_canvas(expected, f"{what}: the fence on cell {cell} and the cat on {cat}")
    else:
        time.sleep(1.0)  # long enough for a press to show, and for the next not to make a double-click
        if session.canvas_on_screen().data != expected.data or session.uneven:
            raise Failure(f"{what}, on the grey beside cell {cell}, changed the board")
    print(f"{what}: " + (f"a fence on cell {cell}, the cat on {cat}" if counts else "nothing, as on the grey"))
    return cat


def scenario(session, keep_shot):
    session.start()
    left, top = session.origin
    print(f"the canvas fills the client area: {544 * SCALE} x {440 * SCALE} screen pixels at ({left}, {top})")

    board, expected = start_game(session)
    print(f"new game: every canvas pixel is a {SCALE} x {SCALE} block of its own colour")
    cat = 61
    first, last, row = rim_pixels(session)
    free = [cell for cell in range(1, 122) if board[cell] == 0 and cell != cat and not is_border(cell)]
    # Far from the cat, so that three fences leave it far from the edge.
    middle, right, left_side = free[0], free[1], free[2]

    # The middle of a cell, at screen pixel (2x + 1, 2y + 1).
    ox, oy = cell_origin(middle)
    cat = press(session, board, cat, expected, middle, ox + 20, oy + 20, 1, True)

    # The right edge of a disc: the last screen pixel of its last block counts; the first of
    # the grey block beside it, one screen pixel further, does not.
    ox, oy = cell_origin(right)
    check_grey(expected, ox + last + 1, oy + row)
    cat = press(session, board, cat, expected, right, ox + last + 1, oy + row, 0, False)
    cat = press(session, board, cat, expected, right, ox + last, oy + row, SCALE - 1, True)

    # The left edge: the last screen pixel of the grey block does not count, the first of
    # the disc's first block, one screen pixel further, does.
    ox, oy = cell_origin(left_side)
    check_grey(expected, ox + first - 1, oy + row)
    cat = press(session, board, cat, expected, left_side, ox + first - 1, oy + row, SCALE - 1, False)
    cat = press(session, board, cat, expected, left_side, ox + first, oy + row, 0, True)

    if keep_shot:
        window = session.geometry(session.window)
        frame = frame_extents(session.window)
        x, y = window["X"] - frame[0], window["Y"] - frame[2]
        width, height = window["WIDTH"] + frame[0] + frame[1], window["HEIGHT"] + frame[2] + frame[3]
        subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", keep_shot],
                       check=True)
        print(f"the window saved as {keep_shot}")

    end_with(session, "Escape", "Escape")
    print("Escape: the program ended with status 0")


def frame_extents(window):
    """The window manager's frame around a window: left, right, top, bottom."""
    out = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], capture_output=True, text=True).stdout
    try:
        return [int(value) for value in out.split("=", 1)[1].split(",")]
    except (IndexError, ValueError):
        return [0, 0, 0, 0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True, help="quenmar.exe")
    parser.add_argument("--assets", required=True, help="the folder holding the sprite GIFs")
    parser.add_argument("--wine", default="wine", help="how to run a Windows program (scripts/wine-run)")
    parser.add_argument("--shots", default="e2e-shots-200", help="where screenshots go")
    parser.add_argument("--keep-shot", default=None, help="a PNG to save the window in, at the end")
    options = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("no DISPLAY: run me through tests/e2e/windows_xsession")

    session = Session(options, scale=SCALE)
    if not run_scenario(session, lambda started: scenario(started, options.keep_shot), "hidpi-failed"):
        sys.exit(1)


if __name__ == "__main__":
    main()
