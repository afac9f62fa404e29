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

from driver import (BOARD_KEYS, FATAL_FAULTS, GAME_OVER, HELD_STILL, LIVE_BESIDE_ABOUT, MAIN_TITLE, MENUS_BY_MOUSE,
                    MSAA, OTHER_WINDOWS, QUEUED_INPUT, SCREEN_READER, Driver)
from pictures import PLAIN_CANVAS
from room import free_place, overlap
from rules import CANVAS
from screen_reader import ScreenReader
from session import Failure, check, held_still, read_log, session_processes, stop, wait_for
from x11 import Windows

NUM_LOCK_MASK = 0x10  # Mod2, which NumLock sets on the X server's usual keymap
DESIGNED = (578, 527)  # the window's outer size before its client area is fitted to the canvas
WM_CLASS = '"quenmar", "quenmar"'

# What on the Qt program's output means something went wrong: its own fatal error, Qt's
# warnings about misuse (they name a class and a method), X errors, crashes, sanitizers.
QT_FAULT_SIGNS = re.compile(r"fatal|error|abort|assert|segmentation|terminate called|double free|corrupt|"
                            r"sanitizer|destroyed while|^\s*Q\w+::~?\w+", re.IGNORECASE | re.MULTILINE)
# What on Wine's output means the program went wrong: a crash and its backtrace, an
# assertion, a fault Wine reports on its err channel (heap misuse, bad parameters), which
# the program runs with on (WINE_DEBUG).
WINE_FAULT_SIGNS = re.compile(r"unhandled|exception|page fault|backtrace|abort|assert|terminate called|err:",
                              re.IGNORECASE)
# What the test build with a fault switch (src/platform/fault_switch.cpp) says once its exit
# routines have run, and what the Qt program says of a fatal fault beside its box.
EXIT_ROUTINES_RAN = "quenmar: the exit routines ran"
# Where the menu bar's titles are read, in canvas pixels above the canvas (clear of the bar's
# bottom line); the widest gap between letters of one title; where a press on a title is
# made, and where on the menu below it its one item is pressed (from the title's start).
MENU_TITLE_ROWS = (16, 3)
MENU_TITLE_GAP = 6
MENU_TITLE_ROW = -8
MENU_ITEM = (70, 10)
FATAL_REPORT = "quenmar: fatal error: "
# Wine's debug channels for the program: errors only (scripts/wine-run's default is none,
# for the unit tests).
WINE_DEBUG = "-all,err+all"
# The errors Wine reports whatever the program does, all of them here (as regular
# expressions): a line of the program's output that matches one is not taken for a fault of
# the program. Debian 12's Wine reports none in the whole table, at 100 % and at 200 %.
WINE_NOISE = ()
# The head of winedbg's list of processes (info proc).
WINEDBG_LISTING = re.compile(r"^\s*pid\s+threads\s+executable", re.MULTILINE)


