#!/usr/bin/env python3
"""End-to-end test of the Linux program: the built binary on a real X server (Xvfb) under a
window manager (openbox), driven with xdotool and read back from screenshots.

The board is read off the screen (x11_session.Board); each turn must change it as the rules
say.
"""

import argparse
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
from x11_session import (DESIGNED, SCREEN, cells_of, check, move_boxes_off_the_board, outcome_boxes, run_main,
                         settled_board, start_game_with_keys, wait_for)

# ---- Scenarios --------------------------------------------------------------------------

def window_settings(program, board):
    display = program.display
    x, y, width, height = program.geometry()
    check(width == 544, "the client area is %d wide" % width)
    hints = display.tool("xprop", "-id", program.window, "WM_NORMAL_HINTS")
    minimum = [line for line in hints.splitlines() if "minimum size" in line]
    maximum = [line for line in hints.splitlines() if "maximum size" in line]
    check(minimum and maximum, "no fixed size in WM_NORMAL_HINTS:\n" + hints)
    check(minimum[0].split(":")[1].strip() == maximum[0].split(":")[1].strip() == "%d by %d" % (width, height),
          "the size hints are not fixed at the window's size:\n" + hints)
    actions = display.tool("xprop", "-id", program.window, "_NET_WM_ALLOWED_ACTIONS")
    check("_NET_WM_ACTION_MINIMIZE" in actions and "_NET_WM_ACTION_CLOSE" in actions,
          "the window manager offers no minimise or close: " + actions)
    check("MAXIMIZE" not in actions and "_NET_WM_ACTION_RESIZE" not in actions,
          "the window manager offers maximising or resizing: " + actions)
    check(display.tool("xprop", "-id", program.window, "WM_CLASS").split("=")[1].strip() == '"quenmar", "quenmar"',
          "unexpected WM_CLASS")
    # Placed for the designed size, centred on the screen; the correction kept that corner.
    left, _, top, _ = program.frame_extents()
    place = ((SCREEN[0] - DESIGNED[0]) // 2, (SCREEN[1] - DESIGNED[1]) // 2)
    check((x - left, y - top) == place, "the frame is at %s, not %s" % ((x - left, y - top), place))
    canvas = program.canvas()
    check(canvas == board.grey * (544 * 440), "the canvas is not plain grey before the first game")


def take_turn(program, board, kinds, cell, double=False):
    """Presses `cell` and checks the turn; returns the new board, and whether the game ended."""
    canvas = program.canvas()
    cat = cells_of(kinds, "cat")[0]
    fences = len(cells_of(kinds, "fence"))
    program.click(board.disc_pixel(canvas, cell), repeat=2 if double else 1)

    def fence_shown():
        move_boxes_off_the_board(program)
        return settled_board(program, board, lambda k: k[cell] == "fence")

    wait_for("the fence on cell %d" % cell, fence_shown)
    time.sleep(0.2)
    after = wait_for("a steady board", fence_shown)
    check(len(cells_of(after, "fence")) == fences + 1, "not exactly one new fence")
    check(len(cells_of(after, "obstacle")) == 9, "the obstacles changed")
    cats = cells_of(after, "cat")
    check(len(cats) == 1, "%d cats on the board" % len(cats))
    if cats[0] != cat:
        check(cats[0] in board.cells[cat]["neighbours"], "the cat jumped from %d to %d" % (cat, cats[0]))
        check(after[cat] == "open", "the cat's old cell %d does not show free" % cat)
    # The cat stays only when it is trapped, and a step ends the game only on the border.
    if cats[0] == cat or board.cells[cats[0]]["border"]:
        wait_for("the outcome box", lambda: outcome_boxes(program))
        move_boxes_off_the_board(program)
        return after, True
    check(not outcome_boxes(program), "the game ended with the cat inside the board")
    return after, False


def far_free_cell(board, kinds):
    cat = cells_of(kinds, "cat")[0]
    free = cells_of(kinds, "open")
    return max(free, key=lambda cell: (board.distance(cell, cat), -cell))


def play_a_game(program, board, screenshot_path):
    window_settings(program, board)
    kinds = start_game_with_keys(program, board)

    kinds, ended = take_turn(program, board, kinds, far_free_cell(board, kinds))
    check(not ended or cells_of(kinds, "cat")[0] == board.cat_start, "the game ended on the first step")
    if ended:
        return False  # the obstacles shut the cat in at once; a rare board, start over

    # A quick double-click on a free cell is one turn.
    kinds, ended = take_turn(program, board, kinds, far_free_cell(board, kinds), double=True)

    # A double-click that starts on the grey gap beside a free cell and ends on its disc: as
    # two presses it would put a fence there; as a press and a double-click it does nothing.
    if not ended:
        canvas = program.canvas()
        target = far_free_cell(board, kinds)
        gap, disc = board.gap_beside(canvas, target, 2)
        o = program.origin
        program.display.tool("xdotool", "mousemove", "--sync", str(o[0] + gap[0]), str(o[1] + gap[1]), "click", "1",
                             "mousemove", "--sync", str(o[0] + disc[0]), str(o[1] + disc[1]), "click", "1")
        time.sleep(0.5)
        check(program.canvas() == canvas and not outcome_boxes(program),
              "the second press of a double-click counted as a press")

    if screenshot_path and not ended:
        x, y, width, height = program.geometry()
        left, right, top, bottom = program.frame_extents()
        program.display.tool("xdotool", "mousemove", "0", "0")
        time.sleep(0.2)
        program.display.save_png(screenshot_path, x - left, y - top, width + left + right, height + top + bottom)

    if not ended:
        # Minimised and restored, the window shows the board exactly as it was.
        before = program.canvas()
        program.display.tool("xdotool", "windowminimize", "--sync", program.window)
        program.display.tool("xdotool", "windowactivate", "--sync", program.window)
        wait_for("the board after restoring", lambda: program.canvas() == before, timeout=5)

    for _ in range(60):
        if ended:
            break
        kinds, ended = take_turn(program, board, kinds, far_free_cell(board, kinds))
    check(ended, "the game never ended")

    boxes = wait_for("the outcome box", lambda: outcome_boxes(program))
    check(len(boxes) == 1, "%d outcome boxes" % len(boxes))
    state = program.display.tool("xprop", "-id", boxes[0], "_NET_WM_STATE", check_status=False)
    check("_NET_WM_STATE_MODAL" in state, "the outcome box is not modal: " + state)

    # While it is open the board takes no press.
    canvas = program.canvas()
    free = cells_of(kinds, "open")
    if free:
        program.click(board.disc_pixel(canvas, free[0]))
        time.sleep(0.4)
        check(program.canvas() == canvas, "the board took a press while the outcome box was open")

    # Closing the main window is never refused, not even now: the window manager's close
    # request (close button, window menu) ends the program with status 0.
    program.display.tool("wmctrl", "-i", "-c", program.window)
    status = program.exit_status()
    check(status == 0, "exit status %d after closing during the outcome box" % status)
    return True


def keys_and_about(program, board):
    for keys in ("shift+Escape", "ctrl+Escape"):
        program.key(keys)
        time.sleep(0.4)
        check(program.running(), keys + " closed the window")
    program.key("alt+h")
    time.sleep(0.3)
    program.key("a")
    about = wait_for("the About box", lambda: program.display.windows_titled("About Quenmar游戏"))
    program.display.tool("xdotool", "windowactivate", "--sync", about[0], check_status=False)
    program.key("Return")
    wait_for("the About box to close", lambda: not program.display.windows_titled("About Quenmar游戏"))
    check(program.running(), "closing the About box ended the program")
    program.display.tool("xdotool", "windowactivate", "--sync", program.window, check_status=False)
    program.key("Escape")
    status = program.exit_status()
    check(status == 0, "exit status %d after Escape" % status)


def click_through_and_alt_f4(program, board):
    kinds = start_game_with_keys(program, board)
    # Another program's window is active; the press that activates the game still counts.
    other = subprocess.Popen(["xmessage", "-geometry", "+0+0", "another program"], env=program.display.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = wait_for("the other window", lambda: program.display.windows_titled("xmessage"))[0]
        program.display.tool("xdotool", "windowactivate", "--sync", window)
        active = program.display.tool("xdotool", "getactivewindow").strip()
        check(active == window, "the other window did not become active")
        take_turn(program, board, kinds, far_free_cell(board, kinds))
        active = program.display.tool("xdotool", "getactivewindow").strip()
        check(active == program.window, "the press did not activate the game's window")
    finally:
        other.terminate()
        other.wait()
    program.key("alt+F4")
    status = program.exit_status()
    check(status == 0, "exit status %d after Alt+F4" % status)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--work-dir", default=None)
    parser.add_argument("--screenshot", default=None, help="save a game in progress here (PNG)")
    args = parser.parse_args()

    return run_main(args, "quenmar-e2e-", lambda board: [
        ("a whole game, closed while the outcome box is open",
         lambda program: play_a_game(program, board, args.screenshot)),
        ("Escape with modifiers, the About box, Escape", lambda program: keys_and_about(program, board)),
        ("a press that activates the window, then Alt+F4 in the middle of a game",
         lambda program: click_through_and_alt_f4(program, board)),
    ])

if __name__ == "__main__":
    sys.exit(main())
