"""What the end-to-end tests of the Linux program share: Xvfb with openbox, the program as a
process driven with xdotool (and XTEST where xdotool is too slow or out of order), and the
board read back from the screen.

The program cannot say where its obstacles are, so the board is read off the screen: every
cell box must be exactly one of the pictures the drawing can leave there (made from the
sprites as the program itself decodes them, printed by quenmar_e2e_reference), the rest of
the canvas plain grey.
"""

import json
import os
import re
import select
import shutil
import socket
import struct
import subprocess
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
        self.x = None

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
        if self.x is not None:
            self.x.close()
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

    def connection(self):
        """The test's own X connection (XConnection), made on first use."""
        if self.x is None:
            self.x = XConnection(self.env["DISPLAY"])
        return self.x

    def screenshot(self, x, y, width, height):
        """The screen's pixels in that rectangle, as RGB bytes row by row."""
        if self.connection().true_colour:
            return self.x.pixels(x, y, width, height)
        data = self.tool("import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                         "+repage", "-depth", "8", "ppm:-", binary=True)
        return parse_ppm(data, width, height)

    def save_png(self, path, x, y, width, height):
        self.tool("import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage", path)


class XConnection:
    """A connection of the test's own to the X server, for what the tools do too slowly or
    out of order: reading the screen (GetImage costs milliseconds, where an image tool costs
    its start-up) and pressing the mouse through XTEST. Sent without a pause, xdotool's
    moves and presses reach the server's input queue faster than it takes them, and presses
    land where a later move has put the pointer; here each event waits for the last."""

    def __init__(self, display_name):
        number = display_name.split(":", 1)[1].split(".")[0]
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.settimeout(10)
        self.socket.connect("/tmp/.X11-unix/X" + number)
        # Little-endian, protocol 11.0, no authorisation (Xvfb's local connections need none).
        self.socket.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
        head = self.receive(8)
        setup = self.receive(struct.unpack_from("<H", head, 6)[0] * 4)
        check(head[0] == 1, "the X server refused the connection")
        vendor_length = struct.unpack_from("<H", setup, 16)[0]
        format_count, image_byte_order = setup[21], setup[22]
        offset = 32 + (vendor_length + 3) // 4 * 4
        bits_per_pixel = {setup[offset + 8 * i]: setup[offset + 8 * i + 1] for i in range(format_count)}
        offset += 8 * format_count
        self.root, = struct.unpack_from("<I", setup, offset)
        root_visual, = struct.unpack_from("<I", setup, offset + 32)
        root_depth, depth_count = setup[offset + 38], setup[offset + 39]
        offset += 40
        masks = None
        for _ in range(depth_count):
            visual_count = struct.unpack_from("<H", setup, offset + 2)[0]
            offset += 8
            for _ in range(visual_count):
                if struct.unpack_from("<I", setup, offset)[0] == root_visual:
                    masks = struct.unpack_from("<III", setup, offset + 8)
                offset += 24
        self.true_colour = (root_depth == 24 and bits_per_pixel.get(24) == 32 and image_byte_order == 0
                            and masks == (0xFF0000, 0xFF00, 0xFF))
        # QueryExtension (98) for XTEST.
        name = b"XTEST"
        self.socket.sendall(struct.pack("<BxHHxx", 98, 2 + (len(name) + 3) // 4, len(name))
                            + name + b"\0" * (-len(name) % 4))
        reply = self.reply()
        self.xtest = reply[9] if reply[8] else None

    def receive(self, size):
        data = bytearray()
        while len(data) < size:
            chunk = self.socket.recv(size - len(data))
            check(chunk, "the X server closed the connection")
            data += chunk
        return bytes(data)

    def reply(self):
        while True:
            head = self.receive(32)
            check(head[0] != 0, "X error %d (request %d)" % (head[1], head[10]))
            if head[0] == 1:
                return head + self.receive(struct.unpack_from("<I", head, 4)[0] * 4)

    def pixels(self, x, y, width, height):
        """The screen's pixels in that rectangle, as RGB bytes row by row."""
        # GetImage (73) in ZPixmap format (2) of all planes.
        self.socket.sendall(struct.pack("<BBHIhhHHI", 73, 2, 5, self.root, x, y, width, height, 0xFFFFFFFF))
        data = self.reply()[32:]
        check(len(data) == width * height * 4, "short image")
        # Each pixel arrives as blue, green, red, padding.
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
        return bytes(rgb)

    def fake(self, kind, detail, x=0, y=0):
        # XTestFakeInput: an event of `kind` (4 press, 5 release, 6 motion) with no delay.
        return struct.pack("<BBHBBxxIIIIhhIxxxB", self.xtest, 2, 9, kind, detail, 0, self.root, 0, 0, x, y, 0, 0)

    def press_at(self, points):
        """A left-button press and release at each screen point, one after another, each
        event as soon as the server has carried out the one before."""
        check(self.xtest is not None, "the X server has no XTEST")
        for x, y in points:
            self.socket.sendall(self.fake(6, 0, x, y))
            self.await_pointer(lambda at, buttons: at == (x, y))
            self.socket.sendall(self.fake(4, 1))
            self.await_pointer(lambda at, buttons: buttons & 0x100)
            self.socket.sendall(self.fake(5, 1))
            self.await_pointer(lambda at, buttons: not buttons & 0x100)

    def await_pointer(self, ready, timeout=5.0):
        # The server takes fake input into a queue and gives a press the pointer's place
        # when it gets to it; a press sent before the last move is done can land where a
        # later move puts the pointer. So each event waits for the one before, as the
        # pointer's place and buttons show it.
        deadline = time.monotonic() + timeout
        while True:
            # QueryPointer (38) on the root window.
            self.socket.sendall(struct.pack("<BxHI", 38, 2, self.root))
            reply = self.reply()
            x, y, buttons = struct.unpack_from("<hhxxxxH", reply, 16)
            if ready((x, y), buttons):
                return
            check(time.monotonic() < deadline, "the X server did not carry out the fake input")
            time.sleep(0.0002)

    def sync(self):
        # GetInputFocus (43): its reply comes after everything sent before it has been done.
        self.socket.sendall(struct.pack("<BxH", 43, 1))
        self.reply()

    def close(self):
        self.socket.close()


def ppm_header(data):
    """A binary PPM's four header fields (magic, width, height, maximum) as bytes, and where
    its pixels start: one whitespace byte after the last field."""
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        start = position
        while not data[position:position + 1].isspace():
            position += 1
        fields.append(data[start:position])
    return fields, position + 1


def parse_ppm(data, width, height):
    fields, position = ppm_header(data)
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

        # What a cell box can show is whatever the game's draws can leave there: a new game
        # draws the empty disc keyed over every box, then the cat and the crosses keyed over
        # free discs; a turn draws the fence opaque and moves the cat, keyed, wiping its old
        # cell with the empty disc. Keyed draws leave what lies under the sprites' grey
        # pixels, so a box keeps traces of earlier games (the cat's tail pixel on the rim);
        # follow every draw from every picture until nothing new appears.
        draws = {"open": (("cat", lambda picture: keyed(picture, sprites["cat"])),
                          ("obstacle", lambda picture: keyed(picture, sprites["obstacle"])),
                          ("fence", lambda picture: list(sprites["fence"])))}
        wipe = ("open", lambda picture: keyed(picture, sprites["empty"]))
        pictures = {}
        frontier = [("open", sprites["empty"])]
        while frontier:
            kind, picture = frontier.pop()
            key = bytes(value for pixel in picture for value in pixel)
            check(pictures.get(key, kind) == kind, "a %s looks like a %s" % (kind, pictures.get(key)))
            if key in pictures:
                continue
            pictures[key] = kind
            for next_kind, draw in draws.get(kind, ()) + (wipe,):
                frontier.append((next_kind, draw(picture)))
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

class ProgramProcess:
    """What the tests ask of a running program, whatever started it: `process` (a Popen),
    `display`, and `origin`, the canvas's top left on the screen."""

    exit_timeout = 10  # seconds exit_status waits for the program to end

    def canvas(self):
        return self.display.screenshot(self.origin[0], self.origin[1], 544, 440)

    def running(self):
        return self.process.poll() is None

    def exit_status(self, timeout=None):
        try:
            return self.process.wait(timeout=self.exit_timeout if timeout is None else timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program is still running")

    def stop(self):
        if self.running():
            self.process.kill()
            self.process.wait()


class Program(ProgramProcess):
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

    def key(self, *keys):
        self.display.tool("xdotool", "key", "--clearmodifiers", *keys)

    def click(self, pixel, repeat=1):
        self.display.tool("xdotool", "mousemove", "--sync", str(self.origin[0] + pixel[0]),
                          str(self.origin[1] + pixel[1]), "click", "--repeat", str(repeat), "--delay", "60", "1")


# What on the program's standard error means something went wrong: its own fatal error, Qt's
# warnings about misuse (they name a class and a method), X errors, crashes and sanitizers.
FAULT_SIGNS = re.compile(r"fatal|error|abort|assert|segmentation|terminate called|double free|corrupt|"
                         r"sanitizer|destroyed while|^\s*Q\w+::~?\w+", re.IGNORECASE)


def run_program(display, path, scenario):
    """Runs the program through `scenario`; fails on a fault sign on its standard error.
    Returns what the scenario returned."""
    program = Program(display, path)
    try:
        result = scenario(program)
    except Failure:
        display.tool("import", "-window", "root", os.path.join(display.work_dir, "failure.png"),
                     check_status=False)
        raise
    finally:
        program.stop()
        errors = program.process.stderr.read().decode(errors="replace").splitlines()
        for line in errors:
            print("  program said: " + line)
    faults = [line for line in errors if FAULT_SIGNS.search(line)]
    check(not faults, "the program reported a fault on its standard error: " + " | ".join(faults))
    return result


def missing_tools():
    return [tool for tool in ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "xmessage", "import", "wmctrl")
            if shutil.which(tool) is None]


def load_board(reference):
    """The Board as printed by the reference program at path `reference`."""
    return Board(json.loads(subprocess.run([reference], check=True, stdout=subprocess.PIPE).stdout))


def run_scenarios(display, path, scenarios):
    """Runs each (name, scenario) in a fresh process of the program; a scenario that returns
    False met a board it cannot use and runs again, up to three times. Prints PASS or FAIL
    for each and returns the number that failed."""
    failures = 0
    for name, scenario in scenarios:
        started = time.monotonic()
        try:
            for _ in range(3):
                if run_program(display, path, scenario) is not False:
                    break
            print("PASS  %s (%.1f s)" % (name, time.monotonic() - started), flush=True)
        except Failure as failure:
            failures += 1
            picture = os.path.join(display.work_dir, "failure-%d.png" % failures)
            if os.path.exists(os.path.join(display.work_dir, "failure.png")):
                os.replace(os.path.join(display.work_dir, "failure.png"), picture)
            print("FAIL  %s: %s (the screen then: %s)" % (name, failure, picture), flush=True)
    return failures


def run_main(args, temp_prefix, scenarios_for):
    """What a test script's main does: checks the tools, loads the board, makes the
    scenarios with scenarios_for(board), and runs them on a fresh display in args.work_dir
    (a new temporary folder named temp_prefix... if none). Returns the exit status."""
    missing = missing_tools()
    if missing:
        print("missing tools: " + " ".join(missing) + " (scripts/install-deps installs them)")
        return 1
    board = load_board(args.reference)
    scenarios = scenarios_for(board)
    work_dir = args.work_dir or tempfile.mkdtemp(prefix=temp_prefix)
    os.makedirs(work_dir, exist_ok=True)
    with Display(work_dir) as display:
        failures = run_scenarios(display, args.program, scenarios)
    return 1 if failures else 0


# ---- Reading and starting games ---------------------------------------------------------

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


def move_boxes_off_the_board(program):
    """Moves an outcome box below the main window, where it hides none of the board."""
    for box in outcome_boxes(program):
        program.display.tool("xdotool", "windowmove", "--sync", box, "0", str(SCREEN[1] - 130), check_status=False)
