"""The one table of end-to-end scenarios, run against every real program.

Each scenario gets a fresh run of the program (programs.Program) and the pictures the board
may show (pictures.Board), plays as a player would, and checks the screen against the model
of the rules (rules.Game). A scenario returns False when it met a board it cannot use (the
obstacles shut the cat in at once); it then runs again on a new board.

Each scenario talks to the program through its driver (driver.Driver); which rows a target
runs is said by its driver's features.

Where a check is that something did not happen, an event that must change something is
sent after it (the About box asked for and closed): the program takes its events in order,
so once that has shown, the one before has been handled.
"""

import collections
import contextlib
import random
import time

from driver import (BOARD_BY_KEYS, BOARD_KEYS, EARLY_FRAME, FATAL_FAULTS, GAME_OVER, HELD_START, HELD_STILL,
                    KEYBOARD_FOCUS, LIVE_BESIDE_ABOUT, MAIN_TITLE, MAXIMISE_REQUESTS, MENUS_BY_MOUSE, MSAA, OFFLINE,
                    OTHER_WINDOWS, QUEUED_INPUT, RESTART, SCREEN_READER, SYNC_COMPILES_REFUSED)
from pictures import GREY, PLAIN_CANVAS, grey_spots, on_disc
from board_keys import ACT_KEYS, FOCUS_KEYS, focus_move, keys_to
from rules import CANVAS, CAT_START, CELLS, OBSTACLES, SPRITE, Game, cells_of, cell_origin, on_border, steps_between
from session import Failure, check, check_known, wait_for

NEW_GAME = ("alt+f", "s")
OUTCOME_TEXTS = {"trapped": "猫被围住了！一共用了{fences}步。", "escaped": "猫逃跑了！"}
ABOUT = ("alt+h", "a")
# Longer than any toolkit here waits for the second press of a double-click.
DOUBLE_CLICK_TIME = 0.8


# ---- Reading the board ------------------------------------------------------------------

def read_board(program, board):
    """Each cell's kind as the screen shows it, or None while the canvas is not readable."""
    return read_board_or_reason(program, board)[0]


def read_board_or_reason(program, board):
    """(kinds, None), or (None, why the canvas cannot be read now: mid-drawing, a menu or a
    box over the board, blocks that are not of one colour)."""
    try:
        return board.read(program.canvas()), None
    except Failure as failure:
        return None, str(failure)


def differences(expected, kinds):
    return ["cell %d: %s, not %s" % (cell, kinds[cell], expected[cell]) for cell in CELLS
            if kinds[cell] != expected[cell]]


def board_becomes(program, board, expected, what, timeout=10.0):
    """Waits for the board the model expects; fails, naming the cells that differ, if it
    never comes."""
    last = [None, None]

    def probe():
        last[:] = read_board_or_reason(program, board)
        return last[0] == expected
    try:
        wait_for(what, probe, timeout=timeout)
    except Failure:
        raise Failure("%s: the board never became the expected one: %s" % (
            what, "; ".join(differences(expected, last[0])) if last[0] else last[1])) from None


def fresh_board(program, board, previous_obstacles=None):
    """The board of a new game, once drawn in full: the cat alone on its start cell, the
    obstacles in place (other than the last game's), no fences."""
    def probe():
        kinds = read_board(program, board)
        if (kinds is None or cells_of(kinds, "cat") != [CAT_START] or cells_of(kinds, "fence")
                or len(cells_of(kinds, "obstacle")) != OBSTACLES
                or cells_of(kinds, "obstacle") == previous_obstacles):
            return None
        return kinds
    return wait_for("the board of a new game", probe, timeout=15)


def handled(program):
    """Returns once the program has handled every event sent before: the About box, asked
    for now, has shown and been closed again."""
    program.activate()
    program.keys(*ABOUT)
    close_box(program, program.about_title)


def close_box(program, title, what=None, together=False):
    """Waits for the one box titled `title` and closes it with Return; `together`: a Return
    whose press and release the program reads in one go (program.keys_read_together)."""
    try:
        boxes = wait_for("the box " + title, lambda: program.boxes(title), timeout=15)
    except Failure:
        raise Failure("%s: no box %s" % (what, title) if what else "no box " + title) from None
    check(len(boxes) == 1, "%d boxes %s" % (len(boxes), title))
    program.focus(boxes[0])
    (program.keys_read_together if together else program.keys)("Return")
    wait_for("the box %s to close" % title, lambda: not program.boxes(title))
    check(program.running(), "closing the box %s ended the program" % title)
    program.activate()


def keys_leave_running(program, keys, what):
    """`keys` are no close request: the About box, asked for after them, shows once they have
    been handled, where the program would have ended had they closed it."""
    program.activate()
    program.keys(*keys)
    with contextlib.suppress(Failure):  # a program that has ended opens no menu
        program.keys(*ABOUT)
    wait_for("the About box, or the program's end", lambda: not program.running() or program.boxes(
        program.about_title), timeout=15)
    check(program.running() and program.boxes(MAIN_TITLE), "%s ended the program" % what)
    close_box(program, program.about_title)


def board_stays(program, board, expected, what):
    """The board read once everything sent before has been handled: after a box has closed
    the screen may still be drawing what lay under it, so the expected board is waited for,
    and one that never comes is a failure."""
    board_becomes(program, board, expected, what, timeout=5.0)


def canvas_stays(program, expected, what):
    """As board_stays, for a canvas compared pixel for pixel (the plain grey one)."""
    try:
        wait_for(what, lambda: program.canvas_or_none() == expected, timeout=5.0)
    except Failure:
        raise Failure(what) from None


def start_game(program, board, previous=None):
    program.activate()
    program.keys(*NEW_GAME)
    return Game(fresh_board(program, board, previous))


def ends_with_status_0(program, how):
    status = program.exit_status()
    check(status == 0, "exit status %d after %s" % (status, how))


# ---- Playing ----------------------------------------------------------------------------

def turn(program, board, game, cell, repeat=1):
    """Clicks `cell` (`repeat` quick clicks) and checks that the board becomes what the model
    says; returns the press's outcome. An outcome box is moved off the board first."""
    outcome = game.press(cell)
    program.click(on_disc(cell), repeat=repeat)
    what = "a press on cell %d" % cell
    if outcome in ("trapped", "escaped"):
        box = wait_for("the outcome box", lambda: program.boxes(GAME_OVER), timeout=15)
        check(len(box) == 1, "%d outcome boxes" % len(box))
        program.uncover_board(box[0])
    board_becomes(program, board, game.kinds(), what)
    if game.playing:
        # Only a first look: the box could still be on its way. What comes next in every
        # scenario is the barrier: a press (the board must change, and a box would hold
        # it) or the closing key (a box would take it, and the program would go on).
        check(not program.boxes(GAME_OVER), "%s: an outcome box with the cat inside the board" % what)
    return outcome


