#!/usr/bin/env python3
"""Fault tests of the Linux program on a real X server: the window closed in every phase and
under every box, and a burst of about a thousand presses and menu commands sent with no delay
between them, the board checked against a model of the game's rules after each stretch.

The presses are chosen by a seeded random generator; the obstacles come from the program's
own clock-seeded source, so a failure prints the board and the presses that led to it.
"""

import argparse
import os
import random
import re
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
from x11_session import GAME_OVER, Failure, cells_of, check, run_main, wait_for

# ---- The rules, to know what the board must show ----------------------------------------

SIDE = 11
CELLS = range(1, SIDE * SIDE + 1)
CAT_START = 61
OBSTACLES = 9
UNREACHED = 99
WALLED = -1
FREE, FENCE, OBSTACLE = 0, 1, 2
KIND_OF = {FREE: "open", FENCE: "fence", OBSTACLE: "obstacle"}


def cell_origin(cell):
    row, column = divmod(cell - 1, SIDE)
    return (column * 48 + (row % 2) * 24, row * 40)


def _neighbour_table():
    # Neighbours are the cells whose discs touch, found from the discs' places: up-left,
    # up-right, left, right, down-left, down-right, in the order that breaks the cat's ties.
    steps = ((-24, -40), (24, -40), (-48, 0), (48, 0), (-24, 40), (24, 40))
    at = {cell_origin(cell): cell for cell in CELLS}
    table = {}
    for cell in CELLS:
        x, y = cell_origin(cell)
        table[cell] = [at.get((x + dx, y + dy), 0) for dx, dy in steps]
    return table


NEIGHBOURS = _neighbour_table()
# The cat's target is the first border cell, in this order, at the smallest distance.
BORDER_RING = (list(range(1, 12)) + [row * SIDE + 1 for row in range(1, 10)]
               + [row * SIDE + SIDE for row in range(1, 10)] + list(range(111, 122)))


def on_border(cell):
    return 0 in NEIGHBOURS[cell]


class Game:
    """One game as the rules play it, from a board read off the screen."""

    def __init__(self, kinds):
        self.board = {cell: OBSTACLE if kinds[cell] == "obstacle" else FENCE if kinds[cell] == "fence" else FREE
                      for cell in CELLS}
        cats = cells_of(kinds, "cat")
        check(len(cats) == 1, "%d cats on the board" % len(cats))
        self.cat = cats[0]
        self.playing = True
        self.outcome = None

    @classmethod
    def fresh(cls, obstacles):
        kinds = {cell: "obstacle" if cell in obstacles else "open" for cell in CELLS}
        kinds[CAT_START] = "cat"
        return cls(kinds)

    def copy(self):
        twin = Game.__new__(Game)
        twin.board, twin.cat, twin.playing, twin.outcome = dict(self.board), self.cat, self.playing, self.outcome
        return twin

    def kinds(self):
        kinds = {cell: KIND_OF[value] for cell, value in self.board.items()}
        kinds[self.cat] = "cat"
        return kinds

    def counts(self, cell):
        """Whether a press on the disc of `cell` (None: on the grey) is a turn."""
        return self.playing and cell is not None and cell != self.cat and self.board[cell] == FREE

    def distances(self):
        # Steps through free cells from the cat; an occupied cell beside a reached one is
        # walled; everything else unreached.
        distance = {cell: UNREACHED for cell in CELLS}
        distance[self.cat] = 0
        frontier = [self.cat]
        while frontier:
            reached = []
            for cell in frontier:
                for n in NEIGHBOURS[cell]:
                    if n == 0:
                        continue
                    if self.board[n] != FREE:
                        distance[n] = WALLED
                    elif distance[n] == UNREACHED:
                        distance[n] = distance[cell] + 1
                        reached.append(n)
            frontier = reached
        return distance

    def press(self, cell):
        """Plays a press on `cell`; returns what it did: ignored, moved, stayed, trapped or escaped."""
        if not self.counts(cell):
            return "ignored"
        self.board[cell] = FENCE
        step = self.next_step()
        if step is None:
            return "stayed"
        if step == "trapped":
            self.playing, self.outcome = False, "trapped"
            return self.outcome
        self.cat = step
        if on_border(self.cat):
            self.playing, self.outcome = False, "escaped"
            return self.outcome
        return "moved"

    def next_step(self):
        """Where the cat goes from here: a cell, None to stay, or "trapped"."""
        distance = self.distances()
        target = None
        for border in BORDER_RING:
            if distance[border] >= 2 and (target is None or distance[border] < distance[target]):
                target = border
        if target is None:
            return None
        step = target
        while distance[step] != 1:
            closer = [n for n in NEIGHBOURS[step] if n != 0 and distance[n] == distance[step] - 1]
            if not closer:
                return "trapped"
            step = closer[0]
        return step


