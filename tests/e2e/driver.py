"""What the scenarios may ask of a program under test: the one interface every target's
driver implements (x11_driver.py, wayland.py, browser.py).

A driver is one run of the program in a session: started when it is made, stopped by
stop(). Where targets differ, the difference lives in a method here, never in a flag the
scenarios test. What a target can do at all (rows that apply only to some) is named in
`features`; targets.py says which driver and session make each target.
"""

import abc
import collections

from session import Failure, check

MAIN_TITLE = "Quenmar"
GAME_OVER = "游戏结束"

# How to start the program: its command line, and its own file name as its processes show it
# (for finding what it left running), or for a page the site's folder and the browser's.
Launch = collections.namedtuple("Launch", "command name")

# Rows of the table that only some targets can run, by what they need.
OTHER_WINDOWS = "other windows"  # other programs' windows share the screen
MAXIMISE_REQUESTS = "maximise requests"  # the desktop maximises whatever the size limits
LIVE_BESIDE_ABOUT = "live beside About"  # the main window takes keys while the About box is open
QUEUED_INPUT = "queued input"  # input sent faster than the program takes it waits in order
RESTART = "restart"  # after closing, the program can be started again in the same place
MENUS_BY_MOUSE = "menus by mouse"  # the menus are driven by presses on their titles and items
FATAL_FAULTS = "fatal faults"  # a test build that can be told to meet a fatal fault
KEYBOARD_FOCUS = "keyboard focus"  # Tab moves through the window; what has the keyboard can be read
SYNC_COMPILES_REFUSED = "sync compiles refused"  # can run as where WebAssembly compiles only asynchronously
OFFLINE = "offline"  # kept by the browser for offline play, from a server the test can stop
EARLY_FRAME = "early frame"  # the window may be drawn before the program has started
HELD_START = "held start"  # the program can be held before it starts, and input sent meanwhile waits
MSAA = "msaa"  # read through Active Accessibility by msaa_reader.exe beside the program (msaa.py)
BOARD_KEYS = "board keys"  # the board is played by keys, its focus ring drawn over the canvas
BOARD_BY_KEYS = "board by keys"  # the board played by keys, read through assistive technology
SCREEN_READER = "screen reader"  # the program can be read and played through the desktop's accessibility bus
HELD_STILL = "held still"  # keys can be sent while the program is stopped, to be read in one go


