"""The programs under test, started in a display session and driven as a player would.

A Target says what to start and what that program is known to do differently; Program is
one run of it on an X display: its main window found by title, its canvas read off the
screen (at any whole scale, each canvas pixel a block of scale x scale screen pixels),
presses and keys sent to it, its exit status and its output (in a file) checked.
"""

import contextlib
import os
import re
import subprocess

from pictures import PLAIN_CANVAS
from rules import CANVAS
from session import Failure, check, read_log, stop, wait_for
from x11 import Windows

MAIN_TITLE = "Quenmar"
GAME_OVER = "游戏结束"
ABOUT_TITLE = "About Quenmar游戏"
DESIGNED = (578, 527)  # the window's outer size before its client area is fitted to the canvas
SCREEN_GAP = 10  # pixels kept free beside a box moved off the board

# What on the Qt program's output means something went wrong: its own fatal error, Qt's
# warnings about misuse (they name a class and a method), X errors, crashes, sanitizers.
QT_FAULT_SIGNS = re.compile(r"fatal|error|abort|assert|segmentation|terminate called|double free|corrupt|"
                            r"sanitizer|destroyed while|^\s*Q\w+::~?\w+", re.IGNORECASE | re.MULTILINE)
# What on Wine's output means the program went wrong: a crash and its backtrace, an
# assertion, a fault Wine reports. (scripts/wine-run turns Wine's own debug channels off.)
WINE_FAULT_SIGNS = re.compile(r"unhandled|exception|page fault|backtrace|abort|assert|terminate called|err:",
                              re.IGNORECASE)


class Target:
    """One program as the tests run it, and what it is known to do its own way."""

    def __init__(self, name, command, process_name, scale=1, start_timeout=20, exit_timeout=10,
                 fault_signs=QT_FAULT_SIGNS, wm_class=None, centred=True, boxes_marked_modal=True,
                 about_box_modal=True, close_refused_under=(), closings=("Escape", "alt+F4", "close request"),
                 other_windows=True, queued_input=True, about_title=ABOUT_TITLE, wine=None, driver=None,
                 page=False, fault_switch=False, maximise_requests=False):
        self.name = name
        self.command = command
        self.process_name = process_name  # the program's own file name, as its processes show it
        self.scale = scale
        self.start_timeout = start_timeout
        self.exit_timeout = exit_timeout
        self.fault_signs = fault_signs
        self.wm_class = wm_class
        # Placed centred for its designed size, as the window manager's frame shows it. A
        # Windows program centres by Windows' own frame sizes, which Wine's X window does not
        # carry; its tests inside Wine check the place instead.
        self.centred = centred
        self.boxes_marked_modal = boxes_marked_modal
        # The About box keeps the main window from the keyboard while it is open (Qt's is
        # application-modal; the Windows shell's has no owner and disables nothing).
        self.about_box_modal = about_box_modal
        # The titles of boxes under which the desktop's close request does not reach the main
        # window until the box is closed. The Qt program grants it under every box; on
        # Windows the task-modal outcome box has disabled the window, which takes no input.
        self.close_refused_under = close_refused_under
        # How a player can close the program there (keys to the focused window, and the
        # close button of the window's frame).
        self.closings = closings
        # Other programs' windows share the screen (a press can activate the game's window).
        self.other_windows = other_windows
        # Presses can be sent faster than the program takes them, and wait in a queue (not
        # so where each press is handed over only once the page has taken the one before).
        self.queued_input = queued_input
        self.about_title = about_title
        self.driver = driver  # the class that runs it, when not Program (a page in a browser)
        self.page = page  # a page: it shows its icon after closing, its menus take the mouse here
        self.fault_switch = fault_switch  # a test build that can be told to meet a fatal fault
        # The desktop maximises windows on request whatever their size limits (Weston, from
        # a title-bar double-click or its binding): the program must go on at its size.
        self.maximise_requests = maximise_requests
        self.wine = wine  # how Wine is run, for asking its server what still runs


def qt_target(command):
    return Target("qt-x11", command, "quenmar", wm_class='"quenmar", "quenmar"')


def wine_target(wine, exe, scale=1):
    return Target("wine" if scale == 1 else "wine-%d00" % scale, [wine, exe], os.path.basename(exe).lower(),
                  scale=scale, start_timeout=60, exit_timeout=15, fault_signs=WINE_FAULT_SIGNS, centred=False,
                  boxes_marked_modal=False, about_box_modal=False, close_refused_under=(GAME_OVER,),
                  wine=wine)