def check_geometry(board):
    """The model's board must be the program's: same places, neighbours and border."""
    for cell in CELLS:
        reference = board.cells[cell]
        check(tuple(reference["origin"]) == cell_origin(cell), "cell %d is drawn elsewhere" % cell)
        check(reference["neighbours"] == [n for n in NEIGHBOURS[cell] if n != 0],
              "the program's neighbours of cell %d differ: %s" % (cell, reference["neighbours"]))
        check(reference["border"] == on_border(cell), "cell %d: border or not" % cell)


# ---- Where to press ---------------------------------------------------------------------

DISC_MIDDLE = (20, 20)


def grey_spots():
    """Canvas pixels that are grey whatever the board shows: the gaps between discs, the
    margins beside the rows and the corners of the cell boxes."""
    spots = []
    for cell in CELLS:
        x, y = cell_origin(cell)
        row, column = divmod(cell - 1, SIDE)
        spots += [(x + 1, y + 1), (x + 38, y + 38)]
        if column < SIDE - 1:
            spots.append((x + 44, y + 20))
        if column == 0 and row % 2:
            spots.append((10, y + 20))
        if column == SIDE - 1 and row % 2 == 0:
            spots.append((x + 48, y + 20))
    return spots


def check_spots(board):
    """A press on a disc's middle must reach the game, one on a box's corner must not,
    whatever the cell shows."""
    grey = bytes(board.rgb(board.key))
    for picture in board.pictures:
        def pixel(dx, dy):
            at = (dy * board.size + dx) * 3
            return picture[at:at + 3]
        check(pixel(*DISC_MIDDLE) != grey, "the middle of a disc can be grey")
        check(pixel(1, 1) == grey and pixel(38, 38) == grey, "a cell box's corner can be other than grey")


