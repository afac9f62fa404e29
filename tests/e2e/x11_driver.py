"""The program on an X display (Xvfb with openbox): the Qt program, and quenmar.exe under
Wine. X11Driver is one run of it: its main window found by title, its canvas read off the
screen (at any whole scale, each canvas pixel a block of scale x scale screen pixels),
presses and keys sent through the X server, its exit status and its output (in a file)
checked.
"""

import contextlib
import os
import re
import shutil
import subprocess

from driver import GAME_OVER, LIVE_BESIDE_ABOUT, MAIN_TITLE, OTHER_WINDOWS, QUEUED_INPUT, SCREEN_READER, Driver
from pictures import PLAIN_CANVAS
from room import free_place, overlap
from rules import CANVAS
from screen_reader import ScreenReader
from session import Failure, check, read_log, session_processes, stop, wait_for
from x11 import Windows

DESIGNED = (578, 527)  # the window's outer size before its client area is fitted to the canvas
WM_CLASS = '"quenmar", "quenmar"'

# What on the Qt program's output means something went wrong: its own fatal error, Qt's
# warnings about misuse (they name a class and a method), X errors, crashes, sanitizers.
QT_FAULT_SIGNS = re.compile(r"fatal|error|abort|assert|segmentation|terminate called|double free|corrupt|"
                            r"sanitizer|destroyed while|^\s*Q\w+::~?\w+", re.IGNORECASE | re.MULTILINE)
# What on Wine's output means the program went wrong: a crash and its backtrace, an
# assertion, a fault Wine reports. (scripts/wine-run turns Wine's own debug channels off.)
WINE_FAULT_SIGNS = re.compile(r"unhandled|exception|page fault|backtrace|abort|assert|terminate called|err:",
                              re.IGNORECASE)


