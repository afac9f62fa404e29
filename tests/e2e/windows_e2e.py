#!/usr/bin/env python3
"""quenmar.exe end to end: the real program under Wine on an X server, driven by xdotool.

Run on a display with a window manager (tests/e2e/windows_xsession does both). What is on
the screen is read back from screenshots and compared pixel for pixel with a model of the
board canvas, drawn from the sprites as decoded from assets/ by ImageMagick and moved by a
model of the cat written here from the rules of the game, independently of the program.

Three runs of the program:
  1. Shift+Escape is no close request; Alt+F then S starts a game (the board exactly as
     drawn from the sprites: discs everywhere, the cat on cell 61, nine crosses); with
     another X window active, a click on a free cell activates the game, puts a fence there
     and moves the cat as the model says; the game is played to its end and the box titled
     "游戏结束" shows; after it, presses change nothing; Escape ends the program, status 0.
  2. Alt+H then A shows the About box naming "Quenmar游戏"; Escape in the main window while
     the box is open ends the program, status 0.
  3. Alt+F4 in the middle of a game ends the program, status 0.
Python 3 standard library, xdotool, xprop and ImageMagick; the screen is read through the
Linux tests' X connection (x11_session.py) where it can be, as it is far faster.
Session(options, scale) serves windows_hidpi.py too: at 200 % every canvas pixel shows as a
2 x 2 block, which canvas_on_screen checks is of one colour before reading it.
"""

import argparse
import os
import subprocess
import sys
import time

import x11_session
from x11_session import Failure, ppm_header  # shared with the Linux tests, in this folder

# ---- The board, as the rules define it -----------------------------------------------------

SIDE = 11
CELLS = SIDE * SIDE
CANVAS_W, CANVAS_H = 544, 440
SPRITE = 40
GREY = (128, 128, 128)
CAT_START = 61
OBSTACLES = 9
UNREACHED, WALLED = 99, -1


def row_col(cell):
    return (cell - 1) // SIDE, (cell - 1) % SIDE


def cell_origin(cell):
    r, c = row_col(cell)
    return c * 48 + (24 if r % 2 else 0), r * 40


def neighbours(cell):
    """The six neighbours in direction order (up-left, up-right, left, right, down-left,
    down-right); 0 where the direction leaves the board."""
    r, c = row_col(cell)
    shift = r % 2  # odd rows sit half a cell to the right

    def at(rr, cc):
        return rr * SIDE + cc + 1 if 0 <= rr < SIDE and 0 <= cc < SIDE else 0

    return [at(r - 1, c - 1 + shift), at(r - 1, c + shift), at(r, c - 1), at(r, c + 1),
            at(r + 1, c - 1 + shift), at(r + 1, c + shift)]


def border_ring():
    top = [c + 1 for c in range(SIDE)]
    left = [k * SIDE + 1 for k in range(1, SIDE - 1)]
    right = [(k + 1) * SIDE for k in range(1, SIDE - 1)]
    bottom = [(SIDE - 1) * SIDE + c + 1 for c in range(SIDE)]
    return top + left + right + bottom


def is_border(cell):
    return 0 in neighbours(cell)


def cat_plan(board, cat):
    """What the cat does after a fence: ('move', cell), ('stay', None) or ('trapped', None).
    Breadth first search gives the same step counts as the game's relaxation."""
    dist = {cell: UNREACHED for cell in range(1, CELLS + 1)}
    dist[cat] = 0
    frontier = [cat]
    while frontier:
        later = []
        for a in frontier:
            for n in neighbours(a):
                if n == 0:
                    continue
                if board[n]:
                    dist[n] = WALLED
                elif dist[n] > dist[a] + 1:
                    dist[n] = dist[a] + 1
                    later.append(n)
        frontier = later
    target = None
    for cell in border_ring():
        if dist[cell] >= 2 and (target is None or dist[cell] < dist[target]):
            target = cell
    if target is None:
        return "stay", None
    step = target
    while dist[step] != 1:
        closer = [w for w in neighbours(step) if w and dist[w] == dist[step] - 1]
        if not closer:
            return "trapped", None
        step = closer[0]
    return "move", step