class Presses:
    """Chooses presses and keeps the game model in step with them."""

    def __init__(self, rng, spots):
        self.rng = rng
        self.spots = spots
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
                press = self.on(self.best_fence(game, free))
            else:
                near = [cell for cell in free if self.steps_between(cell, game.cat) <= 2]
                press = self.on(self.rng.choice(near if near and roll < 0.6 else free))
            if press[0] != self.last:
                return press

    def best_fence(self, game, free):
        def score(cell):
            trial = game.copy()
            outcome = trial.press(cell)
            if outcome in ("trapped", "escaped"):
                return (1000 if outcome == "trapped" else -1000, 0)
            distance = trial.distances()
            reachable = [distance[border] for border in BORDER_RING if 0 < distance[border] < UNREACHED]
            if not reachable:
                return (500, 0)
            nearest = min(reachable)
            return (nearest, -reachable.count(nearest))
        scores = {cell: score(cell) for cell in free}
        best = max(scores.values())
        return self.rng.choice([cell for cell in free if scores[cell] == best])

    def anywhere(self):
        """A press on any disc or on the grey, for a board not known yet or a game over."""
        while True:
            press = (self.rng.choice(self.spots), None) if self.rng.random() < 0.15 else self.on(
                self.rng.choice(CELLS))
            if press[0] != self.last:
                return self.take(press)

    def take(self, press):
        self.last = press[0]
        return press

    @staticmethod
    def on(cell):
        x, y = cell_origin(cell)
        return ((x + DISC_MIDDLE[0], y + DISC_MIDDLE[1]), cell)

    @staticmethod
    def steps_between(a, b):
        (ax, ay), (bx, by) = cell_origin(a), cell_origin(b)
        rows = abs(ay - by) // 40
        return rows + max(0, (abs(ax - bx) - rows * 24) // 48)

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


# ---- Sending input and reading the board ------------------------------------------------

def press(program, presses):
    """Left-button presses on the canvas, each sent the moment the X server has done the one
    before: far faster than the program takes them, so they queue up."""
    ox, oy = program.origin
    program.display.connection().press_at([(ox + x, oy + y) for (x, y), _ in presses])


NEW_GAME = ["key", "alt+f", "s"]
ABOUT = ["key", "alt+h", "a"]
ABOUT_TITLE = "About Quenmar游戏"


def send(program, args):
    """Keys and the like, all in one xdotool run with no delay between them."""
    program.display.tool("xdotool", *args)


def boxes_named(program, title):
    return program.display.tool("xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title),
                                check_status=False).split()


def read_board(program, board):
    try:
        return board.read(program.canvas())
    except Failure:
        return None  # mid-drawing, or a menu or box over the board


def differences(expected, kinds):
    return ["cell %d: %s, not %s" % (cell, kinds[cell], expected[cell]) for cell in CELLS
            if kinds[cell] != expected[cell]]


def settle_on(program, board, expected, what, timeout=8.0):
    """Waits for the board the model expects, then looks again a moment later: a press the
    program still had in hand would show by then."""
    deadline = time.monotonic() + timeout
    kinds = None
    while time.monotonic() < deadline:
        kinds = read_board(program, board)
        if kinds == expected:
            time.sleep(0.15)
            kinds = read_board(program, board)
            check(kinds == expected, "%s: the board changed after reaching the expected one: %s"
                  % (what, differences(expected, kinds) if kinds else "unreadable"))
            return kinds
        time.sleep(0.05)
    raise Failure("%s: the board never became the expected one: %s"
                  % (what, "; ".join(differences(expected, kinds)) if kinds else "unreadable board"))


def fresh_board(program, board, previous_obstacles):
    """The board of a new game, once drawn; it must then stay as it is."""
    def probe():
        kinds = read_board(program, board)
        if (kinds is None or cells_of(kinds, "cat") != [CAT_START] or cells_of(kinds, "fence")
                or cells_of(kinds, "obstacle") == previous_obstacles):
            return None
        return kinds
    kinds = wait_for("a new board", probe)
    time.sleep(0.1)
    again = wait_for("a new board", probe)
    check(again == kinds, "the board of a new game changed by itself: %s" % differences(kinds, again))
    check(len(cells_of(kinds, "obstacle")) == OBSTACLES, "%d obstacles" % len(cells_of(kinds, "obstacle")))
    return kinds


def close_box(program, title, what=None):
    """Waits for the one box with that title and closes it with Return."""
    try:
        boxes = wait_for("the box " + title, lambda: boxes_named(program, title))
    except Failure:
        raise Failure("%s: no box %s" % (what, title) if what else "no box " + title) from None
    check(len(boxes) == 1, "%d boxes %s" % (len(boxes), title))
    program.display.tool("xdotool", "windowactivate", "--sync", boxes[0], check_status=False)
    program.display.tool("xdotool", "key", "Return")
    wait_for("the box to close", lambda: not boxes_named(program, title))
    check(program.running(), "closing the box %s ended the program" % title)
    program.display.tool("xdotool", "windowactivate", "--sync", program.window, check_status=False)


def close_outcome_box(program, what="the game"):
    close_box(program, GAME_OVER, what)


def presses_to_the_end(program, board):
    """Starts a game and returns the model and the presses that end it: each on the free
    cell farthest from the cat, so that the cat soon escapes."""
    program.display.tool("xdotool", "windowactivate", "--sync", program.window, check_status=False)
    send(program, NEW_GAME)
    game = Game(fresh_board(program, board, None))
    presses = []
    while game.playing:
        free = [cell for cell in CELLS if game.counts(cell)]
        far = max(free, key=lambda cell: (Presses.steps_between(cell, game.cat), -cell))
        presses.append(Presses.on(far))
        game.press(far)
    return game, presses


def play_to_the_end(program, board):
    """A game played to its end; the outcome box is left open. Returns the model."""
    game, presses = presses_to_the_end(program, board)
    press(program, presses)
    wait_for("the outcome box", lambda: boxes_named(program, GAME_OVER))
    return game


# ---- Closing the window -----------------------------------------------------------------

def to_idle(program, board):
    pass


def to_playing(program, board):
    program.display.tool("xdotool", "windowactivate", "--sync", program.window, check_status=False)
    send(program, NEW_GAME)
    game = Game(fresh_board(program, board, None))
    presses = Presses(random.Random(1), grey_spots()).stretch(game, 2, stop_before_end=True)
    press(program, presses)
    settle_on(program, board, game.kinds(), "the game before closing")


def to_over(program, board):
    game = play_to_the_end(program, board)
    close_outcome_box(program)
    settle_on(program, board, game.kinds(), "the finished game")


def to_queued_presses(program, board):
    # Sent at once and not waited for: the close request comes while the program is still
    # working through them, and the last one ends the game.
    press(program, presses_to_the_end(program, board)[1])


def to_about_box(program, board):
    program.display.tool("xdotool", "windowactivate", "--sync", program.window, check_status=False)
    send(program, ABOUT)
    wait_for("the About box", lambda: boxes_named(program, ABOUT_TITLE))


BOX_OF = {"outcome box open": GAME_OVER, "About box open": ABOUT_TITLE}
SETUP = {"idle": to_idle, "playing": to_playing, "over": to_over, "outcome box open": play_to_the_end,
         "About box open": to_about_box, "presses still queued": to_queued_presses}

# What linux_e2e.py leaves out (it closes with Escape when idle, with Alt+F4 in a game, and
# with the close request under the outcome box). Under a box the keys go to the box, which
# holds the focus: the first closes the box, the second the window. The window manager's
# close request goes to the main window whatever is open.
CLOSE_CASES = [
    ("idle", "alt+F4"), ("idle", "close request"),
    ("playing", "Escape"), ("playing", "close request"),
    ("over", "Escape"), ("over", "alt+F4"), ("over", "close request"),
    ("outcome box open", "Escape"), ("outcome box open", "alt+F4"),
    ("About box open", "Escape"), ("About box open", "alt+F4"), ("About box open", "close request"),
    ("presses still queued", "close request"),
]


def close_case(program, board, phase, how):
    SETUP[phase](program, board)
    display = program.display

    def close(box=None):
        if how == "close request":
            display.tool("wmctrl", "-i", "-c", program.window)
            return
        if box is None:
            display.tool("xdotool", "windowactivate", "--sync", program.window)
        else:
            # A modal box holds the focus; the keys reach it, not the window beneath.
            active = display.tool("xdotool", "getactivewindow").strip()
            check(active == box, "the box does not have the focus")
        display.tool("xdotool", "key", how)

    if phase in BOX_OF and how != "close request":
        box = boxes_named(program, BOX_OF[phase])[0]
        close(box)
        wait_for("the box to close", lambda: not boxes_named(program, BOX_OF[phase]))
        time.sleep(0.3)
        check(program.running(), "%s on the box ended the program, not only the box" % how)
    close()
    status = program.exit_status()
    check(status == 0, "exit status %d" % status)
    left = processes_of(os.path.realpath(program.process.args[0]), program.display.env["DISPLAY"])
    check(not left, "processes of the program left: %s" % left)


def processes_of(path, display):
    """The processes running the program at `path` on `display` (other tests may run it on
    displays of their own)."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.path.realpath(os.readlink("/proc/%s/exe" % pid)) != path:
                continue
            with open("/proc/%s/environ" % pid, "rb") as environ:
                if b"DISPLAY=" + display.encode() in environ.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            pass  # gone meanwhile, or not ours to read
    return found


# ---- The burst --------------------------------------------------------------------------

def describe(start, presses):
    return "obstacles %s, presses on %s" % (cells_of(start, "obstacle"),
                                            [cell if cell else "grey" for _, cell in presses])


class Burst:
    def __init__(self, program, board, seed, events):
        self.program = program
        self.board = board
        self.rng = random.Random(seed)
        self.presses = Presses(self.rng, grey_spots())
        self.target = events
        self.sent = 0
        self.tally = {"games": 0, "trapped": 0, "escaped": 0, "interrupted": 0}
        self.obstacles = None

    def run(self):
        send(self.program, ["windowactivate", "--sync", self.program.window])
        while self.sent < self.target:
            # New games, several in a row as fast as the keys go; only the last one stays.
            commands = self.rng.choice((1, 1, 2, 3))
            if commands == 1:
                send(self.program, NEW_GAME)
            else:
                # Which of the games is on the screen cannot be told apart, so the About
                # box, asked for last, shows when all of them have been drawn.
                send(self.program, NEW_GAME * commands + ABOUT)
                close_box(self.program, ABOUT_TITLE)
                self.sent += 1
            self.sent += commands
            start = fresh_board(self.program, self.board, self.obstacles)
            self.obstacles = cells_of(start, "obstacle")
            self.tally["games"] += 1
            if self.rng.random() < 0.25:
                self.interrupted(start)
            else:
                self.played(start)
        self.program.display.tool("xdotool", "key", "Escape")
        status = self.program.exit_status()
        check(status == 0, "exit status %d after Escape" % status)
        print("  %d events: %s" % (self.sent, ", ".join("%d %s" % (n, what) for what, n in self.tally.items())))

    def played(self, start):
        """Presses until the game ends or for a while; then the board must be the model's."""
        game = Game(start)
        self.presses.hunting = self.rng.random() < 0.5
        presses = self.presses.stretch(game, self.rng.randint(8, 40))
        press(self.program, presses)
        self.sent += len(presses)
        what = "game %d (%s)" % (self.tally["games"], describe(start, presses))
        if not game.playing:
            self.tally[game.outcome] += 1
            close_outcome_box(self.program, "%s, %s" % (what, game.outcome))
            # The game is over: presses do nothing now.
            late = [self.presses.anywhere() for _ in range(self.rng.randint(3, 12))]
            press(self.program, late)
            self.sent += len(late)
        settle_on(self.program, self.board, game.kinds(), what)
        check(not boxes_named(self.program, GAME_OVER), "%s: an outcome box too many" % what)

    def interrupted(self, start):
        """Presses, then a new game and a few presses more in the same breath: the new game
        must wipe the old one whatever was still queued, and the presses after it count in
        it. Its obstacles show only afterwards, so its model is made then."""
        self.tally["interrupted"] += 1
        game = Game(start)
        before = self.presses.stretch(game, self.rng.randint(3, 25), stop_before_end=True)
        after = [self.presses.anywhere() for _ in range(self.rng.randint(1, 4))]
        press(self.program, before)
        send(self.program, NEW_GAME)
        press(self.program, after)
        self.sent += len(before) + 1 + len(after)
        what = "game %d interrupted (%s; then a new game and presses on %s)" % (
            self.tally["games"], describe(start, before), [cell if cell else "grey" for _, cell in after])

        def model_now():
            kinds = read_board(self.program, self.board)
            if kinds is None:
                return None
            fresh = Game.fresh(cells_of(kinds, "obstacle"))
            ended_at = None
            for i, (_, cell) in enumerate(after):
                if fresh.press(cell) in ("trapped", "escaped"):
                    ended_at = i
            return fresh, ended_at, kinds

        deadline = time.monotonic() + 8
        seen_box = False
        while True:
            # A box over the board hides it: close it first.
            if boxes_named(self.program, GAME_OVER):
                seen_box = True
                close_outcome_box(self.program)
            modelled = model_now()
            if modelled:
                fresh, ended_at, kinds = modelled
                # Ended by the last press, the box must show; ended earlier, a later press may
                # have landed on the box's button and closed it.
                if kinds == fresh.kinds() and (ended_at != len(after) - 1 or seen_box):
                    break
            check(time.monotonic() < deadline, "%s: the board never became the expected one: %s" % (
                what, "; ".join(differences(fresh.kinds(), kinds)) if modelled else "unreadable board"))
            time.sleep(0.05)
        self.obstacles = cells_of(kinds, "obstacle")
        if ended_at is not None:
            self.tally[fresh.outcome] += 1
        self.tally["games"] += 1
        settle_on(self.program, self.board, fresh.kinds(), what)


# ---- Running it -------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--work-dir", default=None)
    parser.add_argument("--seed", type=int, default=1204)
    parser.add_argument("--events", type=int, default=1000, help="presses and menu commands in the burst")
    args = parser.parse_args()

    def scenarios_for(board):
        check_geometry(board)
        check_spots(board)
        scenarios = [("closed by %s, %s" % (how, phase),
                      lambda program, phase=phase, how=how: close_case(program, board, phase, how))
                     for phase, how in CLOSE_CASES]
        scenarios.append(("a burst of %d presses and menu commands, seed %d" % (args.events, args.seed),
                          lambda program: Burst(program, board, args.seed, args.events).run()))
        return scenarios

    return run_main(args, "quenmar-burst-", scenarios_for)


if __name__ == "__main__":
    sys.exit(main())