class Driver(abc.ABC):
    """One run of the program, driven as a player would. Pixels are canvas pixels (544 x
    440) unless said otherwise; `window` names the main window, boxes are named by what
    boxes() returns."""

    features = frozenset()
    # How a player can close the program there: keys to the focused window, and the
    # desktop's close request (the close button of the window's frame).
    closings = ("Escape", "alt+F4", "close request")
    about_title = "About Quenmar游戏"
    start_timeout = 20
    exit_timeout = 10

    def __init__(self, session, target, processes, launch):
        self.session = session
        self.target = target
        self.launch = launch
        self.window = None
        self.scale = 1  # screen pixels a canvas pixel takes on each side

    @classmethod
    def features_in(cls, session):
        """What this target can do in `session` (a session may add to the driver's own)."""
        return cls.features

    # -- the board

    @abc.abstractmethod
    def canvas(self):
        """The canvas as the player sees it, RGB bytes row by row; fails while unreadable."""

    def canvas_or_none(self):
        """The canvas, or None while it cannot be read (mid-drawing, covered)."""
        try:
            return self.canvas()
        except Failure:
            return None

    def check_screen(self):
        """The screen shows the canvas as canvas() gave it (where canvas() reads something
        other than the screen)."""

    # -- input

    @abc.abstractmethod
    def click(self, pixel, repeat=1, within=None):
        """A click (`repeat` quick clicks: a double-click) on a canvas pixel; `within` is the
        screen pixel inside its block (0 the first, else the last; by default the last)."""

    @abc.abstractmethod
    def press_fast(self, pixels):
        """Presses on canvas pixels, each sent the moment the one before has been delivered:
        faster than the program takes them."""

    @abc.abstractmethod
    def double_click_between(self, first, second):
        """A press on `first` and a quick second one on `second`, one screen pixel apart."""

    @abc.abstractmethod
    def keys(self, *keys):
        """Keys (xdotool's names: "alt+f", "Return") to whatever has the keyboard."""

    def keys_read_together(self, *keys):
        """Plain keys (no Alt+letter) sent while the program cannot run, all read by it in one
        go once it can: each press together with its release, as a busy machine hands them
        over. Where `features` has HELD_STILL."""
        raise NotImplementedError

    @abc.abstractmethod
    def activate(self):
        """Makes the main window the one that takes the keys, and waits until it is."""

    @abc.abstractmethod
    def focus(self, window):
        """Gives a window or box the keyboard, and waits until it has it."""

    @abc.abstractmethod
    def has_focus(self, window):
        """Whether that window or box has the keyboard now."""

    def is_active(self):
        """Whether the main window has the keyboard now."""
        return self.has_focus(self.window)

    @abc.abstractmethod
    def request_close(self, window=None):
        """The desktop's close request (the frame's close button) to a window, the main one
        by default."""

    def press_on_window(self, part, box):
        """A press on a part of the main window ("board", "menu bar", "title bar" away from
        its buttons) where `box` does not cover it."""
        raise NotImplementedError

    def settle(self, box):
        """Returns once the desktop has handled everything sent before, so that what the
        screen shows of `box` now is its answer to it."""
        raise NotImplementedError

    # -- windows and boxes

    @abc.abstractmethod
    def boxes(self, title):
        """The program's windows or boxes showing with that title."""

    @abc.abstractmethod
    def check_outcome_box(self, box, text):
        """Checks what the target lets a test see of an outcome box that should say `text`."""

    def place_over_window(self, box):
        """Moves `box`, unless it lies over the main window already, over its middle."""

    def box_pixels(self, box):
        """What the screen shows where `box` is: its frame and contents, as RGB bytes."""
        raise NotImplementedError

    @abc.abstractmethod
    def uncover_board(self, box):
        """Moves a box to where it hides nothing of the canvas."""

    def closes_under(self, title):
        """Whether the desktop's close request reaches the main window while the box with
        that title is open (else it waits until the box has closed)."""
        return True

    @abc.abstractmethod
    def check_window_settings(self):
        """The main window as the desktop sees it: fixed size, no maximising, its place."""

    def screen_canvas(self):
        """What the screen shows where the canvas is, to compare with itself at another
        time; None while it cannot be read. Where canvas() reads the screen, that."""
        return self.canvas_or_none()

    def minimise_and_restore(self):
        """The window minimised (or hidden) and shown again."""
        raise NotImplementedError

    def another_window_active(self):
        """A context in which another program's window is active (OTHER_WINDOWS)."""
        raise NotImplementedError

    # -- only where the features say

    def window_rect(self, window=None):
        """Where the desktop shows a window (MAXIMISE_REQUESTS)."""
        raise NotImplementedError

    def configured_sizes(self, window=None):
        """The sizes the desktop has asked of a window (MAXIMISE_REQUESTS)."""
        raise NotImplementedError

    def state_requests(self, window=None):
        """The window states the program has asked for (MAXIMISE_REQUESTS)."""
        raise NotImplementedError

    def maximise_by_title_bar(self):
        """A double-click on the title bar (MAXIMISE_REQUESTS)."""
        raise NotImplementedError

    def maximise_by_compositor(self):
        """The desktop's own maximise binding on the focused window (MAXIMISE_REQUESTS)."""
        raise NotImplementedError

    def restart_from_icon(self):
        """Starts the program again after it ended (RESTART)."""
        raise NotImplementedError

    def choose_menu_by_mouse(self, index):
        """Opens menu `index` with a press on its title and chooses its item (MENUS_BY_MOUSE)."""
        raise NotImplementedError

    def make_fault(self, which):
        """Makes the program meet fatal fault `which` (FATAL_FAULTS)."""
        raise NotImplementedError

    def error_boxes(self):
        """The error box of a fatal fault, where one shows (FATAL_FAULTS)."""
        raise NotImplementedError

    def box_text(self, box):
        """The text of a box (FATAL_FAULTS)."""
        raise NotImplementedError

    def check_error_box(self, box, text):
        """Checks what the target lets a test see of the error box of a fatal fault that
        should name `text`: by default its text and that it is modal (FATAL_FAULTS)."""
        shown = self.box_text(box) or ""
        check(text in shown, "the error box says %r" % shown)
        check(self.box_is_modal(box), "the error box is not modal")

    def box_is_modal(self, box):
        """Whether a box is marked modal for assistive technology (FATAL_FAULTS)."""
        raise NotImplementedError

    def restart_with_screen_reader(self):
        """Starts the program afresh where a screen reader reads it, and returns the reader
        (screen_reader.ScreenReader) (SCREEN_READER)."""
        raise NotImplementedError

    def focused(self):
        """(role, name) of what has the keyboard, as assistive technology finds it
        (KEYBOARD_FOCUS)."""
        raise NotImplementedError

    def late_close_event(self, box):
        """The box `box` told that it has closed, as a toolkit that sends that news a moment
        later may tell it after the input that followed, which may have shown the box again
        (KEYBOARD_FOCUS)."""
        raise NotImplementedError

    def num_lock(self, on):
        """Turns the keypad's NumLock on or off, and waits until it is (BOARD_KEYS)."""
        raise NotImplementedError

    def board_view(self):
        """The board as assistive technology reads it: a BoardView (board_keys.py), from
        nothing the program says of itself but what the accessibility stack shows."""
        raise NotImplementedError

    def check_screen_with_ring(self, cell):
        """As check_screen, with the board focus's ring drawn over `cell`'s box and nothing
        else over the canvas."""
        raise NotImplementedError

    def screens_before_and_after_start(self):
        """Starts the program afresh twice: the whole screen while the program cannot start
        yet (its code still being compiled), then once it has shown its window, as
        (width, height, RGB bytes) each; and whether the window can be drawn at its full size
        before the program starts (EARLY_FRAME)."""
        raise NotImplementedError

    def start_held(self):
        """Starts the program afresh and holds it before it can start (its code still being
        compiled), until release_start(); returns once what takes input is there to take it
        (HELD_START)."""
        raise NotImplementedError

    def starting(self):
        """Whether the program is held before its start still: it has not taken its window
        over (HELD_START)."""
        raise NotImplementedError

    def release_start(self):
        """Lets the held program start, and waits until it has shown its window (HELD_START)."""
        raise NotImplementedError

    def restart_refusing_sync_compiles(self):
        """Starts the program afresh where modules over 4 KB cannot be compiled synchronously
        (SYNC_COMPILES_REFUSED)."""
        raise NotImplementedError

    def wait_kept_offline(self):
        """Waits until every file of the program is kept for offline play (OFFLINE)."""
        raise NotImplementedError

    def installability_errors(self):
        """What the browser says stands in the way of installing the program (OFFLINE)."""
        raise NotImplementedError

    def serve(self, what):
        """Serves the program at the same address: "as built", "changed" (a published change
        that shows), or None (the server gone) (OFFLINE)."""
        raise NotImplementedError

    def visit_again(self):
        """The program opened again later, as a player coming back to it (OFFLINE)."""
        raise NotImplementedError

    def shows_change(self):
        """Whether the program shows the change that serve("changed") publishes (OFFLINE)."""
        raise NotImplementedError

    # -- the program's life

    @abc.abstractmethod
    def running(self):
        """Whether the program runs, as the player can tell."""

    @abc.abstractmethod
    def exit_status(self):
        """The program's exit status once it has ended; fails if it does not end in time."""

    @abc.abstractmethod
    def stop(self):
        """Ends the program if it still runs; safe to call more than once."""

    @abc.abstractmethod
    def faults(self):
        """What the program's output says of a fault (sanitizers, toolkit warnings, console)."""

    def output(self):
        """The program's output so far, for a failure's record."""
        return ""

    def leftovers(self):
        """What the program left behind once ended (processes still running): a list of
        findings, empty when clean."""
        return []

    def late_faults(self):
        """Once stop() has run: what told of a fault after check_ended_cleanly() (a page's
        scripts can still run once its program has ended); findings as leftovers() gives."""
        return []

    def check_ended_cleanly(self):
        """After the program has ended: nothing left of it, nothing on its output that tells
        of a fault."""
        check(not self.running(), "the program still runs")
        left = self.leftovers()
        check(not left, "the program left %s" % "; ".join(left))
        faults = self.faults()
        check(not faults, "the program's output tells of a fault: " + " | ".join(faults))