# ---- Pictures ------------------------------------------------------------------------------

class Picture:
    """RGB pixels, row by row."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, bytearray(data)

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.data[at:at + 3])

    def crop(self, x, y, w, h):
        rows = [self.data[((y + j) * self.width + x) * 3:((y + j) * self.width + x + w) * 3] for j in range(h)]
        return Picture(w, h, b"".join(rows))

    def save(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height) + bytes(self.data))


def read_ppm(raw):
    fields, at = ppm_header(raw)
    assert fields[0] == b"P6" and fields[3] == b"255", "not an 8-bit PPM"
    width, height = int(fields[1]), int(fields[2])
    return Picture(width, height, raw[at:at + width * height * 3])


def load_sprite(path):
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    assert len(raw) == SPRITE * SPRITE * 3, f"{path} is not {SPRITE} x {SPRITE}"
    return Picture(SPRITE, SPRITE, raw)


class Canvas(Picture):
    """The board canvas as the game must have drawn it."""

    def __init__(self):
        super().__init__(CANVAS_W, CANVAS_H, bytes(GREY) * (CANVAS_W * CANVAS_H))

    def copy(self):
        twin = Canvas()
        twin.data[:] = self.data
        return twin

    def draw(self, sprite, cell, keyed):
        ox, oy = cell_origin(cell)
        for j in range(SPRITE):
            for i in range(SPRITE):
                colour = sprite.pixel(i, j)
                if keyed and colour == GREY:
                    continue
                at = ((oy + j) * CANVAS_W + ox + i) * 3
                self.data[at:at + 3] = bytes(colour)

    def box(self, cell):
        ox, oy = cell_origin(cell)
        return bytes(self.crop(ox, oy, SPRITE, SPRITE).data)


# ---- The X session -------------------------------------------------------------------------


def xdotool(*args, check=True):
    done = subprocess.run(["xdotool", *args], capture_output=True, text=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
    if check and done.returncode != 0:
        raise Failure(f"xdotool {' '.join(args)}: {done.stderr.strip()}")
    return done.stdout.strip()


def windows_named(pattern):
    out = xdotool("search", "--onlyvisible", "--name", pattern, check=False)
    return [w for w in out.split() if w]


def wait_for(what, condition, timeout=15.0, interval=0.1):
    # Wine is slower to show things than Qt: longer defaults than the Linux tests'.
    return x11_session.wait_for(what, condition, timeout, interval)


def screenshot():
    raw = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], check=True,
                         capture_output=True).stdout
    return read_ppm(raw)


_screen_reader = None


def screen_area(x, y, width, height):
    """A rectangle of the screen, read straight from the X server where that works (a few
    milliseconds), else cut from a screenshot."""
    global _screen_reader
    if _screen_reader is None:
        try:
            from x11_session import XConnection  # the Linux tests' own X connection, in this folder
            _screen_reader = XConnection(os.environ["DISPLAY"])
            if not _screen_reader.true_colour:
                _screen_reader = False
        except Exception:  # no such screen: ImageMagick will do
            _screen_reader = False
    if _screen_reader:
        return Picture(width, height, _screen_reader.pixels(x, y, width, height))
    return screenshot().crop(x, y, width, height)


def reduce_blocks(picture, scale):
    """The canvas shown as blocks of scale x scale screen pixels, one block a canvas pixel:
    the canvas, and how many blocks are not of one colour (0 for a crisp board)."""
    if scale == 1:
        return _as_canvas(picture), 0
    canvas = Canvas()
    row_bytes = picture.width * 3
    step = 3 * scale
    uneven = 0
    for y in range(CANVAS_H):
        first = picture.data[y * scale * row_bytes:(y * scale + 1) * row_bytes]
        # Each pixel of the block's first row must repeat its block's first pixel ...
        for j in range(1, scale):
            for channel in range(3):
                if first[channel::step] != first[j * 3 + channel::step]:
                    uneven += 1
        # ... and every further row of the block repeat the first.
        for k in range(1, scale):
            if picture.data[(y * scale + k) * row_bytes:(y * scale + k + 1) * row_bytes] != first:
                uneven += 1
        line = bytearray(CANVAS_W * 3)
        for channel in range(3):
            line[channel::3] = first[channel::step]
        canvas.data[y * CANVAS_W * 3:(y + 1) * CANVAS_W * 3] = line
    return canvas, uneven


class Session:
    def __init__(self, options, scale=1):
        self.options = options
        self.scale = scale  # screen pixels a canvas pixel takes on each side
        self.shots = options.shots
        os.makedirs(self.shots, exist_ok=True)
        self.sprites = {name: load_sprite(os.path.join(options.assets, f"{name}.gif"))
                        for name in ("empty_cell", "cat", "fence", "obstacle")}
        kinds = {bytes(s.data) for s in self.sprites.values()}
        if len(kinds) != 4:
            raise Failure("the four sprites in assets/ are not four different pictures")
        self.process = None
        self.window = None
        self.origin = None  # the canvas's top-left pixel on the screen
        self.uneven = 0  # blocks of more than one colour in the last look at the canvas

    # -- the program

    def start(self):
        self.process = subprocess.Popen([self.options.wine, self.options.exe], stdin=subprocess.DEVNULL)
        self.window = wait_for("the main window", lambda: (windows_named("^Quenmar$") or [None])[0], timeout=60)
        xdotool("windowactivate", "--sync", self.window, check=False)
        wait_for("the main window to take the focus", lambda: xdotool("getactivewindow", check=False) == self.window)
        self.origin = wait_for("the grey board canvas", self.find_canvas)
        # The window manager draws the frame and title; Wine's own X window is the rest, the
        # menu bar and the client area. The canvas must fill that client area to the edge.
        window = self.geometry(self.window)
        x, y = self.origin
        width, height = CANVAS_W * self.scale, CANVAS_H * self.scale
        if (window["X"], window["WIDTH"], window["Y"] + window["HEIGHT"]) != (x, width, y + height):
            raise Failure(f"the window's client area {window} is not the {width} x {height} canvas at ({x}, {y})")

    def geometry(self, window):
        """Where a window is on the screen. (xdotool getwindowgeometry adds the frame's
        offset once more under a reparenting window manager; xwininfo does not.)"""
        info = subprocess.run(["xwininfo", "-id", window], check=True, capture_output=True, text=True).stdout
        fields = {"Absolute upper-left X": "X", "Absolute upper-left Y": "Y", "Width": "WIDTH", "Height": "HEIGHT"}
        geometry = {}
        for line in info.splitlines():
            name, _, value = line.strip().partition(":")
            if name in fields:
                geometry[fields[name]] = int(value)
        return geometry

    def exit_status(self, timeout=15):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def shot(self, name):
        picture = screenshot()
        picture.save(os.path.join(self.shots, f"{name}.ppm"))
        return picture

    def keys(self, *keys):
        xdotool("key", "--clearmodifiers", *keys)

    # -- the canvas on the screen

    def find_canvas(self):
        """The canvas before any game: the one 544 x 440 block of exact grey (each side times
        the scale), framed by pixels that are not that grey (else window background would
        show beside it)."""
        shot = screenshot()
        width, height = CANVAS_W * self.scale, CANVAS_H * self.scale
        run = bytes(GREY) * width
        for y in range(shot.height - height + 1):
            line = shot.data[y * shot.width * 3:(y + 1) * shot.width * 3]
            at = line.find(run)
            while at >= 0 and at % 3:
                at = line.find(run, at + 1)
            if at < 0:
                continue
            x = at // 3
            if all(shot.crop(x, y + j, width, 1).data == run for j in range(height)):
                inside = lambda px, py: 0 <= px < shot.width and 0 <= py < shot.height
                beside = [(x - 1, y), (x + width, y), (x, y + height), (x + width - 1, y + height),
                          (x + width, y + height - 1)]
                if any(inside(px, py) and shot.pixel(px, py) == GREY for px, py in beside):
                    raise Failure(f"the grey at ({x}, {y}) reaches past {width} x {height}")
                return x, y
        return None

    def canvas_on_screen(self):
        x, y = self.origin
        canvas, self.uneven = reduce_blocks(screen_area(x, y, CANVAS_W * self.scale, CANVAS_H * self.scale),
                                            self.scale)
        return canvas

    def wait_for_canvas(self, expected, what, timeout=10.0):
        last = [None]

        def matches():
            last[0] = self.canvas_on_screen()
            return last[0].data == expected.data and not self.uneven

        try:
            wait_for(what, matches, timeout=timeout, interval=0.15)
        except Failure:
            last[0].save(os.path.join(self.shots, "canvas-seen.ppm"))
            expected.save(os.path.join(self.shots, "canvas-expected.ppm"))
            wrong = sum(1 for i in range(0, len(expected.data), 3) if last[0].data[i:i + 3] != expected.data[i:i + 3])
            raise Failure(f"{what}: {wrong} canvas pixels differ from the model, {self.uneven} blocks of "
                          f"{self.scale} x {self.scale} screen pixels are not of one colour (see canvas-*.ppm)")

    def click_cell(self, cell):
        ox, oy = cell_origin(cell)
        self.click_canvas(ox + 20, oy + 20)

    def click_canvas(self, x, y, within=None):
        """A click on canvas pixel (x, y): on screen pixel `within` of its block, on each axis
        (0 the first, scale - 1 the last; by default the last)."""
        within = self.scale - 1 if within is None else within
        left, top = self.origin
        xdotool("mousemove", "--sync", str(left + x * self.scale + within), str(top + y * self.scale + within))
        xdotool("click", "1")

    def move_aside(self, window):
        """Moves a box below the board, where it hides none of the canvas."""
        height = self.geometry(window)["HEIGHT"]
        screen_height = int(xdotool("getdisplaygeometry").split()[1])
        xdotool("windowmove", "--sync", window, "0", str(screen_height - height - 10), check=False)
        wait_for("the box to move below the board",
                 lambda: self.geometry(window)["Y"] >= self.origin[1] + CANVAS_H * self.scale)

    def outcome_box(self):
        boxes = windows_named("^游戏结束$")
        return boxes[0] if boxes else None


def _as_canvas(picture):
    canvas = Canvas()
    canvas.data[:] = picture.data
    return canvas


# ---- The scenarios -------------------------------------------------------------------------

def start_game(session):
    """Alt+F, S: returns the board (cell -> 0, 1 fence, 2 obstacle) and the expected canvas."""
    before = session.canvas_on_screen()
    if before.data != Canvas().data or session.uneven:
        raise Failure("the canvas is not plain grey before the first game")
    session.keys("alt+f")
    time.sleep(0.5)  # the menu opens
    session.keys("s")
    sprites = session.sprites
    empty = Canvas()
    for cell in range(1, CELLS + 1):
        empty.draw(sprites["empty_cell"], cell, keyed=True)
    looks = {}
    for name in ("cat", "obstacle"):
        picture = empty.copy()
        picture.draw(sprites[name], 1, keyed=True)
        looks[name] = picture.box(1)
    looks["disc"] = empty.box(1)

    def drawn():
        seen = session.canvas_on_screen()
        kinds = {cell: next((k for k, box in looks.items() if box == seen.box(cell)), None)
                 for cell in range(1, CELLS + 1)}
        return (seen, kinds) if None not in kinds.values() else None

    seen, kinds = wait_for("the board of a new game", drawn, timeout=15, interval=0.2)
    if session.uneven:
        raise Failure(f"{session.uneven} blocks of the new board are not of one colour")
    cats = [cell for cell, kind in kinds.items() if kind == "cat"]
    obstacles = [cell for cell, kind in kinds.items() if kind == "obstacle"]
    if cats != [CAT_START]:
        raise Failure(f"the cat is drawn on {cats}, not on cell {CAT_START}")
    if len(obstacles) != OBSTACLES:
        raise Failure(f"{len(obstacles)} crosses on the board, not {OBSTACLES}")
    expected = empty.copy()
    expected.draw(sprites["cat"], CAT_START, keyed=True)
    for cell in obstacles:
        expected.draw(sprites["obstacle"], cell, keyed=True)
    if seen.data != expected.data:  # the gaps, margins and corners too
        raise Failure("the new board differs from the sprites drawn at their cells")
    board = {cell: 0 for cell in range(1, CELLS + 1)}
    for cell in obstacles:
        board[cell] = 2
    print(f"new game: cat on {CAT_START}, obstacles on {sorted(obstacles)}")
    return board, expected


def escape_routes(board, cat):
    """How far the cat is from the nearest free border cell, and how many it has at that
    distance; (UNREACHED, 0) when it cannot get out."""
    dist = {cat: 0}
    frontier = [cat]
    while frontier:
        exits = [cell for cell in frontier if is_border(cell)]
        if exits:
            return dist[exits[0]], len(exits)
        later = []
        for a in frontier:
            for n in neighbours(a):
                if n and not board[n] and n not in dist:
                    dist[n] = dist[a] + 1
                    later.append(n)
        frontier = later
    return UNREACHED, 0


def choose_fence(board, cat):
    """A fence that looks one turn ahead: trap the cat if that can be done now, else keep it
    as far from the border, with as few ways out, as one fence can."""
    best, best_score = None, None
    for cell in range(1, CELLS + 1):
        if cell == cat or board[cell]:
            continue
        board[cell] = 1
        action, step = cat_plan(board, cat)
        if action == "trapped":
            board[cell] = 0
            return cell
        after = step if action == "move" else cat
        distance, ways = (0, 1) if is_border(after) else escape_routes(board, after)
        board[cell] = 0
        score = (distance, -ways)
        if best_score is None or score > best_score:
            best, best_score = cell, score
    return best


def play_turn(session, board, cat, expected, cell):
    """Clicks `cell` and checks the canvas; returns the new cat cell and the outcome, if any."""
    board[cell] = 1
    expected.draw(session.sprites["fence"], cell, keyed=False)
    action, step = cat_plan(board, cat)
    outcome = None
    if action == "trapped":
        outcome = "trapped"
    elif action == "move":
        expected.draw(session.sprites["empty_cell"], cat, keyed=True)
        cat = step
        expected.draw(session.sprites["cat"], cat, keyed=True)
        if is_border(cat):
            outcome = "escaped"
    session.click_cell(cell)
    if outcome:
        # The box opens over the board: read the board once it has been moved aside.
        box = wait_for("the box titled 游戏结束", session.outcome_box, timeout=10)
        time.sleep(0.5)
        session.shot(f"game-over-{outcome}")
        session.move_aside(box)
    session.wait_for_canvas(expected, f"the fence on {cell} and the cat's move to {cat}")
    print(f"fence on {cell}: the cat {action}s" + (f" to {cat}" if action == "move" else "") +
          (f"; {outcome}" if outcome else ""))
    return cat, outcome


def scenario_play_to_the_end(session):
    session.start()
    # Shift+Escape is no close request.
    session.keys("shift+Escape")
    time.sleep(1.0)
    if session.process.poll() is not None or not windows_named("^Quenmar$"):
        raise Failure("Shift+Escape closed the window")

    board, expected = start_game(session)
    cat = CAT_START

    # Another program's window takes the focus; the first click on the board brings the
    # game back to the front and counts as a turn.
    other = subprocess.Popen(["xmessage", "-geometry", "+0+0", "another program"])
    try:
        other_window = wait_for("another window", lambda: (windows_named("^xmessage$") or [None])[0])
        xdotool("windowactivate", "--sync", other_window, check=False)
        wait_for("the other window to be active", lambda: xdotool("getactivewindow", check=False) == other_window)
        cat, outcome = play_turn(session, board, cat, expected, choose_fence(board, cat))
        wait_for("the game's window to be active after the click",
                 lambda: xdotool("getactivewindow", check=False) == session.window, timeout=5)
    finally:
        other.kill()
        other.wait()

    turns = 1
    while outcome is None:
        cat, outcome = play_turn(session, board, cat, expected, choose_fence(board, cat))
        turns += 1
        if turns > CELLS:
            raise Failure("the game does not end")
    box = session.outcome_box()
    fences = sum(1 for v in board.values() if v == 1)
    print(f"game over after {turns} turns ({outcome}, {fences} fences): the box titled 游戏结束 shows")

    xdotool("windowactivate", "--sync", box, check=False)
    session.keys("Return")
    wait_for("the box to close", lambda: session.outcome_box() is None, timeout=10)
    # The game is over: a press on a free cell changes nothing.
    free = next(cell for cell in range(1, CELLS + 1) if cell != cat and board[cell] == 0)
    session.click_cell(free)
    time.sleep(1.0)
    if session.canvas_on_screen().data != expected.data or session.outcome_box():
        raise Failure("a press after the end of the game changed the board")

    xdotool("windowactivate", "--sync", session.window, check=False)
    end_with(session, "Escape", "Escape")
    print("Escape: the program ended with status 0")


def end_with(session, keys, how):
    """Presses keys; the program must end with status 0 (`how` names the keys in the failure)."""
    session.keys(keys)
    status = session.exit_status()
    if status != 0:
        raise Failure(f"{how} ended the program with status {status}, not 0")


def run_scenario(session, scenario, shot):
    """Runs scenario(session), then stops the program. On a failure prints it and saves the
    screen as `shot`; returns whether the scenario passed."""
    try:
        scenario(session)
        return True
    except Failure as failure:
        print(f"FAILED: {failure}")
        try:
            session.shot(shot)
        except subprocess.CalledProcessError:
            pass
        return False
    finally:
        session.stop()


def scenario_escape_while_about_box_open(session):
    session.start()
    session.keys("alt+h")
    time.sleep(0.5)
    session.keys("a")
    about = wait_for("the About box naming Quenmar游戏", lambda: (windows_named("Quenmar游戏") or [None])[0])
    print("Alt+H, A: the About box names Quenmar游戏")
    time.sleep(0.5)  # drawn in full
    session.shot("about-box")
    xdotool("windowactivate", "--sync", session.window, check=False)
    wait_for("the main window to take the focus", lambda: xdotool("getactivewindow", check=False) == session.window)
    end_with(session, "Escape", "Escape with the About box open")
    if about in windows_named("Quenmar游戏"):
        raise Failure("the About box outlived the program")
    print("Escape with the About box open: the program ended with status 0")


def scenario_alt_f4_during_a_game(session):
    session.start()
    start_game(session)
    end_with(session, "alt+F4", "Alt+F4")
    print("Alt+F4 in a game: the program ended with status 0")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True, help="quenmar.exe")
    parser.add_argument("--assets", required=True, help="the folder holding the sprite GIFs")
    parser.add_argument("--wine", default="wine", help="how to run a Windows program (scripts/wine-run)")
    parser.add_argument("--shots", default="e2e-shots", help="where screenshots go")
    options = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("no DISPLAY: run me through tests/e2e/windows_xsession")

    # Screenshots of an earlier run would only mislead.
    if os.path.isdir(options.shots):
        for name in os.listdir(options.shots):
            if name.endswith(".ppm"):
                os.remove(os.path.join(options.shots, name))

    failures = 0
    for scenario in (scenario_play_to_the_end, scenario_escape_while_about_box_open, scenario_alt_f4_during_a_game):
        session = Session(options)
        print(f"--- {scenario.__name__}")
        if not run_scenario(session, scenario, f"{scenario.__name__}-failed"):
            failures += 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