def play_on(program, board, game, choose):
    for _ in range(len(CELLS)):
        if not game.playing:
            return
        turn(program, board, game, choose(game))
    raise Failure("the game never ended")


def trapping(game):
    return game.best_fences()[0]


def escaping(game):
    return game.far_cell()


def whole_game(program, board, choose, outcome_wanted):
    """A game from the menu to its outcome, each turn against the model, with the presses
    that must do nothing on the way."""
    keys_leave_running(program, ("shift+Escape", "ctrl+Escape"), "Escape with a modifier")
    game = start_game(program, board)
    obstacles = cells_of(game.kinds(), "obstacle")
    check(program.canvas() == board.first_board(obstacles),
          "the new board differs from the sprites drawn at their cells (gaps, margins and corners too)")
    program.check_screen()

    turn(program, board, game, choose(game))
    if not game.playing:
        return False  # the obstacles shut the cat in at once: a rare board, start over

    # A quick double-click on a free cell gives its turn: its first press is a press, not
    # held back or swallowed with the double-click. (Its second press lands on the fence the
    # first has made, where a press does nothing either way: that the second press of a
    # double-click is no press is the next case's.)
    turn(program, board, game, choose(game), repeat=2)

    # A double-click that starts on the grey beside a free cell and ends on its disc: as two
    # presses it would fence that cell; as a press and a double-click it does nothing. A press
    # on another cell follows, which must be the only turn.
    if game.playing:
        free = [cell for cell in CELLS if game.counts(cell) and cell % 11 != 1]
        target = max(free, key=lambda cell: (steps_between(cell, game.cat), -cell))
        left, _, row = board.disc_edges()
        x, y = cell_origin(target)
        # One screen pixel apart: well inside every toolkit's double-click distance.
        program.double_click_between((x + left - 1, y + row), (x + left, y + row))
        follow = next(cell for cell in [choose(game)] + list(CELLS) if game.counts(cell) and cell != target)
        turn(program, board, game, follow)

    if game.playing:
        # Minimised and restored, the window shows the board exactly as it was, as the
        # screen shows it.
        before = program.screen_canvas()
        check(before is not None, "the board cannot be read before minimising")
        program.minimise_and_restore()
        try:
            wait_for("the board after restoring", lambda: program.screen_canvas() == before)
        except Failure:
            raise Failure("minimised and restored, the screen does not show the board as it was") from None

    play_on(program, board, game, choose)
    if game.outcome != outcome_wanted:
        return False  # a board where the strategy did not lead to this outcome; play another
    box = program.boxes(GAME_OVER)
    check(len(box) == 1, "%d outcome boxes" % len(box))
    program.check_outcome_box(box[0], OUTCOME_TEXTS[game.outcome].format(fences=game.fences()))

    # While the box is open the board takes no press; once it is closed, the game is over
    # and presses do nothing either.
    free = [cell for cell in CELLS if cell != game.cat and game.board[cell] == 0]
    if free:
        program.click(on_disc(free[0]))
    close_box(program, GAME_OVER)
    if free:
        program.click(on_disc(free[-1]))
    handled(program)
    board_stays(program, board, game.kinds(), "a press on the board of a game that is over")
    program.check_screen()
    program.keys("Escape")
    ends_with_status_0(program, "Escape")



def window_settings(program, board):
    """The window as the desktop sees it (fixed at its size, no maximising, its place), the
    canvas plain grey before the first game."""
    program.check_window_settings()
    check(program.canvas() == PLAIN_CANVAS, "the canvas is not plain grey before the first game")
    program.keys("Escape")
    ends_with_status_0(program, "Escape")


def keys_and_about(program, board):
    """The About box from the menu keys; closing it leaves the program as it was; Escape
    then ends the program."""
    program.keys(*ABOUT)
    about = wait_for("the About box", lambda: program.boxes(program.about_title), timeout=15)
    check(len(about) == 1, "%d About boxes" % len(about))
    close_box(program, program.about_title)
    canvas_stays(program, PLAIN_CANVAS, "the About box changed the board")
    program.activate()
    program.keys("Escape")
    ends_with_status_0(program, "Escape")


def click_through(program, board):
    """With another program's window active, the press that activates the game's window
    counts as a turn; Alt+F4 (where the desktop makes it a close request, else Escape) in
    the middle of the game then ends it."""
    game = start_game(program, board)
    with program.another_window_active():
        turn(program, board, game, escaping(game))
        wait_for("the game's window to be active", program.is_active)
    if not game.playing:
        return False
    how = "alt+F4" if "alt+F4" in program.closings else "Escape"
    program.keys(how)
    ends_with_status_0(program, how)


def block_edges(program, board):
    """Presses land on the canvas pixel under them, at the edge of each block: on the grey
    beside a disc's edge nothing happens, on the disc's last (or first) pixel the cell takes
    the fence."""
    game = start_game(program, board)
    first, last, row = board.disc_edges()
    last_block = program.scale - 1
    inner = [cell for cell in CELLS if game.counts(cell) and not on_border(cell)]
    cases = [  # (cell, x offset in the box, position inside the block, counts)
        (inner[0], first + 0, 0, True),
        (inner[1], last + 1, 0, False), (inner[1], last, last_block, True),
        (inner[2], first - 1, last_block, False), (inner[2], first, 0, True),
    ]
    for cell, dx, within, counts in cases:
        time.sleep(DOUBLE_CLICK_TIME)  # so that no two presses here make a double-click
        x, y = cell_origin(cell)
        pixel = (x + dx, y + row)
        check((program.canvas()[(pixel[1] * CANVAS[0] + pixel[0]) * 3:][:3] != GREY) == counts,
              "canvas pixel %s is not what the case needs" % (pixel,))
        program.click(pixel, within=within)
        if counts:
            outcome = game.press(cell)
            check(outcome in ("moved", "stayed"), "the presses were meant to keep the game going")
            board_becomes(program, board, game.kinds(), "a press at %s, inside its block at %d" % (pixel, within))
        else:
            handled(program)
            board_becomes(program, board, game.kinds(), "a press on the grey at %s" % (pixel,), timeout=0.5)
    program.keys("Escape")
    ends_with_status_0(program, "Escape")


# ---- Maximise requests --------------------------------------------------------------------

def game_under_way(program, board):
    """A game with one turn played, or None on a board that ended it at once."""
    game = start_game(program, board)
    turn(program, board, game, escaping(game))
    return game if game.playing else None


