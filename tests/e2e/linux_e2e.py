#!/usr/bin/env python3
"""End-to-end test of the Linux program: the built binary on a real X server (Xvfb) under a
window manager (openbox), driven with xdotool and read back from screenshots.

The program cannot say where its obstacles are, so the board is read off the screen: every
cell box must be exactly one of the pictures the drawing can leave there (made from the
sprites as the program itself decodes them, printed by quenmar_e2e_reference), the rest of
the canvas plain grey; then each turn must change the board as the rules say.
"""

import argparse
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

SCREEN = (1024, 768)
DESIGNED = (578, 527)
GAME_OVER = "游戏结束"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout=8.0, interval=0.05):
    """Polls probe() until it returns something true; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


# ---- The X server, the window manager and the tools -------------------------------------

class Display:
    """Xvfb on a free display number, with openbox managing its windows."""

    def __init__(self, work_dir):
        self.work_dir = work_dir
        self.processes = []

    def __enter__(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            check(ready, "Xvfb did not start")
            chunk = os.read(read_end, 16)
            check(chunk, "Xvfb did not start")
            number += chunk
        os.close(read_end)

        runtime = os.path.join(self.work_dir, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith("QT_") and key not in ("WAYLAND_DISPLAY", "DISPLAY")}
        self.env.update(DISPLAY=":" + number.decode().strip(), QT_QPA_PLATFORM="xcb",
                        XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8", LC_ALL="C.UTF-8")

        openbox = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(openbox)
        wait_for("the window manager", lambda: "window id" in self.tool(
            "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check_status=False))
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def tool(self, *command, check_status=True, binary=False):
        result = subprocess.run(command, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=30)
        if check_status and result.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(command), result.stderr.decode(errors="replace")))
        return result.stdout if binary else result.stdout.decode(errors="replace")

    def visible_windows(self):
        return self.tool("xdotool", "search", "--onlyvisible", "--name", ".", check_status=False).split()

    def title_of(self, window):
        for name in ("_NET_WM_NAME", "WM_NAME"):
            line = self.tool("xprop", "-id", window, name, check_status=False)
            if "=" in line:
                return line.split("=", 1)[1].strip().strip('"')
        return None

    def windows_titled(self, title):
        return [window for window in self.visible_windows() if self.title_of(window) == title]

    def screenshot(self, x, y, width, height):
        """The screen's pixels in that rectangle, as RGB bytes row by row."""
        data = self.tool("import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                         "+repage", "-depth", "8", "ppm:-", binary=True)
        return parse_ppm(data, width, height)

    def save_png(self, path, x, y, width, height):
        self.tool("import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage", path)


def parse_ppm(data, width, height):
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        start = position
        while not data[position:position + 1].isspace():
            position += 1
        fields.append(data[start:position])
    position += 1
    check(fields[0] == b"P6" and int(fields[1]) == width and int(fields[2]) == height and int(fields[3]) == 255,
          "unexpected screenshot header %r" % fields)
    pixels = data[position:position + width * height * 3]
    check(len(pixels) == width * height * 3, "short screenshot")
    return pixels


# ---- What the board may show ------------------------------------------------------------

class Board:
    """The pictures each kind of cell shows, and the cells' places and neighbours."""

    def __init__(self, reference):
        self.width, self.height = reference["canvas"]
        self.size = reference["spriteSize"]
        self.key = reference["keyGrey"]
        self.cat_start = reference["catStart"]
        self.cells = {number: cell for number, cell in enumerate(reference["cells"], start=1)}
        sprites = {name: [self.rgb(colour) for colour in pixels] for name, pixels in reference["sprites"].items()}
        check(all(len(pixels) == self.size * self.size for pixels in sprites.values()), "a sprite is missing")
        grey = self.rgb(self.key)

        def keyed(bottom, top):
            return [b if t == grey else t for b, t in zip(bottom, top)]

        # A free cell shows the keyed empty disc; the cat is drawn keyed over it, and when it
        # leaves, the empty disc is drawn keyed over the cat. Follow that until nothing new
        # appears, so the cells the cat has walked over are known too.
        pictures = {}
        frontier = [("open", sprites["empty"])]
        while frontier:
            kind, picture = frontier.pop()
            key = bytes(value for pixel in picture for value in pixel)
            if key in pictures:
                continue
            pictures[key] = kind
            frontier.append(("cat", keyed(picture, sprites["cat"])) if kind == "open"
                            else ("open", keyed(picture, sprites["empty"])))
        for kind, picture in (("obstacle", keyed(sprites["empty"], sprites["obstacle"])),
                              ("fence", sprites["fence"])):
            key = bytes(value for pixel in picture for value in pixel)
            check(pictures.get(key, kind) == kind, "a %s looks like a %s" % (kind, pictures.get(key)))
            pictures[key] = kind
        self.pictures = pictures
        self.grey = bytes(grey)

    @staticmethod
    def rgb(colour):
        return (colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff)

    def box(self, canvas, cell):
        x, y = self.cells[cell]["origin"]
        row_bytes = self.width * 3
        return b"".join(canvas[(y + row) * row_bytes + x * 3:(y + row) * row_bytes + (x + self.size) * 3]
                        for row in range(self.size))

    def read(self, canvas):
        """Each cell's kind; fails unless the whole canvas is exactly what drawing can leave."""
        kinds = {}
        expected = bytearray(self.grey * (self.width * self.height))
        row_bytes = self.width * 3
        for cell in self.cells:
            picture = self.box(canvas, cell)
            kind = self.pictures.get(picture)
            check(kind is not None, "cell %d shows none of the pictures a cell can show" % cell)
            kinds[cell] = kind
            x, y = self.cells[cell]["origin"]
            for row in range(self.size):
                start = (y + row) * row_bytes + x * 3
                expected[start:start + self.size * 3] = picture[row * self.size * 3:(row + 1) * self.size * 3]
        if bytes(expected) != canvas:
            first = next(i for i in range(len(canvas)) if canvas[i] != expected[i]) // 3
            raise Failure("canvas pixel (%d, %d) is not the grey background" % (first % self.width, first // self.width))
        return kinds

    def disc_pixel(self, canvas, cell):
        """A pixel of the cell that is not grey, nearest its middle: a press there counts."""
        x0, y0 = self.cells[cell]["origin"]
        middle = self.size // 2
        offsets = sorted(((dx, dy) for dx in range(self.size) for dy in range(self.size)),
                         key=lambda p: (p[0] - middle) ** 2 + (p[1] - middle) ** 2)
        for dx, dy in offsets:
            at = ((y0 + dy) * self.width + x0 + dx) * 3
            if canvas[at:at + 3] != self.grey:
                return (x0 + dx, y0 + dy)
        raise Failure("cell %d has no disc" % cell)

    def gap_beside(self, canvas, cell, gap):
        """A grey pixel `gap` pixels left of the cell's disc, and that disc pixel."""
        x0, y0 = self.cells[cell]["origin"]
        y = y0 + self.size // 2
        for x in range(x0, x0 + self.size):
            if canvas[(y * self.width + x) * 3:(y * self.width + x) * 3 + 3] != self.grey:
                left = (y * self.width + x - gap) * 3
                check(x - gap >= 0 and canvas[left:left + 3] == self.grey, "no grey gap beside cell %d" % cell)
                return (x - gap, y), (x, y)
        raise Failure("cell %d has no disc" % cell)

    def distance(self, a, b):
        ax, ay = self.cells[a]["origin"]
        bx, by = self.cells[b]["origin"]
        return abs(ax - bx) + abs(ay - by)


def cells_of(kinds, kind):
    return sorted(cell for cell, k in kinds.items() if k == kind)


# ---- One run of the program ---------------------------------------------------------------

class Program:
    def __init__(self, display, path):
        self.display = display
        self.process = subprocess.Popen([path], env=display.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.window = wait_for("the main window", lambda: self.display.windows_titled("Quenmar"))[0]
        self.display.tool("xdotool", "windowactivate", "--sync", self.window, check_status=False)
        x, y, width, height = self.geometry()
        self.origin = (x, y + height - 440)

    def geometry(self):
        info = self.display.tool("xwininfo", "-id", self.window)
        values = {}
        for line in info.splitlines():
            if ":" in line:
                name, value = line.split(":", 1)
                values[name.strip()] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def frame_extents(self):
        line = self.display.tool("xprop", "-id", self.window, "_NET_FRAME_EXTENTS")
        return [int(value) for value in line.split("=", 1)[1].split(",")]

    def canvas(self):
        return self.display.screenshot(self.origin[0], self.origin[1], 544, 440)

    def key(self, *keys):
        self.display.tool("xdotool", "key", "--clearmodifiers", *keys)

    def click(self, pixel, repeat=1):
        self.display.tool("xdotool", "mousemove", "--sync", str(self.origin[0] + pixel[0]),
                          str(self.origin[1] + pixel[1]), "click", "--repeat", str(repeat), "--delay", "60", "1")

    def running(self):
        return self.process.poll() is None

    def exit_status(self, timeout=10):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program is still running")

    def stop(self):
        if self.running():
            self.process.kill()
            self.process.wait()


def run_program(display, path, scenario):
    program = Program(display, path)
    try:
        try:
            scenario(program)
        except Failure:
            display.tool("import", "-window", "root", os.path.join(display.work_dir, "failure.png"),
                         check_status=False)
            raise
        errors = program.process.stderr.read().decode(errors="replace")
        for line in errors.splitlines():
            print("  program said: " + line)
    finally:
        program.stop()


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


def start_game_with_keys(program, board):
    program.key("alt+f")
    time.sleep(0.3)
    program.key("s")
    kinds = wait_for("the new board", lambda: settled_board(program, board, lambda k: k[board.cat_start] == "cat"))
    check(cells_of(kinds, "cat") == [board.cat_start], "the cat is not alone on cell %d" % board.cat_start)
    check(len(cells_of(kinds, "obstacle")) == 9, "%d obstacles" % len(cells_of(kinds, "obstacle")))
    check(not cells_of(kinds, "fence"), "fences on a new board")
    return kinds


def settled_board(program, board, ready):
    try:
        kinds = board.read(program.canvas())
    except Failure:
        return None
    return kinds if ready(kinds) else None


def outcome_boxes(program):
    return program.display.windows_titled(GAME_OVER)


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


def move_boxes_off_the_board(program):
    """Moves an outcome box below the main window, where it hides none of the board."""
    for box in outcome_boxes(program):
        program.display.tool("xdotool", "windowmove", "--sync", box, "0", str(SCREEN[1] - 130), check_status=False)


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

    for tool in ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "xmessage", "import", "wmctrl"):
        if shutil.which(tool) is None:
            print("missing tool: " + tool + " (scripts/install-deps installs it)")
            return 1

    board = Board(json.loads(subprocess.run([args.reference], check=True, stdout=subprocess.PIPE).stdout))
    work_dir = args.work_dir or tempfile.mkdtemp(prefix="quenmar-e2e-")
    os.makedirs(work_dir, exist_ok=True)
    scenarios = [
        ("a whole game, closed while the outcome box is open",
         lambda program: play_a_game(program, board, args.screenshot)),
        ("Escape with modifiers, the About box, Escape", lambda program: keys_and_about(program, board)),
        ("a press that activates the window, then Alt+F4 in the middle of a game",
         lambda program: click_through_and_alt_f4(program, board)),
    ]
    failures = 0
    with Display(work_dir) as display:
        for name, scenario in scenarios:
            started = time.monotonic()
            try:
                for _ in range(3):
                    outcome = []
                    run_program(display, args.program, lambda program: outcome.append(scenario(program)))
                    if outcome[0] is not False:
                        break
                print("PASS  %s (%.1f s)" % (name, time.monotonic() - started))
            except Failure as failure:
                failures += 1
                picture = os.path.join(work_dir, "failure-%d.png" % failures)
                if os.path.exists(os.path.join(work_dir, "failure.png")):
                    os.replace(os.path.join(work_dir, "failure.png"), picture)
                print("FAIL  %s: %s (the screen then: %s)" % (name, failure, picture))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