class X11Driver(Driver):
    """One run of the Qt program on openbox, started by `processes` (which stops it on every
    path). `origin` is the canvas's top-left pixel on the screen."""

    features = frozenset((OTHER_WINDOWS, QUEUED_INPUT, SCREEN_READER))

    def __init__(self, session, target, processes, launch):
        super().__init__(session, target, processes, launch)
        self.processes = processes
        self.reader = None
        self.start(session.env)

    def start(self, env):
        """Starts the program with `env` and waits for its window and plain canvas."""
        session = self.session
        self.scale = session.scale
        self.windows = Windows(session)
        self.process = self.processes.start("program", self.launch.command, env)
        self.window = wait_for("the main window", self.main_window, timeout=self.start_timeout)
        self.windows.activated(self.window)
        x, y, width, height = self.windows.geometry(self.window)
        canvas_width, canvas_height = CANVAS[0] * self.scale, CANVAS[1] * self.scale
        check(width == canvas_width, "the client area is %d pixels wide, not %d" % (width, canvas_width))
        # The menu bar and the client area make the program's own window; the canvas fills
        # its bottom.
        self.origin = (x, y + height - canvas_height)
        wait_for("the plain grey board canvas", lambda: self.canvas_or_none() == PLAIN_CANVAS)

    def main_window(self):
        check(self.running(), "the program ended at start-up: %s" % self.output())
        windows = self.windows.titled(MAIN_TITLE)
        check(len(windows) <= 1, "%d windows titled %s" % (len(windows), MAIN_TITLE))
        return windows[0] if windows else None

    # -- the canvas

    def canvas(self):
        """The canvas as the screen shows it, one canvas pixel for each block of scale x
        scale screen pixels; fails unless every block is of one colour."""
        width, height = CANVAS
        s = self.scale
        shown = self.session.connection().pixels(self.origin[0], self.origin[1], width * s, height * s)
        if s == 1:
            return shown
        row_bytes = width * s * 3
        step = 3 * s
        canvas = bytearray(width * height * 3)
        for y in range(height):
            first = shown[y * s * row_bytes:(y * s + 1) * row_bytes]
            for j in range(1, s):
                for channel in range(3):
                    if first[channel::step] != first[j * 3 + channel::step]:
                        raise Failure("canvas row %d: a %d x %d block is not of one colour" % (y, s, s))
            for k in range(1, s):
                if shown[(y * s + k) * row_bytes:(y * s + k + 1) * row_bytes] != first:
                    raise Failure("canvas row %d: a %d x %d block is not of one colour" % (y, s, s))
            for channel in range(3):
                canvas[y * width * 3 + channel:(y + 1) * width * 3:3] = first[channel::step]
        return bytes(canvas)

    def screen_point(self, pixel, within=None):
        """The screen pixel of canvas pixel `pixel`: `within` its block on each axis (0 the
        first, scale - 1 the last; by default the last)."""
        within = self.scale - 1 if within is None else within
        return (self.origin[0] + pixel[0] * self.scale + within, self.origin[1] + pixel[1] * self.scale + within)

    # -- input

    def click(self, pixel, repeat=1, within=None):
        """A click (or `repeat` quick clicks: a double-click) on canvas pixel `pixel`."""
        self.windows.click(*self.screen_point(pixel, within), repeat=repeat)

    def press_fast(self, pixels):
        """Left-button presses on canvas pixels, each sent the moment the X server has done
        the one before: far faster than the program takes them, so they queue up."""
        self.session.connection().press_at([self.screen_point(pixel) for pixel in pixels])

    def double_click_between(self, first, second):
        """A press on canvas pixel `first` and a quick second one on `second`, one screen
        pixel away from it (the last pixel of one block, the first of the next)."""
        a, b = self.screen_point(first), self.screen_point(second, within=0)
        self.session.tool("xdotool", "mousemove", "--sync", str(a[0]), str(a[1]), "click", "1",
                          "mousemove", "--sync", str(b[0]), str(b[1]), "click", "1")

    def keys(self, *keys):
        """Keys to the window that has the focus, with no delay between them."""
        self.windows.keys(*keys)

    def activate(self):
        self.windows.activate(self.window)

    def focus(self, window):
        """Gives `window` (the main window or a box) the keyboard focus."""
        self.windows.activated(window)

    def has_focus(self, window):
        return self.windows.active() == window

    def request_close(self, window=None):
        """The desktop's close request, as the close button of the window's frame sends it."""
        self.windows.request_close(window or self.window)

    def boxes(self, title):
        """The program's boxes (or windows) showing with that title."""
        return self.windows.titled(title)

    def check_outcome_box(self, box, text):
        """The box is marked modal for the window manager. Its text is drawn by the program,
        with nothing on X to read it from: the Qt window tests (tests/qt/boxes_test.cpp)
        check the text and its fence count on the real box instead."""
        state = self.windows.property(box, "_NET_WM_STATE") or ""
        check("_NET_WM_STATE_MODAL" in state, "the outcome box is not marked modal: %s" % state)

    def frame_rect(self, window):
        """A window with the window manager's frame around it, on the screen."""
        left, right, top, bottom = self.windows.frame_extents(window)
        x, y, width, height = self.windows.geometry(window)
        return (x - left, y - top, width + left + right, height + top + bottom)

    def place_over_window(self, box):
        main, frame = self.frame_rect(self.window), self.frame_rect(box)
        if not overlap(main, frame):
            left, _, top, _ = self.windows.frame_extents(box)
            self.windows.move(box, main[0] + (main[2] - frame[2]) // 2 + left, main[1] + (main[3] - frame[3]) // 2 + top)
            wait_for("the box to move over the window", lambda: overlap(self.frame_rect(self.window),
                                                                       self.frame_rect(box)))

    def box_pixels(self, box):
        return self.session.connection().pixels(*self.frame_rect(box))

    def press_on_window(self, part, box):
        """Presses where the box leaves the main window bare: the canvas's grey margin, the
        menu bar right of its titles, the frame's title bar away from its buttons."""
        covered = self.frame_rect(box)
        main = self.frame_rect(self.window)
        left, _, top, _ = self.windows.frame_extents(self.window)
        x, y = main[0] + left, main[1] + top  # the program's own window: menu bar, then canvas
        rows = {"board": [(self.origin[0] + 2 + dx, self.origin[1] + dy) for dy in range(2, CANVAS[1] * self.scale, 20)
                          for dx in (0, CANVAS[0] * self.scale - 6)],
                "menu bar": [(x + dx, y + 4) for dx in range(200, CANVAS[0] * self.scale - 10, 40)],
                "title bar": [(main[0] + dx, main[1] + top // 2) for dx in range(80, main[2] - 120, 40)]}
        point = next((p for p in rows[part] if not (covered[0] <= p[0] < covered[0] + covered[2]
                                                    and covered[1] <= p[1] < covered[1] + covered[3])), None)
        check(point is not None, "the box covers the whole %s" % part)
        self.windows.click(*point)

    def settle(self, box):
        """The box moved by a pixel through the window manager and waited for: the manager
        takes requests and presses in the order they came, so the presses before have been
        handled too."""
        place = self.windows.geometry(box)[:2]
        self.windows.move(box, place[0] + 1, place[1])
        wait_for("the box to move by a pixel", lambda: self.windows.geometry(box)[:2] != place)

    def minimise_and_restore(self):
        self.windows.minimise_and_restore(self.window)

    @contextlib.contextmanager
    def another_window_active(self):
        """Another program's window, active while the context lasts."""
        other = subprocess.Popen(["xmessage", "-geometry", "+0+0", "another program"], env=self.session.env,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = wait_for("the other window", lambda: self.windows.titled("xmessage"))[0]
            self.windows.activated(window)
            yield
        finally:
            stop(other, grace=0)

    def uncover_board(self, box):
        """Moves a box, frame and all, beside or below the canvas, where it hides none of it."""
        canvas = self.origin + (CANVAS[0] * self.scale, CANVAS[1] * self.scale)
        frame = self.frame_rect(box)
        place = free_place(frame[2:], self.session.screen, [canvas], near=canvas)
        check(place is not None, "the screen has no room for a %d x %d box beside the canvas" % frame[2:])
        left, _, top, _ = self.windows.frame_extents(box)
        self.windows.move(box, place[0] + left, place[1] + top)
        wait_for("the box to move off the board", lambda: not overlap(self.frame_rect(box), canvas))

    def check_window_settings(self):
        """The window as the window manager sees it: fixed at its size, minimise and close
        but no maximising, and (where the program places itself) centred for its designed size."""
        windows = self.windows
        x, y, width, height = windows.geometry(self.window)
        minimum, maximum = windows.size_hints(self.window)
        check(minimum == maximum == "%d by %d" % (width, height),
              "the size hints are not fixed at the window's size: minimum %s, maximum %s" % (minimum, maximum))
        actions = windows.property(self.window, "_NET_WM_ALLOWED_ACTIONS") or ""
        check("_NET_WM_ACTION_MINIMIZE" in actions and "_NET_WM_ACTION_CLOSE" in actions,
              "the window manager offers no minimise or close: " + actions)
        check("MAXIMIZE" not in actions and "_NET_WM_ACTION_RESIZE" not in actions,
              "the window manager offers maximising or resizing: " + actions)
        self.check_identity_and_place(x, y)

    def check_identity_and_place(self, x, y):
        """The Qt program names its class and is centred for its designed size, as the
        window manager's frame shows it."""
        windows = self.windows
        check(windows.property(self.window, "WM_CLASS") == WM_CLASS, "unexpected WM_CLASS")
        # The size correction kept the corner the window was placed at.
        left, _, top, _ = windows.frame_extents(self.window)
        screen = self.session.screen
        place = ((screen[0] - DESIGNED[0]) // 2, (screen[1] - DESIGNED[1]) // 2)
        check((x - left, y - top) == place, "the frame is at %s, not %s" % ((x - left, y - top), place))

    # -- the process

    def restart_with_screen_reader(self):
        self.stop()
        self.reader = ScreenReader(self.session.env, os.path.dirname(self.process.log_path))
        self.start(dict(self.session.env, **self.reader.program_env))
        return self.reader

    def running(self):
        return self.process.poll() is None

    def exit_status(self):
        try:
            return self.process.wait(timeout=self.exit_timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program is still running (%s)" % self.record_stacks()) from None

    def record_stacks(self):
        """Where a program that does not end is stuck: its threads' stacks, written beside
        its output for the record."""
        if not shutil.which("gdb"):
            return "no gdb to show where it is stuck"
        path = os.path.join(os.path.dirname(self.process.log_path), "stacks.txt")
        with open(path, "wb") as record:
            subprocess.run(["gdb", "-p", str(self.process.pid), "-batch", "-ex", "thread apply all bt"],
                           stdin=subprocess.DEVNULL, stdout=record, stderr=subprocess.STDOUT, timeout=120)
        return "its threads' stacks in " + path

    def stop(self):
        stop(self.process, grace=0)
        if self.reader is not None:
            self.reader.stop()
        # A program that went on past the process started (a Windows program is run by a
        # launcher) is ended by its own id.
        for pid in self.processes_left():
            with contextlib.suppress(OSError):
                os.kill(pid, 9)

    def output(self):
        return read_log(self.process)

    def faults(self):
        return [line for line in self.output().splitlines() if self.target.fault_signs.search(line)]

    def session_marker(self):
        """What in a process's environment says it belongs to this session."""
        return b"DISPLAY=" + self.session.display.encode()

    def processes_left(self):
        """Processes of the program still running in this session (other tests may run it in
        sessions of their own)."""
        name = self.launch.name.encode()
        return session_processes(lambda arguments: re.split(rb"[/\\]", arguments[0])[-1].lower() == name,
                                 self.session_marker())

    def leftovers(self):
        left = self.processes_left()
        return ["processes %s" % left] if left else []


class WineDriver(X11Driver):
    """quenmar.exe under Wine on openbox. The Windows shell's About box has no owner and
    leaves the main window live beside it; the task-modal outcome box disables the window,
    which takes no close request until the box has gone."""

    features = frozenset((OTHER_WINDOWS, QUEUED_INPUT, LIVE_BESIDE_ABOUT))
    start_timeout = 60
    exit_timeout = 15

    def __init__(self, session, target, processes, launch):
        self.wine = launch.command[0]  # how Wine is run, for asking its server what still runs
        super().__init__(session, target, processes, launch)

    def check_outcome_box(self, box, text):
        """Nothing marks a Windows box modal for the window manager, and its text is drawn
        by Wine: the Win32 window tests (tests/windows/boxes_test.cpp) read the text and
        the fence count from the box's own control and check the modality instead."""

    def closes_under(self, title):
        return title != GAME_OVER

    def check_identity_and_place(self, x, y):
        """A Windows program centres by Windows' own frame sizes, which Wine's X window does
        not carry; its tests inside Wine check the place instead."""

    def leftovers(self):
        left = super().leftovers()
        listing = subprocess.run([self.wine, "winedbg", "--command", "info proc"], env=self.session.env,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 timeout=60).stdout.decode(errors="replace")
        if self.launch.name in listing.lower():
            left.append("a process the Wine server still knows:\n" + listing)
        return left