def maximise_by_title_bar(program, board):
    """A double-click on the title bar in the middle of a game asks the compositor for
    nothing: the window stays at its size and place, the game goes on."""
    game = game_under_way(program, board)
    if game is None:
        return False
    place = program.window_rect()
    asked = len(program.state_requests())
    program.maximise_by_title_bar()
    handled(program)  # the double-click has been handled once the About box has come and gone
    check(program.state_requests()[asked:] == [], "the double-click asked for %s" % program.state_requests()[asked:])
    check(program.window_rect() == place, "the window moved or changed size: %s, not %s" % (program.window_rect(), place))
    board_becomes(program, board, game.kinds(), "the board after the double-click")
    turn(program, board, game, escaping(game))
    program.keys("Escape")
    ends_with_status_0(program, "Escape")


def maximised_and_back(program, window, what):
    """The compositor's maximise binding on `window`: where the compositor maximises
    whatever the window's limits, the window takes the size for a moment, asks to be normal
    again and comes back at its own size and place."""
    place = program.window_rect(window)
    seen = len(program.configured_sizes(window))
    program.focus(window)
    program.maximise_by_compositor()

    def maximised():
        check(program.running(), "maximising %s ended the program" % what)
        return any(size != (0, 0) for size in program.configured_sizes(window)[seen:])

    def back():
        check(program.running(), "maximising %s ended the program" % what)
        return program.configured_sizes(window)[-1] == (0, 0) and program.window_rect(window) == place
    wait_for("%s maximised by the compositor" % what, maximised)
    wait_for("%s back at its size" % what, back)
    check("unset_maximized" in program.state_requests(window), "%s did not ask to be normal again" % what)


def maximise_by_compositor(program, board):
    """The compositor's binding maximises the main window in the middle of a game, then the
    outcome box: the program goes on with its board, each window back at its size."""
    game = game_under_way(program, board)
    if game is None:
        return False
    maximised_and_back(program, program.window, "the main window")
    board_becomes(program, board, game.kinds(), "the board after maximising")
    play_on(program, board, game, escaping)
    box = program.boxes(GAME_OVER)
    check(len(box) == 1, "%d outcome boxes" % len(box))
    maximised_and_back(program, box[0], "the outcome box")
    close_box(program, GAME_OVER)
    board_becomes(program, board, game.kinds(), "the finished game")
    program.check_screen()
    program.keys("Escape")
    ends_with_status_0(program, "Escape")


# ---- A box the game waits for ----------------------------------------------------------------

def box_holds(program, board):
    """With the outcome box open, presses on the board, the menu bar and the title bar away
    from its buttons (not the close button: closing is granted under a box on purpose)
    leave the box on top, by what the screen shows of it (which greys a box that has lost
    the keyboard); the board takes none of them; Return then closes the box. Which window
    the desktop says has the keyboard is not asked: a compositor may move it to the window
    pressed, and the program then hands the keys on to the box."""
    game = to_outcome_box(program, board)
    boxes = program.boxes(GAME_OVER)
    check(len(boxes) == 1, "%d outcome boxes" % len(boxes))
    box = boxes[0]
    program.place_over_window(box)
    wait_for("the outcome box to take the keyboard", lambda: program.has_focus(box))
    program.settle(box)
    shown = program.box_pixels(box)
    # Every part is pressed, for the board's sake; the box is judged by the first press that
    # changes how it shows (after that the box shows otherwise whatever the next ones do).
    changed_by = None
    for part in ("board", "menu bar", "title bar"):
        program.press_on_window(part, box)
        program.settle(box)
        if changed_by is None and program.box_pixels(box) != shown:
            changed_by = part
    check_known(changed_by is None, "after a press on the %s the outcome box does not show as it did "
                "(covered, or drawn as a window without the keyboard)" % changed_by)
    program.keys("Return")
    try:
        wait_for("the outcome box to close", lambda: not program.boxes(GAME_OVER))
    except Failure:
        raise Failure("Return did not close the outcome box after the presses") from None
    board_stays(program, board, game.kinds(), "the board after the presses under the outcome box")
    program.keys("Escape")
    ends_with_status_0(program, "Escape")


# ---- Closing ------------------------------------------------------------------------------

def presses_to_the_end(game):
    """Presses that end `game`: each on the free cell farthest from the cat."""
    presses = []
    trial = game.copy()
    while trial.playing:
        cell = escaping(trial)
        presses.append(on_disc(cell))
        trial.press(cell)
    return presses, trial


def to_idle(program, board):
    pass


def to_playing(program, board):
    game = start_game(program, board)
    presses = Presses(random.Random(1)).stretch(game, 2, stop_before_end=True)
    program.press_fast([pixel for pixel, _ in presses])
    board_becomes(program, board, game.kinds(), "the game before closing")


def to_outcome_box(program, board):
    presses, game = presses_to_the_end(start_game(program, board))
    program.press_fast(presses)
    wait_for("the outcome box", lambda: program.boxes(GAME_OVER), timeout=15)
    return game


def to_over(program, board):
    game = to_outcome_box(program, board)
    close_box(program, GAME_OVER)
    board_becomes(program, board, game.kinds(), "the finished game")


def to_queued_presses(program, board):
    # Sent at once and not waited for: the close request comes while the program is still
    # working through them. They stop one short of the game's end, so that no box can open
    # to hold the request: the one request must end the program.
    presses = presses_to_the_end(start_game(program, board))[0][:-1]
    if not presses:
        return False  # the first press would end the game: nothing to queue
    program.press_fast(presses)


def to_about_box(program, board):
    program.activate()
    program.keys(*ABOUT)
    wait_for("the About box", lambda: program.boxes(program.about_title), timeout=15)


SETUP = {"idle": to_idle, "playing": to_playing, "over": to_over, "outcome box open": to_outcome_box,
         "About box open": to_about_box, "presses still queued": to_queued_presses}
BOX_OF = {"outcome box open": lambda program: GAME_OVER, "About box open": lambda program: program.about_title}
CLOSINGS = ("Escape", "alt+F4", "close request")
# How the window is closed: Escape and Alt+F4 to the focused window, and the window
# manager's close request (its close button, its window menu) to the main window. With a box
# open, the keys reach the box, which holds the focus: the first closes the box only, the
# second the window. "Escape in the main window" activates the main window past an About
# box that does not hold the program modal.
CLOSE_CASES = ([(phase, how) for phase in ("idle", "playing", "over", "outcome box open", "About box open")
                for how in CLOSINGS]
               + [("About box open", "Escape in the main window"), ("presses still queued", "close request")])


