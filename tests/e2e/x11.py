"""The X server as the tests see it: windows found by title and described by the window
manager's properties, keys and clicks through xdotool, and the test's own connection for
what the tools do too slowly or out of order (reading the screen, fast presses)."""

import re
import socket
import struct
import time

from session import Failure, check, wait_for


class Windows:
    """The windows of one X session, found and handled through the standard tools."""

    def __init__(self, session):
        self.session = session

    def titled(self, title):
        """Visible windows whose title is exactly `title`. A window that goes while the list
        is made can make xdotool fail on it: the list is then made again; any other failure
        of the tool is a failure, never an empty list."""
        for _ in range(3):
            try:
                return self.session.tool("xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title),
                                         none_found=1).split()
            except Failure as failure:
                if "BadWindow" not in str(failure):
                    raise
                raced = failure
        raise raced

    def geometry(self, window):
        """Where a window's own area is on the screen: x, y, width, height. (xdotool's
        getwindowgeometry adds the frame's offset once more under a reparenting window
        manager; xwininfo does not.)"""
        info = self.session.tool("xwininfo", "-id", window)
        values = {}
        for line in info.splitlines():
            name, _, value = line.strip().partition(":")
            values[name] = value.strip()
        return tuple(int(values[name]) for name in
                     ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def property(self, window, name):
        """The value of an X property as xprop prints it after '=' or ':', or None."""
        line = self.session.tool("xprop", "-id", window, name)
        for separator in ("=", ":"):
            if separator in line and "not found" not in line and "no such atom" not in line:
                return line.split(separator, 1)[1].strip()
        return None

    def frame_extents(self, window):
        """The window manager's frame around a window: left, right, top, bottom."""
        value = self.property(window, "_NET_FRAME_EXTENTS")
        check(value, "the window manager gives no frame extents")
        return [int(part) for part in value.split(",")]

    def size_hints(self, window):
        """The minimum and maximum sizes a window asks for, as 'W by H' texts (None if absent)."""
        hints = self.session.tool("xprop", "-id", window, "WM_NORMAL_HINTS")
        found = {}
        for line in hints.splitlines():
            name, _, value = line.strip().partition(":")
            if name in ("program specified minimum size", "program specified maximum size"):
                found[name.split()[2]] = value.strip()
        return found.get("minimum"), found.get("maximum")

    def active(self):
        return self.session.tool("xdotool", "getactivewindow", check_status=False).strip()

    def activate(self, window):
        self.session.tool("xdotool", "windowactivate", "--sync", window, check_status=False)

    def activated(self, window):
        """Activates `window` and waits until it holds the focus."""
        self.activate(window)
        wait_for("window %s to take the focus" % window, lambda: self.active() == window)

    def move(self, window, x, y):
        self.session.tool("xdotool", "windowmove", "--sync", window, str(x), str(y), check_status=False)

    def minimise_and_restore(self, window):
        self.session.tool("xdotool", "windowminimize", "--sync", window)
        self.activate(window)

    def request_close(self, window):
        """The window manager's close request, as its close button or window menu sends it."""
        self.session.tool("wmctrl", "-i", "-c", window)

    def keys(self, *keys):
        """Keys to the focused window, in one xdotool run with no delay between them."""
        self.session.tool("xdotool", "key", *keys)

    def click(self, x, y):
        self.session.tool("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")

    def park_pointer(self):
        self.session.tool("xdotool", "mousemove", "--sync", "0", "0")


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
        self.xinput = self.raw_presses_watched()
        self.presses = []  # (device, server time in ms) of each button press, as the server stamped it

    def raw_presses_watched(self):
        """Asks for XInput 2's raw button presses on the root window, which every client may
        watch beside the one that takes the presses: the server's own time stamp on each
        (what the toolkits tell double-clicks by). The extension's major opcode, or None."""
        name = b"XInputExtension"
        self.socket.sendall(struct.pack("<BxHHxx", 98, 2 + (len(name) + 3) // 4, len(name))
                            + name + b"\0" * (-len(name) % 4))
        reply = self.reply()
        if not reply[8]:
            return None
        opcode = reply[9]
        # XIQueryVersion (47): 2.2, before any other request of XInput 2.
        self.socket.sendall(struct.pack("<BBHHH", opcode, 47, 2, 2, 2))
        self.reply()
        # XISelectEvents (46) on the root, all devices (0), the mask of XI_RawButtonPress (15).
        self.socket.sendall(struct.pack("<BBHIHxxHHI", opcode, 46, 5, self.root, 1, 0, 1, 1 << 15))
        self.sync()
        return opcode

    def receive(self, size):
        data = bytearray()
        while len(data) < size:
            chunk = self.socket.recv(size - len(data))
            check(chunk, "the X server closed the connection")
            data += chunk
        return bytes(data)

    def reply(self):
        """The next reply; the events before it are read on the way (raw presses noted)."""
        while True:
            head = self.receive(32)
            check(head[0] != 0, "X error %d (request %d)" % (head[1], head[10]))
            if head[0] == 1:
                return head + self.receive(struct.unpack_from("<I", head, 4)[0] * 4)
            if head[0] & 0x7F == 35:  # a GenericEvent: XInput 2's, longer than 32 bytes
                self.receive(struct.unpack_from("<I", head, 4)[0] * 4)
                evtype, device, stamp = struct.unpack_from("<HHI", head, 8)
                if head[1] == self.xinput and evtype == 15:
                    self.presses.append((device, stamp))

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

    def move_to(self, x, y):
        """The pointer to screen point (x, y), once the server has put it there. (xdotool's
        mousemove --sync waits long for a move to where the pointer already is.)"""
        check(self.xtest is not None, "the X server has no XTEST")
        self.socket.sendall(self.fake(6, 0, x, y))
        self.await_pointer(lambda at, buttons: at == (x, y))

    def press_at(self, points):
        """A left-button press and release at each screen point, one after another, each
        event as soon as the server has carried out the one before."""
        check(self.xtest is not None, "the X server has no XTEST")
        for point in points:
            self.move_to(*point)
            self.button(True)
            self.button(False)

    def double_click(self, first, second):
        """A left-button click at screen point `first` and a second one at `second`, sent in
        one go once the pointer is at `first`: the server carries out the two clicks together,
        whatever this process is kept waiting for. Returns the milliseconds between the two
        presses by the server's time stamps, which the toolkits compare with their
        double-click time."""
        check(self.xtest is not None, "the X server has no XTEST")
        check(self.xinput is not None, "the X server has no XInput 2 to time the presses by")
        self.move_to(*first)
        seen = len(self.presses)
        self.socket.sendall(self.fake(4, 1) + self.fake(5, 1) + self.fake(6, 0, *second) + self.fake(4, 1)
                            + self.fake(5, 1))
        self.await_pointer(lambda at, buttons: at == second and not buttons & 0x100)
        self.sync()
        presses = self.presses[seen:]
        device = presses[-1][0] if presses else None
        stamps = [stamp for pressed_by, stamp in presses if pressed_by == device]
        check(len(stamps) == 2, "the X server reported %d presses for a double-click" % len(stamps))
        return (stamps[1] - stamps[0]) & 0xFFFFFFFF

    def button(self, pressed):
        """The left button pressed (or let go), once the server has done it."""
        check(self.xtest is not None, "the X server has no XTEST")
        self.socket.sendall(self.fake(4 if pressed else 5, 1))
        self.await_pointer(lambda at, buttons: bool(buttons & 0x100) == pressed)

    def await_pointer(self, ready, timeout=5.0):
        # The server takes fake input into a queue and gives a press the pointer's place
        # when it gets to it; a press sent before the last move is done can land where a
        # later move puts the pointer. So each event waits for the one before, as the
        # pointer's place and buttons show it.
        deadline = time.monotonic() + timeout
        pause = 0.0002
        while True:
            # QueryPointer (38) on the root window.
            self.socket.sendall(struct.pack("<BxHI", 38, 2, self.root))
            reply = self.reply()
            x, y, buttons = struct.unpack_from("<hhxxxxH", reply, 16)
            if ready((x, y), buttons):
                return
            check(time.monotonic() < deadline, "the X server did not carry out the fake input")
            # Mostly done at the first look; where not, the server is busy: ask less often
            # rather than take a core from it.
            time.sleep(pause)
            pause = min(pause * 2, 0.01)

    def modifiers(self):
        """The modifier and button mask of the pointer's state: Mod2 (0x10) while NumLock is on."""
        self.socket.sendall(struct.pack("<BxHI", 38, 2, self.root))
        return struct.unpack_from("<H", self.reply(), 24)[0]

    def sync(self):
        # GetInputFocus (43): its reply comes after everything sent before it has been done.
        self.socket.sendall(struct.pack("<BxH", 43, 1))
        self.reply()

    def close(self):
        self.socket.close()
