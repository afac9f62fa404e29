"""The Linux program as a Wayland client, under Weston and under sway (session.py nests both
in a private Xvfb, so the X tools read the screen and their pointer and keys reach the
compositor).

Under a nested compositor there is one X window, so the program's own windows are found
another way: by the compositor's own account of them (Weston's scene graph through its
debug protocol, sway's tree through swaymsg: title, app id, client, place), by the
program's side of the protocol (WAYLAND_DEBUG=client, written with the rest of its output
to its file: size limits, configure events, the requests it sends, the keyboard focus),
and by the pixels on the screen.

WestonDriver and SwayDriver are one run of the program under each.
"""

import collections
import contextlib
import glob
import os
import re

from driver import (BOARD_KEYS, HELD_STILL, MAIN_TITLE, MAXIMISE_REQUESTS, MENUS_BY_MOUSE, OTHER_WINDOWS, QUEUED_INPUT,
                    SCREEN_READER, Driver)
from pictures import PLAIN_CANVAS
from room import free_place, overlap
from rules import CANVAS
from session import Failure, Processes, check, read_log, wait_for
from x11 import Windows
from x11_driver import X11Driver

# One line of WAYLAND_DEBUG: "[ 7415.766]  -> xdg_toplevel@19.set_min_size(544, 487)" for a
# request, without the arrow for an event. libwayland 1.23 (Debian 13) names the event queue
# first and writes objects as "xdg_toplevel#19".
TRACE = re.compile(r"^\[\s*[\d.]+\]\s+(?:\{[^}]*\}\s+)?(?P<request>-> )?(?P<interface>\w+)[@#](?P<id>\d+)\."
                   r"(?P<message>\w+)\((?P<args>.*)\)$")
# A view of Weston's scene graph, and the label a desktop window's view carries.
VIEW = re.compile(r"View \d+ \(role (?P<role>[^,]+), PID (?P<pid>\d+), surface ID (?P<surface>\d+), (?P<label>.*), "
                  r"0x[0-9a-f]+\):\n\s+position: \((?P<x>-?[\d.]+), (?P<y>-?[\d.]+)\) -> "
                  r"\((?P<x2>-?[\d.]+), (?P<y2>-?[\d.]+)\)")
LABEL = re.compile(r"^top-level window '(?P<title>.*)' of (?P<app_id>.*)$")
DESKTOP_ENTRIES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "linux")
# Where Qt's own decorations (which the program's boxes keep) put their title bar and close
# button, from the window's top-left and top-right corners.
QT_TITLE_BAR = 30
QT_CLOSE_BUTTON = (-17, 15)
PARK_ROOM = 48  # the pointer's picture fits in this square, in logical pixels
GAP = 10  # pixels kept free beside a window moved out of the way

# A desktop window as the compositor tells it, in the compositor's logical pixels. `key`
# names it for the scenarios; `surface` is its wl_surface in the program's protocol log
# (None where the compositor does not say).
Window = collections.namedtuple("Window", "key title app_id pid x y width height surface focused")


class Toplevel:
    """One xdg_toplevel as the program's protocol log shows it."""

    def __init__(self, surface):
        self.surface = surface
        self.title = None
        self.app_id = None
        self.minimum = None
        self.maximum = None
        self.configured = []  # the sizes of its configure events, (0, 0) when left to the program
        self.requests = []  # its state requests: set_maximized, unset_maximized, set_minimized...
        self.closes = 0  # xdg_toplevel.close events: the compositor's close requests
        self.alive = True