def close_case(program, board, phase, how):
    if SETUP[phase](program, board) is False:
        return False
    title = BOX_OF[phase](program) if phase in BOX_OF else None
    if title and how == "Escape in the main window":
        program.focus(program.window)
        program.keys("Escape")
    elif title and how != "close request":
        box = wait_for("the box", lambda: program.boxes(title))[0]
        wait_for("the box to take the keyboard", lambda: program.has_focus(box))
        program.keys(how)
        wait_for("the box to close", lambda: not program.boxes(title))
        handled(program)
        check(program.running(), "%s on the box ended the program, not only the box" % how)
        program.keys(how)
    elif title and not program.closes_under(title):
        # The window behind the box takes the request only once the box has gone: closing
        # the box must leave the program running, and a second request then ends it.
        program.request_close()
        close_box(program, title)
        handled(program)
        check(program.running(), "a close request reached the window behind the box %s" % title)
        program.request_close()
    elif how == "close request":
        program.request_close()
    else:
        program.activate()
        program.keys(how)
    ends_with_status_0(program, how)


def closing_applies(driver, features, phase, how):
    if phase == "presses still queued" and QUEUED_INPUT not in features:
        return False
    if how == "Escape in the main window":
        # Past a modal About box the main window cannot be activated.
        return "Escape" in driver.closings and LIVE_BESIDE_ABOUT in features
    return how in driver.closings


# ---- The burst ------------------------------------------------------------------------------

class Presses:
    """Chooses presses and keeps the game model in step with them."""

    def __init__(self, rng):
        self.rng = rng
        self.spots = grey_spots()
        # Two presses on one pixel in quick succession make a double-click, which is no
        # press; so no press repeats the pixel of the one before, new games between or not.
        self.last = None
        self.hunting = False

    def one(self, game):
        """A press on a free cell, or one the game must ignore: an occupied cell, the cat,
        the grey. Free cells are taken at random, near the cat, or (while hunting) where a
        fence keeps the cat farthest from the border, so that games also end with the cat
        trapped. Returns (pixel, cell)."""
        while True:
            roll = self.rng.random()
            free = [cell for cell in CELLS if game.counts(cell)]
            if roll < 0.1:
                press = (self.rng.choice(self.spots), None)
            elif roll < 0.25 or not free:
                press = self.on(self.rng.choice([cell for cell in CELLS if not game.counts(cell)]))
            elif self.hunting and roll < 0.9:
                press = self.on(self.rng.choice(game.best_fences()))
            else:
                near = [cell for cell in free if steps_between(cell, game.cat) <= 2]
                press = self.on(self.rng.choice(near if near and roll < 0.6 else free))
            if press[0] != self.last:
                return press

    def anywhere(self):
        """A press on any disc or on the grey, for a board not known yet or a game over."""
        while True:
            press = (self.rng.choice(self.spots), None) if self.rng.random() < 0.15 else self.on(
                self.rng.choice(list(CELLS)))
            if press[0] != self.last:
                return self.take(press)

    def take(self, press):
        self.last = press[0]
        return press

    @staticmethod
    def on(cell):
        return (on_disc(cell), cell)

    def stretch(self, game, limit, stop_before_end=False):
        """Presses played on `game` until it ends or `limit` presses have been chosen and the
        last one was a turn (so the board shows when the program has handled them all).
        With stop_before_end, a press that would end the game is left out and the stretch
        ends there."""
        presses = []
        while True:
            press = self.one(game)
            if stop_before_end:
                trial = game.copy()
                if trial.press(press[1]) in ("trapped", "escaped"):
                    return presses
            counted = game.counts(press[1])
            game.press(press[1])
            presses.append(self.take(press))
            if not game.playing or (len(presses) >= limit and counted):
                return presses


def describe(start, presses):
    return "obstacles %s, presses on %s" % (cells_of(start, "obstacle"),
                                            [cell if cell else "grey" for _, cell in presses])


class Burst:
    """About a thousand presses and menu commands sent with no delay between them, the board
    checked against the model after each stretch."""

    def __init__(self, program, board, seed, events):
        self.program = program
        self.board = board
        self.rng = random.Random(seed)
        self.presses = Presses(self.rng)
        self.target = events
        self.sent = 0
        self.tally = {"games": 0, "trapped": 0, "escaped": 0, "interrupted": 0}
        self.obstacles = None

    def run(self):
        self.program.activate()
        while self.sent < self.target:
            # New games, several in a row as fast as the keys go; only the last one stays.
            commands = self.rng.choice((1, 1, 2, 3))
            if commands == 1:
                self.program.keys(*NEW_GAME)
            else:
                # Which of the games is on the screen cannot be told apart, so the About
                # box, asked for last, shows when all of them have been drawn.
                self.program.keys(*(NEW_GAME * commands + ABOUT))
                close_box(self.program, self.program.about_title)
                self.sent += 1
            self.sent += commands
            start = fresh_board(self.program, self.board, self.obstacles)
            self.obstacles = cells_of(start, "obstacle")
            self.tally["games"] += 1
            if self.rng.random() < 0.25:
                self.interrupted(start)
            else:
                self.played(start)
        self.program.keys("Escape")
        ends_with_status_0(self.program, "Escape")
        print("  %d events: %s" % (self.sent, ", ".join("%d %s" % (n, what) for what, n in self.tally.items())))

    def press(self, presses):
        self.program.press_fast([pixel for pixel, _ in presses])
        self.sent += len(presses)

    def played(self, start, shortest=8, longest=40, what=None):
        """Presses until the game ends or for a while; then the board must be the model's."""
        game = Game(start)
        self.presses.hunting = self.rng.random() < 0.5
        presses = self.presses.stretch(game, self.rng.randint(shortest, longest))
        self.press(presses)
        what = "%s (%s)" % (what or "game %d" % self.tally["games"], describe(start, presses))
        if game.playing:
            # The last press was a turn: once the board shows it, every press was handled.
            board_becomes(self.program, self.board, game.kinds(), what)
            return
        self.tally[game.outcome] += 1
        close_box(self.program, GAME_OVER, "%s, %s" % (what, game.outcome))
        # The game is over: presses do nothing now.
        self.press([self.presses.anywhere() for _ in range(self.rng.randint(3, 12))])
        handled(self.program)
        self.sent += 2
        board_stays(self.program, self.board, game.kinds(), what)
        check(not self.program.boxes(GAME_OVER), "%s: an outcome box too many" % what)
        self.program.check_screen()

    def interrupted(self, start):
        """Presses, and a new game asked for in the same breath, while the program is still
        working through them: the presses all belong to the old game, which the new one must
        wipe whatever they did. A few presses in the new game follow once it shows. (A menu
        command runs once its menu has closed, as an event of its own: presses sent after
        the keys may still land in the old game, as a player's would.)"""
        self.tally["interrupted"] += 1
        game = Game(start)
        before = self.presses.stretch(game, self.rng.randint(3, 25), stop_before_end=True)
        self.press(before)
        self.program.keys(*NEW_GAME)
        self.sent += 1
        what = "game %d interrupted (%s)" % (self.tally["games"], describe(start, before))
        try:
            fresh = fresh_board(self.program, self.board, cells_of(start, "obstacle"))
        except Failure:
            raise Failure("%s: no new board" % what) from None
        self.obstacles = cells_of(fresh, "obstacle")
        self.tally["games"] += 1
        self.played(fresh, 1, 4, "the game after it")