class X11Driver(Driver):
    """One run of the Qt program on openbox, started by `processes` (which stops it on every
    path). `origin` is the canvas's top-left pixel on the screen."""

    features = frozenset((OTHER_WINDOWS, QUEUED_INPUT, MENUS_BY_MOUSE, SCREEN_READER, BOARD_KEYS, HELD_STILL))

    @classmethod
    def features_in(cls, session):
        return cls.features | ({FATAL_FAULTS} if session.fault_switch else set())

    double_click_ms = 400  # Qt's double-click time where the desktop sets none

    def __init__(self, session, target, processes, launch):
        super().__init__(session, target, processes, launch)
        self.processes = processes
        self.reader = None
        self.start()

    def start(self, extra=None):
        """Starts the program, with `extra` added to its environment, and waits for its window
        and plain canvas."""
        session = self.session
        self.scale = session.scale
        self.windows = Windows(session)
        self.process = self.processes.start("program", self.launch.command, self.program_env(
            self.processes, dict(self.base_environment(), **(extra or {}))))
        self.window = wait_for("the main window", self.main_window, timeout=self.start_timeout)
        self.windows.activated(self.window)
        x, y, width, height = self.windows.geometry(self.window)
        canvas_width, canvas_height = CANVAS[0] * self.scale, CANVAS[1] * self.scale
        check(width == canvas_width, "the client area is %d pixels wide, not %d" % (width, canvas_width))
        # The menu bar and the client area make the program's own window; the canvas fills
        # its bottom.
        self.origin = (x, y + height - canvas_height)
        wait_for("the plain grey board canvas", lambda: self.canvas_or_none() == PLAIN_CANVAS)

    def program_env(self, processes, env=None):
        """The session's environment for the program (or `env`), with the test build's fault
        switch, where it has one: a file of this run's, empty until a fault is asked for."""
        env = dict(env or self.base_environment())
        self.fault_switch = None
        if self.session.fault_switch:
            self.fault_switch = os.path.join(processes.log_dir, "fault-switch")
            open(self.fault_switch, "w").close()
            env["QUENMAR_FAULT_SWITCH"] = self.switch_path(self.fault_switch)
        self.fault_reported = None
        return env

    def switch_path(self, path):
        """The switch's file as the program names it."""
        return path

    def base_environment(self):
        """The session's environment, as the program is run with it."""
        return self.session.env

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
        """A click (or two quick clicks, `repeat` 2: a double-click) on canvas pixel `pixel`."""
        check(repeat in (1, 2), "no %d clicks in a row here" % repeat)
        point = self.screen_point(pixel, within)
        if repeat == 1:
            self.windows.click(*point)
        else:
            self.double_click_at(point, point)

    def press_fast(self, pixels):
        """Left-button presses on canvas pixels, each sent the moment the X server has done
        the one before: far faster than the program takes them, so they queue up."""
        self.session.connection().press_at([self.screen_point(pixel) for pixel in pixels])

    def double_click_between(self, first, second):
        """A press on canvas pixel `first` and a quick second one on `second`, one screen
        pixel away from it (the last pixel of one block, the first of the next)."""
        self.double_click_at(self.screen_point(first), self.screen_point(second, within=0))

    def double_click_at(self, first, second):
        """A double-click from screen point `first` to `second`, which must reach the program
        as one: its two presses stamped less than the double-click time apart."""
        self.check_in_time(self.session.connection().double_click(first, second))

    def check_in_time(self, apart_ms):
        check(apart_ms < self.double_click_ms, "the double-click's presses came %d ms apart, past the program's "
              "double-click time of %d ms: two clicks, not a double-click" % (apart_ms, self.double_click_ms))

    def choose_menu_by_mouse(self, index):
        """A press on the title of menu `index`, as the menu bar shows it just above the
        canvas, then on the menu's one item once the menu shows over the canvas below."""
        self.park_pointer()
        titles = self.menu_titles()
        check(len(titles) > index, "the menu bar shows %d titles" % len(titles))
        start, end = titles[index]
        # The item: right of the title's middle, clear of the pointer's picture there.
        item = (start + MENU_ITEM[0], MENU_ITEM[1])
        point = self.screen_point(item)
        connection = self.session.connection()
        under = connection.pixels(point[0], point[1], 1, 1)
        self.click(((start + end) // 2, MENU_TITLE_ROW))
        wait_for("menu %d to open over the canvas" % index, lambda: connection.pixels(point[0], point[1], 1, 1) != under)
        self.click(item)

    def park_pointer(self):
        """Nothing to do: X leaves the pointer out of what the screen shows."""

    def menu_titles(self):
        """The menu bar's titles, as (first, last) canvas columns of their letters: runs of
        columns holding pixels off the bar's colour, in the rows just above the canvas."""
        s = self.scale
        top = self.origin[1] - MENU_TITLE_ROWS[0] * s
        rows = (MENU_TITLE_ROWS[0] - MENU_TITLE_ROWS[1]) * s
        width = CANVAS[0] * s
        pixels = self.session.connection().pixels(self.origin[0], top, width, rows)
        colours = [pixels[i:i + 3] for i in range(0, len(pixels), 3)]
        bar = max(set(colours), key=colours.count)
        marked = [any(sum(abs(a - b) for a, b in zip(colours[y * width + x], bar)) > 60 for y in range(rows))
                  for x in range(width)]
        titles = []
        for x in range(width):
            if not marked[x]:
                continue
            if titles and x - titles[-1][1] <= MENU_TITLE_GAP * s:
                titles[-1][1] = x
            else:
                titles.append([x, x])
        return [(first // s, last // s) for first, last in titles]

    def keys(self, *keys):
        """Keys to the window that has the focus, with no delay between them."""
        self.windows.keys(*keys)

    key_event_bytes = 32  # an X key event on the program's connection

    def keys_read_together(self, *keys):
        with held_still(self.process, 2 * len(keys), self.key_event_bytes):
            self.windows.keys(*keys)

    def activate(self):
        self.windows.activate(self.window)

    def num_lock(self, on):
        """NumLock toggled by its key where it is not as wanted; the X server's modifier state
        (Mod2, where NumLock is mapped) tells when it has taken it."""
        connection = self.session.connection()
        if bool(connection.modifiers() & NUM_LOCK_MASK) != on:
            self.windows.keys("Num_Lock")
        wait_for("NumLock %s" % ("on" if on else "off"),
                 lambda: bool(connection.modifiers() & NUM_LOCK_MASK) == on)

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
        self.check_marked_modal(box, "the outcome box")

    def check_marked_modal(self, box, what):
        state = self.windows.property(box, "_NET_WM_STATE") or ""
        check("_NET_WM_STATE_MODAL" in state, "%s is not marked modal: %s" % (what, state))

    # -- a fatal fault (the test build with a fault switch)

    def make_fault(self, which):
        """Writes `which` into the test build's fault switch, then presses the canvas's grey
        corner: the press reads the switch and meets the fault."""
        check(self.fault_switch, "the program is not the test build with a fault switch")
        with open(self.fault_switch, "w") as switch:
            switch.write("%d\n" % which)
        self.click((2, 2))

    def error_boxes(self):
        """The error box of a fatal fault: a box titled as the main window is."""
        return [box for box in self.boxes(MAIN_TITLE) if box != self.window]

    def check_error_box(self, box, text):
        """The box is marked modal for the window manager. Its text is drawn by the program,
        and nothing on X reads it to the test yet (a reader of the AT-SPI bus would): what
        is checked is the line the program writes beside the box, from the same text."""
        self.check_marked_modal(box, "the error box")
        self.check_fatal_report(text)

    def check_fatal_report(self, text):
        """The program's output names the fault, in the line it writes beside the box; that
        one line is then no sign of a fault of the run (faults())."""
        reports = [line.strip() for line in self.output().splitlines()
                   if line.strip().startswith(FATAL_REPORT) and text in line]
        check(reports, "the program's output does not name the fault %r: %s" % (text, self.output()))
        self.fault_reported = reports[0]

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
        # The size correction kept the corner the window was placed at: the program works in
        # the desktop's scaled pixels, a screen of 1/scale the size.
        left, _, top, _ = windows.frame_extents(self.window)
        screen, s = self.session.screen, self.scale
        place = ((screen[0] // s - DESIGNED[0]) // 2 * s, (screen[1] // s - DESIGNED[1]) // 2 * s)
        check((x - left, y - top) == place, "the frame is at %s, not %s" % ((x - left, y - top), place))

    # -- the process

    def restart_with_screen_reader(self):
        self.stop()
        self.reader = ScreenReader(self.session.env, os.path.dirname(self.process.log_path))
        self.start(self.reader.program_env)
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
        return [line for line in self.output().splitlines()
                if self.target.fault_signs.search(line) and line.strip() != self.fault_reported]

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
        return (["processes %s" % left] if left else []) + self.exit_routines_amiss()

    def exit_routines_amiss(self):
        """Where the test build says when its exit routines ran: they did after a closing
        (status 0) and did not after anything else, a fatal fault above all."""
        status = self.process.returncode
        if not self.fault_switch or status is None:
            return []
        ran = EXIT_ROUTINES_RAN in self.output()
        if ran == (status == 0):
            return []
        return ["exit routines %s after exit status %d" % ("run" if ran else "not run", status)]


class WineDriver(X11Driver):
    """quenmar.exe under Wine on openbox. The Windows shell's About box has no owner and
    leaves the main window live beside it; the task-modal outcome box disables the window,
    which takes no close request until the box has gone."""

    features = frozenset((OTHER_WINDOWS, QUEUED_INPUT, LIVE_BESIDE_ABOUT, MENUS_BY_MOUSE, MSAA, BOARD_KEYS, HELD_STILL))
    double_click_ms = 500  # Windows' default double-click time, Wine's too
    start_timeout = 60
    exit_timeout = 15

    def __init__(self, session, target, processes, launch):
        self.wine = launch.command[0]  # how Wine is run, for asking its server what still runs
        self.processes = processes  # the reader of msaa.py runs beside the program, stopped with it
        super().__init__(session, target, processes, launch)

    def base_environment(self):
        return dict(self.session.env, WINEDEBUG=WINE_DEBUG)

    def faults(self):
        return [line for line in super().faults() if not any(re.search(noise, line) for noise in WINE_NOISE)]

    def check_outcome_box(self, box, text):
        """Nothing marks a Windows box modal for the window manager, and its text is drawn
        by Wine: the Win32 window tests (tests/windows/boxes_test.cpp) read the text and
        the fence count from the box's own control and check the modality instead."""

    def check_error_box(self, box, text):
        """Nothing marks a Windows box modal for the window manager, its text is drawn by
        Wine, and the program writes nothing beside it: nothing here reads the text to the
        test yet (an Active Accessibility reader inside Wine would). The box is there, and
        Return on it ends the program with the fault's status."""

    def switch_path(self, path):
        """The program under Wine names the file by Wine's drive for the whole file system."""
        return "Z:" + path.replace("/", "\\")

    def closes_under(self, title):
        return title != GAME_OVER

    def check_identity_and_place(self, x, y):
        """A Windows program centres by Windows' own frame sizes, which Wine's X window does
        not carry; its tests inside Wine check the place instead."""

    def leftovers(self):
        left = super().leftovers()
        listing = subprocess.run([self.wine, "winedbg", "--command", "info proc"], env=self.session.env,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        text = listing.stdout.decode(errors="replace")
        # A listing that failed would read as one without the program.
        if listing.returncode != 0 or not WINEDBG_LISTING.search(text):
            left.append("no list of the Wine server's processes (winedbg's status %d): %s%s" % (
                listing.returncode, text, listing.stderr.decode(errors="replace")))
        elif self.launch.name in text.lower():
            left.append("a process the Wine server still knows:\n" + text)
        return left