class ProtocolLog:
    """The program's side of the Wayland protocol, read as it grows from its output file."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.rest = b""
        self.surfaces = {}  # xdg_surface -> wl_surface
        self.toplevels = {}  # xdg_toplevel -> Toplevel
        self.by_xdg_surface = {}  # xdg_surface -> Toplevel
        self.keyboard = None  # the wl_surface with the keyboard focus
        self.pointer_events = 0  # the pointer's entries and moves over the program's windows
        self.pointer = None  # the wl_surface the pointer is over, None when over none of the program's
        self.popups = 0  # menus opened (xdg_popup configured) or refused (popup_done)
        self.moving = False  # a move asked for (xdg_toplevel.move), its grab not seen yet
        self.grabs = 0  # moves the compositor has taken over: the pointer left the window
        self.presses = []  # the times of the button presses the program was told of, in ms

    def update(self):
        with open(self.path, "rb") as log:
            log.seek(self.offset)
            data = log.read()
        self.offset += len(data)
        lines = (self.rest + data).split(b"\n")
        self.rest = lines.pop()
        for line in lines:
            self.take(line.decode(errors="replace"))
        return self

    def take(self, line):
        match = TRACE.match(line.strip())
        if not match:
            return
        interface, message, args = match["interface"], match["message"], match["args"]
        number = int(match["id"])
        ids = [int(value) for value in re.findall(r"[@#](\d+)", args)]
        if interface == "xdg_wm_base" and message == "get_xdg_surface":
            self.surfaces[ids[0]] = ids[1]
        elif interface == "xdg_surface" and message == "get_toplevel":
            toplevel = Toplevel(self.surfaces.get(number))
            self.toplevels[ids[0]] = toplevel
            self.by_xdg_surface[number] = toplevel
        elif interface == "xdg_toplevel" and message == "move" and match["request"]:
            self.moving = True
        elif interface == "xdg_toplevel" and number in self.toplevels:
            self.toplevel_message(self.toplevels[number], message, args)
        # An enter names no surface ("nil") when the program destroyed it as the event came:
        # a box or menu just closed.
        elif interface == "wl_keyboard" and message in ("enter", "leave"):
            self.keyboard = ids[0] if message == "enter" and ids else None
        elif interface == "wl_pointer" and message in ("enter", "motion") and not match["request"]:
            self.pointer_events += 1
            if message == "enter":
                self.pointer = ids[0] if ids else None
        elif interface == "wl_pointer" and message == "leave" and not match["request"]:
            self.pointer = None
            if self.moving:
                self.grabs += 1
                self.moving = False
        elif interface == "wl_pointer" and message == "button" and not match["request"]:
            serial, time, button, state = (int(value) for value in args.split(","))
            if state == 1:
                self.presses.append(time)
        elif interface == "xdg_popup" and message in ("configure", "popup_done") and not match["request"]:
            self.popups += 1

    @staticmethod
    def toplevel_message(toplevel, message, args):
        values = [value.strip() for value in args.split(",")] if args else []
        if message == "set_title":
            toplevel.title = args.strip().strip('"')
        elif message == "set_app_id":
            toplevel.app_id = args.strip().strip('"')
        elif message in ("set_min_size", "set_max_size"):
            size = (int(values[0]), int(values[1]))
            if message == "set_min_size":
                toplevel.minimum = size
            else:
                toplevel.maximum = size
        elif message == "configure":
            toplevel.configured.append((int(values[0]), int(values[1])))
        elif message in ("set_maximized", "unset_maximized", "set_fullscreen", "unset_fullscreen", "set_minimized"):
            toplevel.requests.append(message)
        elif message == "close":
            toplevel.closes += 1
        elif message == "destroy":
            toplevel.alive = False

    def titled(self, title):
        """The live toplevels with that title."""
        return [toplevel for toplevel in self.update().toplevels.values() if toplevel.alive and toplevel.title == title]

    def of_surface(self, surface):
        found = [toplevel for toplevel in self.update().toplevels.values() if toplevel.surface == surface]
        return found[-1] if found else None


def pixel_list(rgb):
    return [rgb[i:i + 3] for i in range(0, len(rgb), 3)]


def rect(window):
    return (window.x, window.y, window.width, window.height)


class WaylandDriver(X11Driver):
    """One run of the Qt program as a Wayland client. What differs between compositors
    (how windows are listed, focused, moved and closed) is left to the subclasses. Nothing
    in the protocol marks a box modal (Qt keeps the program modal itself), and the
    compositor places the window where it likes."""

    pointer_shown_on_background = True  # the compositor draws a pointer over no window too
    key_event_bytes = 24  # wl_keyboard.key: its header and four 32-bit arguments

    def __init__(self, session, target, processes, launch):
        Driver.__init__(self, session, target, processes, launch)
        self.processes = processes
        self.reader = None
        self.start()

    def start(self, extra=None):
        session = self.session
        self.scale = session.scale
        self.windows = Windows(session)  # the X tools: keys, clicks and the pointer
        self.process = self.processes.start("program", self.launch.command, self.program_env(
            self.processes, dict(self.base_environment(), WAYLAND_DEBUG="client", **(extra or {}))))
        self.protocol = ProtocolLog(self.process.log_path)
        self.parked = False
        self.window = wait_for("the main window", self.main_window, timeout=self.start_timeout)
        left, top, _, _ = self.canvas_rect()
        self.origin = self.screen_point_of(left, top)
        wait_for("the main window to take the keyboard", lambda: self.has_focus(self.window))
        wait_for("the plain grey board canvas", lambda: self.canvas_or_none() == PLAIN_CANVAS)

    # -- the windows

    def desktop_windows(self):
        """Every window the compositor shows, topmost first."""
        raise NotImplementedError

    def ours(self, title=None):
        return [window for window in self.desktop_windows() if window.pid == self.process.pid
                and (title is None or window.title == title)]

    def shown(self, key):
        found = [window for window in self.ours() if window.key == key]
        check(found, "the window %s is not shown" % key)
        return found[0]

    def main_window(self):
        check(self.running(), "the program ended at start-up: %s" % self.output())
        windows = self.ours(MAIN_TITLE)
        check(len(windows) <= 1, "%d windows titled %s" % (len(windows), MAIN_TITLE))
        return windows[0].key if windows else None

    def boxes(self, title):
        return [window.key for window in self.ours(title)]

    def toplevel(self, key):
        """The window's xdg_toplevel in the protocol log."""
        window = self.shown(key)
        if window.surface is not None:
            found = self.protocol.of_surface(window.surface)
        else:
            titled = self.protocol.titled(window.title)
            found = titled[-1] if titled else None
        check(found is not None, "the protocol log has no toplevel for %s" % (window.title,))
        return found

    def canvas_rect(self):
        """The canvas in the compositor's pixels. The title bar and the menu bar make the
        top of the window, the canvas the rest, within the frame of Qt's own decorations
        where it has them (as wide below as on either side)."""
        main = self.shown(self.window)
        frame = (main.width - CANVAS[0]) // 2
        check(frame >= 0, "the window is %d pixels wide, less than the canvas" % main.width)
        return (main.x + frame, main.y + main.height - frame - CANVAS[1], CANVAS[0], CANVAS[1])

    def screen_point_of(self, x, y):
        raise NotImplementedError

    def output_size(self):
        raise NotImplementedError

    def window_rect(self, key=None):
        """Where the compositor shows the window (the main window by default)."""
        return rect(self.shown(key or self.window))

    def configured_sizes(self, key=None):
        """The sizes of the window's configure events so far, (0, 0) where the compositor
        left the size to the program."""
        return list(self.toplevel(key or self.window).configured)

    def state_requests(self, key=None):
        """The window states the program has asked for so far (set_maximized...)."""
        return list(self.toplevel(key or self.window).requests)

    # -- the pointer and the canvas

    def park_pointer(self):
        """The pointer away from the program's windows, to a corner clear of every window
        (unless it is there already): the compositor draws it into what the screen shows.
        Once the corner shows it, the compositor has drawn a frame without it where it was.
        The session keeps where it was parked until a driver moves it again."""
        if self.parked:
            return
        corner = free_place((PARK_ROOM, PARK_ROOM), self.output_size(), [rect(w) for w in self.desktop_windows()])
        check(corner is not None, "no corner of the screen is clear of windows")
        if getattr(self.session, "parked_at", None) != corner or self.protocol.update().pointer is not None:
            # The compositor may lag behind the X server: the pointer has left the program's
            # windows once the program is told so, and the next frame drawn shows it in the
            # corner (which is of one colour without it).
            connection = self.session.connection()
            square = self.screen_point_of(*corner) + (PARK_ROOM * self.scale, PARK_ROOM * self.scale)
            connection.move_to(*self.screen_point_of(corner[0] + 1, corner[1] + 1))
            wait_for("the pointer to leave the program's windows", lambda: self.protocol.update().pointer is None)
            if self.pointer_shown_on_background:
                wait_for("the compositor to draw the pointer in a clear corner",
                         lambda: len(set(pixel_list(connection.pixels(*square)))) > 1)
        self.session.parked_at = corner
        self.parked = True

    def pointer_moves(self):
        """Called before the pointer is moved: it will have to be parked again."""
        self.session.parked_at = None
        self.parked = False

    def canvas(self):
        self.park_pointer()
        return super().canvas()

    def click(self, pixel, repeat=1, within=None):
        self.pointer_moves()
        super().click(pixel, repeat, within)

    def press_fast(self, pixels):
        self.pointer_moves()
        super().press_fast(pixels)

    def double_click_between(self, first, second):
        self.pointer_moves()
        super().double_click_between(first, second)

    def click_at(self, x, y, repeat=1):
        """A click (or two quick ones, `repeat` 2) on the compositor's pixel (x, y)."""
        check(repeat in (1, 2), "no %d clicks in a row here" % repeat)
        self.pointer_moves()
        point = self.screen_point_of(x, y)
        if repeat == 2:
            self.double_click_at(point, point)
            return
        self.session.connection().move_to(*point)
        self.session.tool("xdotool", "click", "1")

    def double_click_at(self, first, second):
        """As the X server's, timed by what the program was told: the compositor stamps
        the presses it hands on with times of its own."""
        seen = len(self.protocol.update().presses)
        self.session.connection().double_click(first, second)
        presses = wait_for("the double-click's presses to reach the program",
                           lambda: len(self.protocol.update().presses) >= seen + 2 and self.protocol.presses[seen:])
        check(len(presses) == 2, "the program was told of %d presses for a double-click" % len(presses))
        self.check_in_time((presses[1] - presses[0]) & 0xFFFFFFFF)

    def keys(self, *keys):
        """Keys to the window that has the keyboard. A menu's access key (Alt and a letter)
        is held until the menu has opened: the compositor grants the menu's grab only for
        the serial of the last key event, and xdotool lets go of Alt within a millisecond,
        faster than any player, before the program has asked for it."""
        plain = []
        for key in keys:
            if not re.fullmatch(r"alt\+[a-z]", key):
                plain.append(key)
                continue
            if plain:
                self.windows.keys(*plain)
                plain = []
            letter = key.split("+")[1]
            seen = self.protocol.update().popups
            self.session.tool("xdotool", "keydown", "alt", "keydown", letter)
            try:
                wait_for("the menu to open", lambda: self.protocol.update().popups > seen, timeout=5)
            finally:
                self.session.tool("xdotool", "keyup", letter, "keyup", "alt")
        if plain:
            self.windows.keys(*plain)

    # -- focus, boxes, closing

    def activate(self):
        self.focus(self.window)

    def has_focus(self, window):
        raise NotImplementedError

    def check_outcome_box(self, box, text):
        """Nothing in the protocol marks a box modal (Qt keeps the program modal itself),
        and the box's text is drawn by the program: the Qt window tests
        (tests/qt/boxes_test.cpp) check the text and its fence count on the real box."""

    def check_error_box(self, box, text):
        """Nothing in the protocol marks a box modal, its text is drawn by the program, and
        nothing reads it to the test yet (a reader of the AT-SPI bus would): what is checked
        is the line the program writes beside the box, from the same text."""
        self.check_fatal_report(text)

    def place_over_window(self, box):
        window, main = self.shown(box), self.shown(self.window)
        if not overlap(rect(window), rect(main)):
            self.move_window(box, main.x + (main.width - window.width) // 2, main.y + (main.height - window.height) // 2)
            wait_for("the box to move over the window", lambda: overlap(rect(self.shown(box)), rect(main)))

    def output(self):
        """The program's output without its side of the protocol (see protocol_log)."""
        return "\n".join(line for line in super().output().splitlines() if not TRACE.match(line.strip()))

    def faults(self):
        """Lines of the program's output that tell of a fault: the protocol log aside, but
        a protocol error is one."""
        return [line for line in read_log(self.process).splitlines()
                if (not TRACE.match(line.strip()) and self.target.fault_signs.search(line)
                    and line.strip() != self.fault_reported) or ".error(" in line]

    def box_pixels(self, box):
        self.park_pointer()
        window = self.shown(box)
        return self.session.connection().pixels(*self.screen_point_of(window.x, window.y),
                                                window.width * self.scale, window.height * self.scale)

    def press_on_window(self, part, box):
        """Presses where the box leaves the main window bare: the canvas's grey margin, the
        menu bar right of its titles, the program's own title bar away from its buttons."""
        covered = rect(self.shown(box))
        main = self.shown(self.window)
        left, top, width, height = self.canvas_rect()
        rows = {"board": [(left + dx, top + dy) for dy in range(2, height, 20) for dx in (2, width - 4)],
                "menu bar": [(main.x + dx, top - 6) for dx in range(200, main.width - 10, 40)],
                "title bar": [(main.x + dx, main.y + 8) for dx in range(60, main.width - 100, 40)]}
        point = next((p for p in rows[part] if not overlap(p + (1, 1), covered)), None)
        check(point is not None, "the box covers the whole %s" % part)
        self.click_at(*point)

    def settle(self, box):
        """The pointer onto the box's title bar (or whichever of the program's windows is
        there now), waited for in the program's protocol log: the compositor sends its
        events in order, so what the presses before changed (the keyboard's window) has
        reached the program."""
        window = self.shown(box)
        seen = self.protocol.update().pointer_events
        self.pointer_moves()
        self.session.connection().move_to(*self.screen_point_of(window.x + window.width // 3,
                                                                window.y + QT_TITLE_BAR // 2))
        wait_for("the pointer's move to reach the program", lambda: self.protocol.update().pointer_events > seen)

    def move_window(self, key, x, y):
        raise NotImplementedError

    def move_out_of(self, key, area):
        """Moves a window to where it covers nothing of `area` (x, y, width, height)."""
        window = self.shown(key)
        place = free_place((window.width, window.height), self.output_size(), [area], near=area, gap=GAP)
        check(place is not None, "the screen has no room for %s beside %s" % (window.title, area))
        self.move_window(key, *place)
        wait_for("%s to move away" % window.title, lambda: not overlap(rect(self.shown(key)), area))

    def uncover_board(self, box):
        if overlap(rect(self.shown(box)), self.canvas_rect()):
            self.move_out_of(box, self.canvas_rect())

    def session_marker(self):
        # No DISPLAY: the program's runtime directory is the session's own.
        return b"XDG_RUNTIME_DIR=" + self.session.env["XDG_RUNTIME_DIR"].encode()

    # -- the window's settings

    def check_window_settings(self):
        """The window as the compositor and the protocol show it: fixed at its size (its
        minimum the same as its maximum), the app id the desktop entry's name, so the desktop
        finds the entry and its icon, and on its title bar minimise and close but no
        maximise. Placed by the compositor: not checked."""
        buttons = self.title_bar_buttons()
        check(buttons == 2, "the title bar shows %d buttons, not minimise and close" % buttons)
        main = self.shown(self.window)
        toplevel = self.toplevel(self.window)
        size = (main.width, main.height)
        check(toplevel.minimum == toplevel.maximum == size,
              "the size limits are not fixed at the window's size %s: minimum %s, maximum %s" % (
                  size, toplevel.minimum, toplevel.maximum))
        entries = [os.path.basename(path)[:-len(".desktop")] for path in glob.glob(os.path.join(DESKTOP_ENTRIES,
                                                                                                  "*.desktop"))]
        check(len(entries) == 1, "desktop entries: %s" % entries)
        check(toplevel.app_id == entries[0], "the app id is %s, the desktop entry %s" % (toplevel.app_id, entries[0]))
        check(main.app_id in (None, entries[0]), "the compositor knows the window as %s" % main.app_id)
        check(not toplevel.requests, "the program asked for window states by itself: %s" % toplevel.requests)

    def title_bar_buttons(self):
        """How many buttons the title bar's right half shows, right of the centred title:
        runs of columns with pixels off the bar's own colour (the glyphs)."""
        main = self.shown(self.window)
        left, top = self.screen_point_of(main.x + main.width // 2 + 60, main.y + 2)
        right, bottom = self.screen_point_of(main.x + main.width, main.y + 20)
        self.park_pointer()
        pixels = self.session.connection().pixels(left, top, right - left, bottom - top)
        width = right - left
        colours = pixel_list(pixels)
        bar = collections.Counter(colours).most_common(1)[0][0]
        dark = [any(sum(abs(a - b) for a, b in zip(colours[y * width + x], bar)) > 60 for y in range(bottom - top))
                for x in range(width)]
        runs, gap = 0, None
        for x, is_dark in enumerate(dark):
            if is_dark:
                if gap is None or gap > 3 * self.scale:
                    runs += 1
                gap = 0
            elif gap is not None:
                gap += 1
        return runs


def weston_windows(session):
    """The desktop windows of a WestonSession from its scene graph, topmost first. A window's
    surface is named as the program's protocol log names it."""
    windows = []
    for view in VIEW.finditer(session.scene_graph()):
        label = LABEL.match(view["label"])
        if view["role"] != "xdg_toplevel" or not label:
            continue
        x, y = int(float(view["x"])), int(float(view["y"]))
        windows.append(Window("%s:%s" % (view["pid"], view["surface"]), label["title"], label["app_id"],
                              int(view["pid"]), x, y, int(float(view["x2"])) - x, int(float(view["y2"])) - y,
                              int(view["surface"]), None))
    return windows


class WestonDriver(WaylandDriver):
    """The program under Weston: windows from its scene graph; focus, moves and the close
    button by the pointer, as a player would. Weston binds no key to closing, and maximises
    on request whatever the window's size limits."""

    features = frozenset((OTHER_WINDOWS, MAXIMISE_REQUESTS, QUEUED_INPUT, MENUS_BY_MOUSE, SCREEN_READER, BOARD_KEYS,
                           HELD_STILL))
    closings = ("Escape", "close request")

    def desktop_windows(self):
        return weston_windows(self.session)

    def screen_point_of(self, x, y):
        return int(x * self.scale), int(y * self.scale)

    def output_size(self):
        return self.session.output

    def park_pointer(self):
        """To a clear corner (Weston goes on drawing the pointer where it last was over its
        window), then off Weston's window: the next click brings it in at its exact place."""
        super().park_pointer()
        self.session.connection().move_to(*self.session.outside)

    def has_focus(self, window):
        return self.protocol.update().keyboard == self.shown(window).surface

    def title_bar_height(self):
        """The main window's title bar: from its top to its bottom line, on the screen."""
        main = self.shown(self.window)
        x, top = self.screen_point_of(main.x + 2, main.y)
        rows = (main.height - CANVAS[1]) * self.scale
        column = self.session.connection().pixels(x, top, 1, rows)
        first = column[:3]
        change = next((row for row in range(rows) if column[row * 3:row * 3 + 3] != first), None)
        check(change, "the title bar has no bottom line")
        return (change + 1) // self.scale

    def grip(self, key):
        """A point of a window that focuses it and, held, moves it: the empty end of the
        main window's menu bar (its title bar is the program's own, and its buttons are
        near); a box's title bar."""
        window = self.shown(key)
        if key == self.window:
            return window.x + window.width - 60, window.y + window.height - CANVAS[1] - 6
        return window.x + window.width // 2, window.y + QT_TITLE_BAR // 2

    def focus(self, window):
        if self.has_focus(window):
            return
        self.uncover(*self.grip(window), key=window)
        self.click_at(*self.grip(window))
        wait_for("the window to take the keyboard", lambda: self.has_focus(window))

    def uncover(self, x, y, key):
        """Moves whatever window lies over the point (x, y) of window `key` out of the way."""
        for window in self.ours():
            if window.key == key:
                return
            if overlap(rect(window), (x, y, 1, 1)):
                self.move_out_of(window.key, rect(self.shown(key)))

    def close_button(self, key):
        window = self.shown(key)
        if key == self.window:
            # The program's own title bar: its close button is a square as high as the bar.
            return window.x + window.width - 8, window.y + 8
        return window.x + window.width + QT_CLOSE_BUTTON[0], window.y + QT_CLOSE_BUTTON[1]

    def request_close(self, window=None):
        """The close button of the window's title bar (Weston binds no key to closing)."""
        key = window or self.window
        self.uncover(*self.close_button(key), key=key)
        self.click_at(*self.close_button(key))

    def move_window(self, key, x, y):
        """Dragged by its title bar."""
        window = self.shown(key)
        self.drag((window.x + 40, window.y + QT_TITLE_BAR // 2), (x + 40, y + QT_TITLE_BAR // 2), self.protocol,
                  self.toplevel(key).surface)

    def drag(self, start, end, protocol, surface=None):
        """Holds the left button at the compositor's point `start` until the client whose
        protocol log is `protocol` has asked to be moved and the compositor has taken the
        pointer for the move, then lets go at `end`. The press waits until the client has
        the pointer (on `surface`, where given)."""
        connection = self.session.connection()
        self.pointer_moves()
        grabs = protocol.update().grabs
        connection.move_to(*self.screen_point_of(*start))
        wait_for("the pointer to reach the window to drag",
                 lambda: protocol.update().pointer is not None and surface in (None, protocol.pointer))
        connection.button(True)
        try:
            wait_for("the compositor's move grab", lambda: protocol.update().grabs > grabs, timeout=5)
            connection.move_to(*self.screen_point_of(*end))
        finally:
            connection.button(False)

    def minimise_and_restore(self):
        """The title bar's minimise button; back through Weston's window switcher
        (Super+Tab), its one way to show a minimised window again."""
        main = self.shown(self.window)
        bar = self.title_bar_height()
        self.click_at(main.x + main.width - bar - bar // 2, main.y + bar // 2)
        wait_for("the window to be minimised", lambda: not self.ours(MAIN_TITLE))
        self.session.tool("xdotool", "keydown", "super", "key", "Tab", "keyup", "super")
        wait_for("the window to be shown again", lambda: self.ours(MAIN_TITLE))
        check(self.shown(self.window).x == main.x and self.shown(self.window).y == main.y,
              "the window came back elsewhere")

    @contextlib.contextmanager
    def another_window_active(self):
        """Weston's flower, a program of its own (its side of the protocol logged like the
        program's), clear of the board and active."""
        env = {key: value for key, value in self.session.env.items() if key != "QT_QPA_PLATFORM"}
        with Processes(os.path.join(self.session.work_dir, "other")) as processes:
            other = processes.start("flower", ["weston-flower"], dict(env, WAYLAND_DEBUG="client"))

            def flower():
                return next((w for w in self.desktop_windows() if w.pid == other.pid), None)
            shown = wait_for("the other window", flower)
            main = rect(self.shown(self.window))
            if overlap(rect(shown), main):
                place = free_place((shown.width, shown.height), self.output_size(), [main])
                check(place is not None, "no room for another window beside the game's")
                # The flower moves wherever it is held.
                middle = (shown.width // 2, shown.height // 2)
                self.drag((shown.x + middle[0], shown.y + middle[1]), (place[0] + middle[0], place[1] + middle[1]),
                          ProtocolLog(other.log_path))
                shown = wait_for("the other window to move", lambda: not overlap(rect(flower()), main) and flower())
            self.click_at(shown.x + shown.width // 2, shown.y + shown.height // 2)
            wait_for("the game's window to lose the keyboard", lambda: not self.has_focus(self.window))
            yield

    # -- maximise requests

    def maximise_by_title_bar(self):
        """A double-click on the title bar, clear of its buttons and the title."""
        main = self.shown(self.window)
        self.click_at(main.x + 60, main.y + 8, repeat=2)

    def maximise_by_compositor(self):
        """Weston's binding, Super+Shift+M, to the window with the keyboard."""
        self.keys("super+shift+m")


class SwayDriver(WaylandDriver):
    """The program under sway: windows from its tree; focus, moves and the compositor's own
    close request (xdg_toplevel.close, as `swaymsg kill` sends it) through its IPC. Its
    rows are the closing ones: Weston has no key for that request."""

    features = frozenset((QUEUED_INPUT, MENUS_BY_MOUSE, HELD_STILL))
    closings = ("close request",)
    # Over the bare background sway draws no pointer: a parked pointer shows nowhere.
    pointer_shown_on_background = False

    def desktop_windows(self):
        windows = []

        def walk(node):
            if node.get("pid") and node.get("app_id") is not None:
                outer, inner = node["rect"], node["window_rect"]
                windows.append(Window(str(node["id"]), node.get("name"), node.get("app_id"), node["pid"],
                                      outer["x"] + inner["x"], outer["y"] + inner["y"], inner["width"],
                                      inner["height"], None, node.get("focused")))
            # Floating windows later in the list are drawn above the earlier ones.
            for child in list(node.get("nodes", [])) + list(reversed(node.get("floating_nodes", []))):
                walk(child)
        walk(self.session.msg("-t", "get_tree"))
        return list(reversed(windows))

    def screen_point_of(self, x, y):
        return int(x), int(y)

    def output_size(self):
        return self.session.output

    def has_focus(self, window):
        return bool(self.shown(window).focused)

    def focus(self, window):
        self.session.msg("[con_id=%s] focus" % window)
        wait_for("the window to take the keyboard", lambda: self.has_focus(window))

    def request_close(self, window=None):
        """sway's close request, xdg_toplevel.close, to the window; it has reached the
        program once its protocol log shows it."""
        key = window or self.window
        toplevel = self.toplevel(key)
        self.session.msg("[con_id=%s] kill" % key)
        wait_for("xdg_toplevel.close to reach the program", lambda: self.protocol.update() and toplevel.closes)

    def move_window(self, key, x, y):
        self.session.msg("[con_id=%s] move position %d %d" % (key, x, y))

    def minimise_and_restore(self):
        raise Failure("sway has no minimised windows")

    def another_window_active(self):
        raise Failure("not tried under sway")