# Menu commands typed in one go, the About box asked for last. Each key that chooses an item
# closes its menu while the keys after it are already on their way: they must still be taken,
# in order. (On X11 an open menu holds the keyboard, so those keys were sent to the menu's own
# window, which the program had destroyed by the time it read them.)
TYPED_AHEAD = (ABOUT, NEW_GAME + ABOUT, NEW_GAME * 2 + ABOUT, NEW_GAME * 3 + ABOUT)
TYPED_AHEAD_ROUNDS = 30


def menu_keys_typed_ahead(program, board, rounds=TYPED_AHEAD_ROUNDS):
    """Each sequence of TYPED_AHEAD `rounds` times over: each must end with the About box
    (the last command, so the ones before it have run), over a new board where one was asked
    for."""
    obstacles = None
    program.activate()
    for number in range(rounds):
        for keys in TYPED_AHEAD:
            program.keys(*keys)
            close_box(program, program.about_title, "round %d, %s" % (number + 1, " ".join(keys)))
            if NEW_GAME[0] in keys:
                obstacles = cells_of(fresh_board(program, board, obstacles), "obstacle")
    program.keys("Escape")
    ends_with_status_0(program, "Escape")


def menus_after_a_box_closed_in_one_read(program, board, rounds=5):
    """The About box closed by a Return whose release the program reads with its press, after
    the box has gone: the main window must take the menu keys that follow, each time (a busy
    machine hands a program its keys so)."""
    program.activate()
    for number in range(rounds):
        program.keys(*ABOUT)
        close_box(program, program.about_title, "round %d" % (number + 1), together=True)
    program.keys(*NEW_GAME)
    fresh_board(program, board)
    program.keys("Escape")
    ends_with_status_0(program, "Escape")


# ---- What only the page has ----------------------------------------------------------------

def restart_from_icon(program, board):
    """Closed, the page shows the program's icon; activating it starts the program afresh,
    which plays as the first did."""
    program.keys("Escape")
    ends_with_status_0(program, "Escape")
    program.check_ended_cleanly()
    program.restart_from_icon()
    game = start_game(program, board)
    turn(program, board, game, escaping(game))
    program.keys("Escape")
    ends_with_status_0(program, "Escape after starting again")


def menus_by_mouse_and_arrows(program, board):
    """The menus with the mouse, and with Alt, the arrows, Enter and Escape as in a desktop
    menu."""
    program.choose_menu_by_mouse(0)
    game = Game(fresh_board(program, board))
    # Alt+H opens the help menu; the left arrow moves to the game menu, Enter chooses its item.
    program.keys("alt+h", "Left", "Return")
    game = Game(fresh_board(program, board, cells_of(game.kinds(), "obstacle")))
    # Escape in an open menu closes the menu, not the program: the About box, asked for
    # next, shows that the Escape has been handled.
    program.keys("alt+f", "Escape", "Escape")
    handled(program)
    check(program.running(), "Escape in an open menu ended the program")
    board_becomes(program, board, game.kinds(), "the board after the menus")
    program.keys("Escape")
    ends_with_status_0(program, "Escape")


def keyboard_and_focus(program, board):
    """The frame by the keyboard alone, as assistive technology finds it: Tab reaches the
    menu bar first, then the board (one stop, its focused cell), then the close button; the arrows and Return work in the menu bar as
    after Alt; when a box closes (About, then a game's outcome) the keyboard is back in the
    menu bar, never on the canvas, and the keys typed at the box went nowhere else; Escape
    from there ends the program."""
    def focus_on(role, name, what):
        wait_for("%s to have the keyboard" % what, lambda: program.focused() == (role, name), timeout=5)

    def on_board(what):
        wait_for("the board's centre cell to have the keyboard, %s" % what,
                 lambda: (program.focused() or ("", ""))[0] == "gridcell" and
                 program.focused()[1].startswith("第6行第6列"), timeout=5)

    program.keys("Tab")
    focus_on("menuitem", "游戏(F)", "the first menu title, after Tab")
    program.keys("Tab")
    on_board("after a second Tab")
    program.keys("Tab")
    focus_on("button", "关闭", "the close button, after a third Tab")
    program.keys("shift+Tab")
    on_board("after Shift+Tab")
    program.keys("shift+Tab")
    focus_on("menuitem", "游戏(F)", "the first menu title, after Shift+Tab twice")
    # Right to the help menu, Return opens it with its item highlighted, Return chooses it.
    program.keys("Right", "Return", "Return")
    about = wait_for("the About box", lambda: program.boxes(program.about_title), timeout=15)
    close_box(program, program.about_title, "the About box from Tab, Right and Return")
    focus_on("menubar", "菜单栏", "the menu bar, after the About box")
    # Alt+H opens the help menu with its item highlighted. The box's close event, coming
    # only now (after the key that closed it), must leave the keyboard on the item: Return
    # then chooses it.
    program.keys("alt+h")
    focus_on("menuitem", "关于(A)", "the About item, after Alt+H")
    program.late_close_event(about[0])
    program.keys("Return")
    # The same box shows again: a close event of its last showing, coming only now, leaves it.
    again = wait_for("the About box again", lambda: program.boxes(program.about_title), timeout=15)
    program.late_close_event(again[0])
    check(program.boxes(program.about_title), "a late close event of the About box closed it when it showed again")
    close_box(program, program.about_title, "the About box chosen after a late close event of the last one")
    focus_on("menubar", "菜单栏", "the menu bar, after the second About box")
    game = start_game(program, board)
    play_on(program, board, game, trapping)
    # The window's keys typed while the outcome box holds the keyboard are the box's, and
    # nobody's once it has closed: a new game would change the final board.
    program.keys(*NEW_GAME)
    close_box(program, GAME_OVER)
    focus_on("menubar", "菜单栏", "the menu bar, after the outcome box")
    handled(program)
    board_stays(program, board, game.kinds(), "the board after the keys for a new game typed at the outcome box")
    program.keys("Escape")
    ends_with_status_0(program, "Escape in the menu bar after a box")