class Program:
    """One run of a target on an X session, started by `processes` (which stops it on every
    path). `origin` is the canvas's top-left pixel on the screen."""

    def __init__(self, session, target, processes, name="program"):
        self.session = session
        self.target = target
        self.scale = target.scale
        self.windows = Windows(session)
        self.process = processes.start(name, target.command, session.env)
        self.window = wait_for("the main window", self.main_window, timeout=target.start_timeout)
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

    def canvas_or_none(self):
        try:
            return self.canvas()
        except Failure:
            return None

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

    def is_active(self):
        return self.has_focus(self.window)

    def request_close(self, window=None):
        """The desktop's close request, as the close button of the window's frame sends it."""
        self.windows.request_close(window or self.window)

    def boxes(self, title):
        """The program's boxes (or windows) showing with that title."""
        return self.windows.titled(title)

    def box_text(self, box):
        """The text a box shows, where the desktop can tell it (not on X: None)."""
        return None

    def check_screen(self):
        """The screen shows the canvas as the program keeps it (here the canvas is read off
        the screen itself, so there is nothing more to see)."""

    def box_is_modal(self, box):
        return "_NET_WM_STATE_MODAL" in (self.windows.property(box, "_NET_WM_STATE") or "")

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
        windows = self.windows
        left, right, top, bottom = windows.frame_extents(box)
        width, height = windows.geometry(box)[2:]
        outer = (width + left + right, height + top + bottom)
        screen = self.session.screen
        canvas_right = self.origin[0] + CANVAS[0] * self.scale
        canvas_bottom = self.origin[1] + CANVAS[1] * self.scale
        # The frame's top-left corner: to the right of the canvas, else below it.
        places = [(canvas_right + SCREEN_GAP, screen[1] - outer[1]), (0, canvas_bottom + SCREEN_GAP)]
        place = next((p for p in places if p[0] + outer[0] <= screen[0] and p[1] + outer[1] <= screen[1]), None)
        check(place is not None, "the screen has no room for a %d x %d box beside the canvas" % outer)
        windows.move(box, place[0] + left, place[1] + top)

        def clear():
            x, y = windows.geometry(box)[:2]
            return x - left >= canvas_right or y - top >= canvas_bottom
        wait_for("the box to move off the board", clear)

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
        if self.target.wm_class:
            check(windows.property(self.window, "WM_CLASS") == self.target.wm_class, "unexpected WM_CLASS")
        if self.target.centred:
            # The size correction kept the corner the window was placed at.
            left, _, top, _ = windows.frame_extents(self.window)
            screen = self.session.screen
            place = ((screen[0] - DESIGNED[0]) // 2, (screen[1] - DESIGNED[1]) // 2)
            check((x - left, y - top) == place, "the frame is at %s, not %s" % ((x - left, y - top), place))

    # -- the process

    def running(self):
        return self.process.poll() is None

    def exit_status(self):
        try:
            return self.process.wait(timeout=self.target.exit_timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program is still running") from None

    def stop(self):
        stop(self.process, grace=0)

    def output(self):
        return read_log(self.process)

    def faults(self):
        """Lines of the program's output that tell of a fault."""
        return [line for line in self.output().splitlines() if self.target.fault_signs.search(line)]

    def session_marker(self):
        """What in a process's environment says it belongs to this session."""
        return b"DISPLAY=" + self.session.display.encode()

    def processes_left(self):
        """Processes of the program still running in this session (other tests may run it in
        sessions of their own)."""
        name = self.target.process_name.encode()
        marker = self.session_marker()
        left = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as cmdline:
                    command = cmdline.read().split(b"\0")[0]
                if re.split(rb"[/\\]", command)[-1].lower() != name:
                    continue
                with open("/proc/%s/environ" % pid, "rb") as environ:
                    if marker in environ.read().split(b"\0"):
                        left.append(int(pid))
            except OSError:
                continue  # gone meanwhile, or not ours to read
        return left

    def check_ended_cleanly(self):
        """After the program has ended: nothing of it left running, nothing on its output
        that tells of a fault."""
        left = self.processes_left()
        check(not left, "processes of the program left: %s" % left)
        if self.target.wine:
            listing = subprocess.run([self.target.wine, "winedbg", "--command", "info proc"], env=self.session.env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     timeout=60).stdout.decode(errors="replace")
            check(self.target.process_name not in listing.lower(),
                  "the Wine server still knows %s:\n%s" % (self.target.process_name, listing))
        faults = self.faults()
        check(not faults, "the program's output tells of a fault: " + " | ".join(faults))