def offline(program, board):
    """Kept for offline play: once the program's files are kept, it plays a whole game with
    the server gone; published again with a change, the next visit shows the change. The
    browser finds it installable, and it asks nothing of any other origin."""
    program.wait_kept_offline()
    errors = program.installability_errors()
    check(not errors, "Chromium finds the page not installable: %s" % errors)
    try:
        program.serve(None)
        program.visit_again()
        game = start_game(program, board)
        play_on(program, board, game, escaping)
        close_box(program, GAME_OVER)
        program.serve("changed")
        program.visit_again()
        check(program.shows_change(), "the visit after a change shows the program as it was kept")
    finally:
        program.serve("as built")
    program.keys("Escape")
    ends_with_status_0(program, "Escape after playing offline")


def early_frame(program, board):
    """The window shows before the program has started, and is then the program's own, pixel
    for pixel, where the page can draw it so (at its full size, a canvas pixel a whole number
    of device pixels); elsewhere nothing of a window shows until the program's does."""
    (width, height, before), (_, _, after), drawn_early = program.screens_before_and_after_start()
    if drawn_early:
        differ = [at // 3 for at in range(0, len(after), 3) if before[at:at + 3] != after[at:at + 3]]
        check(not differ, "the window drawn before the program started differs from the program's "
              "in %d device pixels, the first at %s" % (len(differ), differ and divmod(differ[0], width)[::-1]))
    else:
        colours = {before[at:at + 3] for at in range(0, len(before), 3)}
        check(len(colours) == 1, "before the program started the page showed %d colours: part of a window "
              "laid out otherwise than the program's" % len(colours))
    game = start_game(program, board)
    play_on(program, board, game, escaping)
    close_box(program, GAME_OVER)
    program.keys("Escape")
    ends_with_status_0(program, "Escape")


def keys_while_starting(program, board):
    """Keys typed while the program is still starting (its code compiling) wait for it, in
    order: Alt+H, A open the About box once it has started, and do nothing else."""
    program.start_held()
    program.keys(*ABOUT)
    check(program.starting(), "the program had started before Alt+H, A were typed: nothing waited")
    program.release_start()
    close_box(program, program.about_title, "Alt+H, A typed while the program was starting")
    handled(program)
    canvas_stays(program, PLAIN_CANVAS, "Alt+H, A typed while the program was starting drew on the board")
    game = start_game(program, board)
    turn(program, board, game, escaping(game))
    program.keys("Escape")
    ends_with_status_0(program, "Escape")


def refused_sync_compile(program, board):
    """Where the browser refuses synchronous compiles of modules over 4 KB on the main thread,
    the page still starts and plays a whole game."""
    program.restart_refusing_sync_compiles()
    check(not program.error_boxes(), "the page opened on an error box")
    game = start_game(program, board)
    play_on(program, board, game, escaping)
    close_box(program, GAME_OVER)
    program.keys("Escape")
    ends_with_status_0(program, "Escape")


FAULTS = {1: "位置 0 超出了棋盘的范围", 2: "超出了路线的范围", 3: "内存不足"}


def fatal_fault(program, board, which):
    """A fatal fault in the middle of a game: the error box names it; once it is closed the
    program has stopped with status -1 (255 where the system keeps the low 8 bits), and its
    exit routine has not run (the driver's leftovers)."""
    start_game(program, board)
    program.make_fault(which)
    box = wait_for("the error box", program.error_boxes, timeout=10)
    check(len(box) == 1, "%d error boxes" % len(box))
    program.check_error_box(box[0], FAULTS[which])
    program.focus(box[0])
    program.keys("Return")
    status = program.exit_status()
    check(status & 0xFF == 0xFF, "exit status %d after a fatal fault" % status)


# ---- The board by keyboard ------------------------------------------------------------------

def board_and_focus_become(program, board, expected, focus, what, timeout=10.0):
    """Waits for the board the model expects with the focus ring on cell `focus` alone (None:
    on no cell); fails, naming what differs, if it never comes."""
    last = [None, None, None]

    def probe():
        try:
            last[:] = board.read_with_focus(program.canvas()) + (None,)
        except Failure as failure:
            last[:] = [None, None, str(failure)]
        return last[0] == expected and last[1] == focus
    try:
        wait_for(what, probe, timeout=timeout)
    except Failure:
        if last[0] is None:
            found = last[2]
        else:
            found = "; ".join(differences(expected, last[0]) + (
                ["the ring on cell %s, not on %s" % (last[1], focus)] if last[1] != focus else []))
        raise Failure("%s: the board never became the expected one: %s" % (what, found)) from None


def changed_outside(before, after, cells):
    """The first canvas pixel that differs between two canvases outside the boxes of `cells`,
    or None."""
    boxes = [cell_origin(cell) for cell in cells]
    for at in range(0, len(before), 3):
        if before[at:at + 3] != after[at:at + 3]:
            x, y = at // 3 % CANVAS[0], at // 3 // CANVAS[0]
            if not any(bx <= x < bx + SPRITE and by <= y < by + SPRITE for bx, by in boxes):
                return (x, y)
    return None


@contextlib.contextmanager
def num_lock_on(program):
    """The keypad sends digits while the context lasts; NumLock is off again after it, as the
    other scenarios expect."""
    program.num_lock(True)
    try:
        yield
    finally:
        program.num_lock(False)


class KeyPlayer:
    """Plays by keys alone, keeping the model of the game and of the board focus in step."""

    def __init__(self, program, board, game, rng):
        self.program, self.board, self.game, self.rng = program, board, game, rng
        self.focus = CAT_START

    def move_to(self, cell, what=None):
        """Moves the focus to `cell` by a shortest run of keys; checks that the ring is there
        and the board unchanged."""
        keys = keys_to(self.focus, cell, self.rng)
        if keys:
            self.program.keys(*keys)
        board_and_focus_become(self.program, self.board, self.game.kinds(), cell, what or "the keys %s from cell %d to %d"
                               % (" ".join(keys), self.focus, cell))
        self.focus = cell

    def turn(self, cell):
        """Moves the focus to `cell` and acts there with Space or Return; checks the board the
        model expects, the ring still on that cell. An outcome box is moved off the board."""
        self.move_to(cell)
        act = self.rng.choice(ACT_KEYS)
        outcome = self.game.press(cell)
        self.program.keys(act)
        what = "%s on cell %d" % (act, cell)
        if outcome in ("trapped", "escaped"):
            box = wait_for("the outcome box", lambda: self.program.boxes(GAME_OVER), timeout=15)
            check(len(box) == 1, "%d outcome boxes" % len(box))
            self.program.uncover_board(box[0])
        board_and_focus_become(self.program, self.board, self.game.kinds(), cell, what)
        if self.game.playing:
            # Only a first look; the next turn's keys are the barrier (see turn()).
            check(not self.program.boxes(GAME_OVER), "%s: an outcome box with the cat inside the board" % what)
        return outcome


def keys_game(program, board, choose, outcome_wanted):
    """A whole game by keys alone: before the first game the board's keys do nothing; the
    first key shows the focus on the centre cell without moving it; each turn moves it by a
    shortest run of keys (every kind: arrows, Home and End with and without Ctrl, the keypad
    with NumLock on and off) and acts with Space or Return, the board and the ring checked
    against the model each time; after the outcome the focus still moves and acting does
    nothing; Escape then ends the program."""
    rng = random.Random(24)
    program.activate()
    program.keys("Left", "KP_Home", "space", "Return")
    handled(program)
    canvas_stays(program, PLAIN_CANVAS, "the board's keys before the first game changed the board")
    game = start_game(program, board)
    player = KeyPlayer(program, board, game, rng)
    program.keys(rng.choice(FOCUS_KEYS))
    board_and_focus_become(program, board, game.kinds(), CAT_START, "the first key: the focus shown where it is")
    with num_lock_on(program):
        for _ in range(3):
            if game.playing:
                player.turn(choose(game))
    for _ in range(len(CELLS)):
        if not game.playing:
            break
        player.turn(choose(game))
    if game.outcome != outcome_wanted:
        return False  # a board where the strategy did not lead to this outcome; play another
    box = program.boxes(GAME_OVER)
    check(len(box) == 1, "%d outcome boxes" % len(box))
    program.check_outcome_box(box[0], OUTCOME_TEXTS[game.outcome].format(fences=game.fences()))
    close_box(program, GAME_OVER)

    # The finished board can still be gone over by keys, but acting on it does nothing.
    free = [cell for cell in CELLS if cell != game.cat and game.board[cell] == 0 and cell != player.focus]
    if free:
        player.move_to(free[0], "the focus moved after the outcome")
        program.keys(*ACT_KEYS)
        handled(program)
        board_and_focus_become(program, board, game.kinds(), player.focus, "acting on a game that is over",
                               timeout=5.0)
    program.keys("Escape")
    ends_with_status_0(program, "Escape")


# Every key that moves the focus once, each moving it, the keypad's again with NumLock on,
# from the centre cell (61): Home and keypad 7 (the same key code with NumLock off) go to
# different cells.
FOCUS_TOUR = ("Left", "Right", "Up", "Down", "KP_Home", "KP_Next", "KP_Prior", "KP_End", "KP_Left", "KP_Right",
              "Home", "End", "ctrl+Home", "ctrl+End", "Home", "KP_Prior")
KEYPAD_TOUR = ("KP_Home", "KP_Right", "KP_Next", "KP_Left", "KP_End", "KP_Prior")


def focus_ring(program, board):
    """The focus ring's pixels: hidden in a new game; shown by the first key on the centre
    cell with nothing else changed; moved by every key, each move changing nothing outside
    the two cells' boxes and leaving nothing behind; exactly each kind of cell's picture under
    it (the cat, an open cell, an obstacle, a fence put by a key); kept through a minimise and
    a new game; hidden by a press on the grey under it, which plays nothing (the ring is not
    in the picture a press reads); then the mouse alone, with the screen exactly today's."""
    rng = random.Random(25)
    game = start_game(program, board)
    check(program.canvas() == board.first_board(cells_of(game.kinds(), "obstacle")),
          "a new game shows more than the sprites at their cells")
    player = KeyPlayer(program, board, game, rng)
    seen = {}  # the kinds of cell the ring has been seen on

    def step(key):
        before = program.canvas()
        start, player.focus = player.focus, focus_move(player.focus, key)
        check(player.focus != start, "the tour's key %s does not move the focus from cell %d" % (key, start))
        program.keys(key)
        board_and_focus_become(program, board, game.kinds(), player.focus, "%s from cell %d" % (key, start))
        outside = changed_outside(before, program.canvas(), [start, player.focus])
        check(outside is None, "%s from cell %d changed canvas pixel %s" % (key, start, outside))
        seen[game.kinds()[player.focus]] = player.focus

    before = program.canvas()
    program.keys("Up")
    board_and_focus_become(program, board, game.kinds(), CAT_START, "the first key: the ring shown, not moved")
    outside = changed_outside(before, program.canvas(), [CAT_START])
    check(outside is None, "showing the ring changed canvas pixel %s" % (outside,))
    seen["cat"] = CAT_START
    for key in FOCUS_TOUR:
        step(key)
    with num_lock_on(program):
        for key in KEYPAD_TOUR:
            step(key)

    player.move_to(cells_of(game.kinds(), "obstacle")[0])
    seen["obstacle"] = player.focus
    fence = escaping(game)
    if player.turn(fence) not in ("moved", "stayed"):
        return False
    seen["fence"] = fence
    player.move_to(next(cell for cell in CELLS if game.counts(cell)))
    seen["open"] = player.focus
    check(set(seen) == {"cat", "open", "obstacle", "fence"}, "the ring was seen on only %s" % seen)

    before = program.canvas()
    program.minimise_and_restore()
    wait_for("the board and the ring after restoring", lambda: program.canvas_or_none() == before)

    # A new game keeps the ring shown, on the centre cell.
    program.keys(*NEW_GAME)

    def new_board():
        try:
            kinds, ring = board.read_with_focus(program.canvas())
        except Failure:
            return None
        fresh = (cells_of(kinds, "cat") == [CAT_START] and not cells_of(kinds, "fence")
                 and len(cells_of(kinds, "obstacle")) == OBSTACLES)
        return kinds if fresh and ring == CAT_START else None
    game = player.game = Game(wait_for("a new game with the ring on the centre cell", new_board, timeout=15))
    player.focus = CAT_START

    # The ring's dark corner covers the box's grey corner: a press there hides the ring and
    # plays nothing, as on the grey it shows without the ring.
    free = next(cell for cell in CELLS if game.counts(cell) and not on_border(cell))
    player.move_to(free)
    x, y = cell_origin(free)
    program.click((x + 1, y + 1))
    board_and_focus_become(program, board, game.kinds(), None, "a press on the ring's corner: the ring hidden")
    handled(program)
    board_stays(program, board, game.kinds(), "a press on the grey under the ring played a turn")

    # The mouse alone from here: the screen is exactly what it is for a mouse-only player.
    for _ in range(2):
        if game.playing:
            turn(program, board, game, escaping(game))
    program.check_screen()
    program.keys("Escape")
    ends_with_status_0(program, "Escape")


# ---- The table ------------------------------------------------------------------------------

Row = collections.namedtuple("Row", "id name scenario applies")


def needs(feature):
    """A row for the targets whose driver has `feature`."""
    return lambda driver, features: feature in features


def screen_reader_rows(board):
    """The board by keys alone through the accessibility bus (atspi_play.py, which builds on
    this module's helpers)."""
    import atspi_play
    reads = needs(SCREEN_READER)
    return [
        Row("atspi/trap", "a game the cat is trapped in, by keys alone, read through the accessibility bus",
            lambda program: atspi_play.game_by_screen_reader(program, board, trapping, "trapped"), reads),
        Row("atspi/escape", "a game the cat escapes, by keys alone, read through the accessibility bus",
            lambda program: atspi_play.game_by_screen_reader(program, board, escaping, "escaped"), reads),
        Row("atspi/press-action", "a cell's press action through the accessibility bus is a turn there",
            lambda program: atspi_play.press_action(program, board), reads),
    ]


def table(board, seed=1204, events=1000):
    """Every scenario as a Row: the scenario is called with a fresh run of the program (a
    driver.Driver); applies(driver class, features) says whether it fits that target."""
    everywhere = lambda driver, features: True
    rows = [
        Row("window", "the window's settings and place", lambda program: window_settings(program, board), everywhere),
        Row("game", "a whole game the cat escapes, with presses that must do nothing on the way",
            lambda program: whole_game(program, board, escaping, "escaped"), everywhere),
        Row("trap", "a whole game the cat is trapped in",
            lambda program: whole_game(program, board, trapping, "trapped"), everywhere),
        Row("about", "the About box from the keys, then Escape", lambda program: keys_and_about(program, board),
            everywhere),
        Row("box-holds", "presses on the window under the outcome box leave it on top with the keyboard",
            lambda program: box_holds(program, board), everywhere),
        Row("click-through", "a press that activates the window, then Alt+F4 in the middle of a game",
            lambda program: click_through(program, board), needs(OTHER_WINDOWS)),
        Row("edges", "presses at the edges of discs and of screen blocks", lambda program: block_edges(program, board),
            everywhere),
        Row("maximise/title-bar", "a double-click on the title bar in a game: no maximising",
            lambda program: maximise_by_title_bar(program, board), needs(MAXIMISE_REQUESTS)),
        Row("maximise/compositor", "the compositor's maximise binding on the window in a game and on the outcome box",
            lambda program: maximise_by_compositor(program, board), needs(MAXIMISE_REQUESTS)),
    ]
    for phase, how in CLOSE_CASES:
        rows.append(Row("close/%s/%s" % (phase.replace(" ", "-"), how.replace(" ", "-")),
                        "closed by %s, %s" % (how, phase),
                        lambda program, phase=phase, how=how: close_case(program, board, phase, how),
                        lambda driver, features, phase=phase, how=how: closing_applies(driver, features, phase, how)))
    rows += [
        Row("burst", "a burst of %d presses and menu commands, seed %d" % (events, seed),
            lambda program: Burst(program, board, seed, events).run(), everywhere),
        Row("typed-ahead", "%d sequences of menu commands typed in one go, %d times over" % (
            len(TYPED_AHEAD), TYPED_AHEAD_ROUNDS),
            lambda program: menu_keys_typed_ahead(program, board), needs(QUEUED_INPUT)),
        Row("read-together", "the menus by keys after a box closed by a Return read in one go with its release",
            lambda program: menus_after_a_box_closed_in_one_read(program, board), needs(HELD_STILL)),
        Row("restart", "closed, then started again from the page's icon", lambda program: restart_from_icon(program, board),
            needs(RESTART)),
        Row("menus", "the menus by mouse, and by Alt, arrows, Enter and Escape",
            lambda program: menus_by_mouse_and_arrows(program, board), needs(MENUS_BY_MOUSE)),
        Row("keyboard", "the frame by Tab (menu bar, board, close button), arrows and Return; the keyboard back in the menu bar after each box",
            lambda program: keyboard_and_focus(program, board), needs(KEYBOARD_FOCUS)),
        Row("early-frame", "the window drawn before the program starts is the program's, pixel for pixel",
            lambda program: early_frame(program, board), needs(EARLY_FRAME)),
        Row("typed-while-starting", "Alt+H, A typed while the program's code compiles: the About box once it has started",
            lambda program: keys_while_starting(program, board), needs(HELD_START)),
        Row("sync-compile-refused", "a whole game where synchronous compiles of modules over 4 KB are refused",
            lambda program: refused_sync_compile(program, board), needs(SYNC_COMPILES_REFUSED)),
        Row("offline", "kept for offline play: a whole game with the server gone, a change shown on the next visit",
            lambda program: offline(program, board), needs(OFFLINE)),
        Row("keys/game", "a whole game by keys alone that the cat escapes",
            lambda program: keys_game(program, board, escaping, "escaped"), needs(BOARD_KEYS)),
        Row("keys/trap", "a whole game by keys alone in which the cat is trapped",
            lambda program: keys_game(program, board, trapping, "trapped"), needs(BOARD_KEYS)),
        Row("keys/focus-ring", "the focus ring's pixels: shown, moved, on each kind of cell, hidden by a press",
            lambda program: focus_ring(program, board), needs(BOARD_KEYS)),
    ]
    # The board by keys and assistive technology (keyboard_play.py imports this module).
    import keyboard_play
    rows += [
        Row("keys-read/trap", "a whole game the cat is trapped in, by keys alone, the board read through assistive technology",
            lambda program: keyboard_play.keys_game(program, trapping, "trapped"), needs(BOARD_BY_KEYS)),
        Row("keys-read/escape", "a whole game the cat escapes, by keys alone, the board read through assistive technology",
            lambda program: keyboard_play.keys_game(program, escaping, "escaped"), needs(BOARD_BY_KEYS)),
        Row("keys-read/ring", "the board focus ring's pixels: shown by a key, over each kind of cell, hidden by a press",
            lambda program: keyboard_play.ring_pixels(program, board), needs(BOARD_BY_KEYS)),
    ]
    rows += screen_reader_rows(board)
    rows += [Row("fatal/%d" % which, "a fatal fault in a game: %s" % FAULTS[which],
                 lambda program, which=which: fatal_fault(program, board, which), needs(FATAL_FAULTS))
             for which in FAULTS]
    import msaa  # it plays through this module's helpers
    rows += msaa.rows(board, Row, needs, MSAA)
    # Rows are picked, skipped and marked by id (--only, --skip, --known-failure), on any
    # target: an id two rows share would pick both.
    ids = collections.Counter(row.id for row in rows)
    shared = sorted(row for row, count in ids.items() if count > 1)
    if shared:
        raise Failure("rows share the ids " + " ".join(shared))
    return rows
