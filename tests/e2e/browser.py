"""The page in real headless Chromium, driven as a player uses it: presses and taps, keys and
screenshots through the DevTools protocol (which also gives device scale factors, a phone's
viewport and touch), the boxes found in the accessibility tree as assistive technology sees
them, and the page's own record of how the program ended (window.quenmar).

BrowserSession starts the browser (and a static server for the site, unless the page is
opened from disk); BrowserDriver is one run of the program: a fresh load of the page.
"""

import base64
import contextlib
import http.server
import json
import math
import os
import shutil
import struct
import subprocess
import threading
import urllib.parse

from board_keys import BoardView, kind_of_cell_name, ring_over
from driver import (BOARD_BY_KEYS, EARLY_FRAME, FATAL_FAULTS, HELD_START, KEYBOARD_FOCUS, MAIN_TITLE, MENUS_BY_MOUSE,
                    OFFLINE, QUEUED_INPUT, RESTART, SYNC_COMPILES_REFUSED, Driver)
from pictures import PLAIN_CANVAS
from rules import CANVAS
from session import Failure, Session, check, wait_for

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# As root, headless, and asking nothing of the network on its own account.
CHROMIUM_FLAGS = ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--disable-features=Translate,MediaRouter", "--hide-scrollbars", "--mute-audio")
ABOUT_TITLE = "关于 Quenmar游戏"
FRAME = "frame"  # how the main window is named to the scenarios
# xdotool's key names: DOM key, code, Windows key code, and the text the key types.
KEYS = {"Escape": ("Escape", "Escape", 27, ""), "Return": ("Enter", "Enter", 13, "\r"), "F4": ("F4", "F4", 115, ""),
        "Up": ("ArrowUp", "ArrowUp", 38, ""), "Down": ("ArrowDown", "ArrowDown", 40, ""),
        "Left": ("ArrowLeft", "ArrowLeft", 37, ""), "Right": ("ArrowRight", "ArrowRight", 39, ""),
        "space": (" ", "Space", 32, " "), "Tab": ("Tab", "Tab", 9, ""),
        "Home": ("Home", "Home", 36, ""), "End": ("End", "End", 35, ""),
        # The keypad, told apart by its code: with NumLock off (KP_Home...) and on (KP_7...).
        "KP_Home": ("Home", "Numpad7", 36, ""), "KP_Prior": ("PageUp", "Numpad9", 33, ""),
        "KP_Left": ("ArrowLeft", "Numpad4", 37, ""), "KP_Right": ("ArrowRight", "Numpad6", 39, ""),
        "KP_End": ("End", "Numpad1", 35, ""), "KP_Next": ("PageDown", "Numpad3", 34, ""),
        "KP_7": ("7", "Numpad7", 103, "7"), "KP_9": ("9", "Numpad9", 105, "9"), "KP_4": ("4", "Numpad4", 100, "4"),
        "KP_6": ("6", "Numpad6", 102, "6"), "KP_1": ("1", "Numpad1", 97, "1"), "KP_3": ("3", "Numpad3", 99, "3"),
        "KP_Enter": ("Enter", "NumpadEnter", 13, "\r")}
MODIFIERS = {"alt": 1, "ctrl": 2, "shift": 8}
# Run before the page's own scripts: the program's code does not finish compiling until the
# test lets it (releaseProgram()), if ever.
HOLD_BACK_PROGRAM = """
(() => {
  const instantiate = WebAssembly.instantiate;
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  Object.defineProperty(window, 'releaseProgram', { value: release });
  WebAssembly.instantiate = (...args) => released.then(() => instantiate.apply(WebAssembly, args));
})();
"""
# Run before the page's own scripts: WebAssembly as older Chromium and the WebViews built on
# it had it, refusing to compile or instantiate a module of more than 4 KB on the main
# thread synchronously (the asynchronous WebAssembly.instantiate and compile still work).
REFUSE_SYNC_COMPILE = """
(() => {
  const Limit = 4096;
  const sizes = new WeakMap();
  const { Module, Instance } = WebAssembly;
  const refuse = () => {
    throw new RangeError('WebAssembly.Compile is disallowed on the main thread, if the buffer size is larger than 4KB.');
  };
  WebAssembly.Module = function (bytes, ...rest) {
    if (bytes.byteLength > Limit) refuse();
    const module = new Module(bytes, ...rest);
    sizes.set(module, bytes.byteLength);
    return module;
  };
  Object.setPrototypeOf(WebAssembly.Module, Module);
  WebAssembly.Module.prototype = Module.prototype;
  WebAssembly.Instance = function (module, ...rest) {
    if ((sizes.get(module) || 0) > Limit) refuse();
    return new Instance(module, ...rest);
  };
  WebAssembly.Instance.prototype = Instance.prototype;
})();
"""


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        self.server.requests.append(self.path)

    def handle_one_request(self):
        # While the server is gone every request is refused: the connection closed unanswered,
        # also one the browser had kept open from before.
        if self.server.gone:
            self.close_connection = True
            return
        super().handle_one_request()


class SiteServer:
    """The site served on 127.0.0.1 from a thread of this process, as any static server would.
    Its socket stays open as long as the session, so that no other program can take its port
    while the server is "gone" (refusing every request) or serving another folder."""

    def __init__(self, site):
        self.site = site
        handler = lambda *args, **kwargs: _QuietHandler(*args, directory=self.site, **kwargs)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.httpd.requests = []
        self.httpd.gone = False
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        self.origin = "http://127.0.0.1:%d" % self.httpd.server_address[1]

    def serve(self, site):
        """Serves the folder `site` from now on, or refuses every request when it is None."""
        self.httpd.gone = site is None
        if site is not None:
            self.site = site

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join()


class BrowserSession(Session):
    """Chromium with a viewport of `viewport` CSS pixels at `device_scale` device pixels each
    (a phone's, with touch, when `touch`), showing the site at `site`."""

    kind = "browser"

    def __init__(self, work_dir, site, device_scale=1.0, viewport=(1280, 960), touch=False, from_disk=False,
                 fault_switch=False):
        self.work_dir = work_dir
        self.fault_switch = fault_switch  # the test build that can be told to meet a fatal fault
        self.site = os.path.abspath(site)
        self.device_scale = device_scale
        self.screen = viewport
        self.touch = touch
        self.from_disk = from_disk
        self.server = None
        self.driver = None

    def start(self):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        os.makedirs(self.work_dir, exist_ok=True)
        check(os.path.exists(os.path.join(self.site, "index.html")), "no site at " + self.site)
        if self.from_disk:
            self.url = "file://" + urllib.parse.quote(os.path.join(self.site, "index.html"))
            self.origin = "file://"
        else:
            self.server = SiteServer(self.site)
            self.origin = self.server.origin
            self.url = self.origin + "/index.html"
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in CHROMIUM_FLAGS:
            options.add_argument(flag)
        options.add_argument("--user-data-dir=" + os.path.join(self.work_dir, "chromium-profile"))
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        service = Service(CHROMEDRIVER, log_output=os.path.join(self.work_dir, "chromedriver.log"))
        self.driver = webdriver.Chrome(service=service, options=options)
        self.cdp("Emulation.setDeviceMetricsOverride", {
            "width": self.screen[0], "height": self.screen[1], "deviceScaleFactor": self.device_scale,
            "mobile": self.touch})
        if self.touch:
            self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.cdp("Network.enable", {})
        self.version = self.cdp("Browser.getVersion", {})["product"]
        # What the browser's own start page asked for is no business of the program's.
        self.driver.get("about:blank")
        self.requests()
        self.console_faults()

    def close(self):
        if self.driver is not None:
            with contextlib.suppress(OSError):
                self.driver.quit()
            self.driver = None
        if self.server is not None:
            self.server.close()
            self.server = None

    def cdp(self, command, arguments=None):
        return self.driver.execute_cdp_cmd(command, arguments or {})

    def script(self, code, *arguments):
        return self.driver.execute_script(code, *arguments)

    def requests(self):
        """Every address the page has asked for since the last call."""
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def console_faults(self):
        """What the page said on its console at the level of an error, since the last call."""
        return [entry["message"] for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]

    def save_screen(self, path):
        """The page as a PNG, for a failure's record; best effort."""
        from selenium.common.exceptions import WebDriverException
        with contextlib.suppress(WebDriverException, OSError):
            data = self.cdp("Page.captureScreenshot", {"format": "png"})["data"]
            with open(path, "wb") as picture:
                picture.write(base64.b64decode(data))


class BrowserDriver(Driver):
    """One run of the program: the page loaded afresh. `scale` is the device pixels a canvas
    pixel takes on each side where that is a whole number (else 1, and presses aim inside
    each canvas pixel's share of the screen). A box holds the whole page: the frame's close
    button takes no press under it."""

    features = frozenset((RESTART, MENUS_BY_MOUSE, QUEUED_INPUT, KEYBOARD_FOCUS, SYNC_COMPILES_REFUSED, EARLY_FRAME,
                           HELD_START, BOARD_BY_KEYS))
    closings = ("Escape", "close request")
    about_title = ABOUT_TITLE

    @classmethod
    def features_in(cls, session):
        # Served, the page is kept for offline play; opened from disk it is not.
        return (cls.features | ({FATAL_FAULTS} if session.fault_switch else set())
                | (set() if session.from_disk else {OFFLINE}))

    def __init__(self, session, target, processes, launch):
        super().__init__(session, target, processes, launch)
        self.window = FRAME
        # The run before read everything its page said and asked for when it left the page.
        left = session.console_faults() + self.foreign(session.requests())
        check(not left, "before the page was loaded the browser had from an earlier one: %s" % left)
        self.console = []
        self.late = None  # what the page did after the end was checked, once it has been left
        self.final_state = None
        session.driver.get(session.url)
        self.wait_running()

    def wait_running(self):
        wait_for("the program's window", self.running, timeout=self.start_timeout)
        geometry = self.session.script(
            "const r = document.querySelector('.frame:not(#frame-shell) canvas').getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height, window.devicePixelRatio];")
        self.rect, self.device_scale = geometry[:4], geometry[4]
        blocks = self.rect[2] * self.device_scale / CANVAS[0]
        self.blocks = blocks  # device pixels a canvas pixel takes (may be less than one on a phone)
        self.scale = round(blocks) if abs(blocks - round(blocks)) < 1e-6 and round(blocks) >= 1 else 1
        wait_for("the plain grey board canvas", lambda: self.canvas_or_none() == PLAIN_CANVAS)

    # -- the canvas

    def canvas(self):
        """The canvas's own pixels, as RGB rows."""
        data = self.session.script("""
            const canvas = document.querySelector('.frame:not(#frame-shell) canvas');
            if (!canvas) return null;
            const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            const parts = [];
            for (let start = 0; start < rgba.length; start += 4 * 8192) {
              const end = Math.min(rgba.length, start + 4 * 8192);
              let text = '';
              for (let i = start; i < end; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
              parts.push(text);
            }
            return btoa(parts.join(''));""")
        check(data is not None, "the page shows no canvas")
        return base64.b64decode(data)

    def check_screen(self, ring=None):
        """The screen shows the canvas's pixels: at a whole number of device pixels a canvas
        pixel, each as a block of that many, all of one colour. (Where the layout puts the
        canvas between device pixels, the browser snaps it to them: the blocks are looked for
        within a device pixel or two of the layout's place.) With `ring`, the board focus's
        ring shows over that cell's box as well, and nothing else over the canvas."""
        if self.blocks < 1 or abs(self.blocks - round(self.blocks)) > 1e-6:
            check(ring is None, "no whole blocks to find the ring's pixels in")
            return  # scaled down to fit a phone: no whole blocks to check
        s = round(self.blocks)
        dpr = self.device_scale
        left, top, width, height = self.rect
        x0, y0 = math.floor(left) - 1, math.floor(top) - 1
        clip = {"x": x0, "y": y0, "width": math.ceil(left + width) + 1 - x0,
                "height": math.ceil(top + height) + 1 - y0, "scale": 1}
        shown = (round(clip["width"] * dpr), round(clip["height"] * dpr))
        taken_width, taken_height, raw = self.screen_pixels(clip)
        check((taken_width, taken_height) == shown and len(raw) == shown[0] * shown[1] * 3,
              "the screenshot is not %d x %d device pixels" % shown)
        canvas = self.canvas() if ring is None else ring_over(self.canvas(), ring)
        rows = [b"".join(canvas[(y * CANVAS[0] + x) * 3:(y * CANVAS[0] + x) * 3 + 3] * s for x in range(CANVAS[0]))
                for y in range(CANVAS[1])]
        row_bytes = shown[0] * 3
        near = (round((left - x0) * dpr), round((top - y0) * dpr))
        for dy in sorted(range(shown[1] - CANVAS[1] * s + 1), key=lambda d: abs(d - near[1])):
            for dx in sorted(range(shown[0] - CANVAS[0] * s + 1), key=lambda d: abs(d - near[0])):
                if all(raw[(dy + y) * row_bytes + dx * 3:(dy + y) * row_bytes + (dx + CANVAS[0] * s) * 3] == rows[y // s]
                       for y in range(CANVAS[1] * s)):
                    return
        raise Failure("the screen does not show the canvas%s as blocks of %d x %d device pixels near its place" % (
            "" if ring is None else " with the ring over cell %d" % ring, s, s))

    def check_screen_with_ring(self, cell):
        self.check_screen(ring=cell)

    # -- input

    def point(self, pixel, within=None):
        """The page point (CSS pixels) of canvas pixel `pixel`: its centre, or its first
        (within 0) or last device pixel (any other within) where a pixel takes several."""
        left, top, width, height = self.rect
        per_pixel = width * self.device_scale / CANVAS[0]

        def along(start, index):
            device = start * self.device_scale + index * per_pixel
            if within is None:
                device += per_pixel / 2
            elif within == 0:
                device += min(0.5, per_pixel * 0.1)
            else:
                device += per_pixel - min(0.5, per_pixel * 0.1)
            return device / self.device_scale
        return along(left, pixel[0]), along(top, pixel[1])

    def press_at(self, point, count=1):
        """A left press and release, or a tap, at a page point; `count` is the click count
        the browser reports (2 for the second of a double-click)."""
        x, y = point
        if self.session.touch:
            touch = [{"x": x, "y": y, "radiusX": 1, "radiusY": 1, "force": 1}]
            self.session.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": touch})
            self.session.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
            return
        self.session.cdp("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        for kind in ("mousePressed", "mouseReleased"):
            self.session.cdp("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": "left", "buttons": 1 if kind == "mousePressed" else 0,
                "clickCount": count})

    def click(self, pixel, repeat=1, within=None):
        for count in range(1, repeat + 1):
            self.press_at(self.point(pixel, within), count)

    def double_click_between(self, first, second):
        self.press_at(self.point(first, within=1), 1)
        self.press_at(self.point(second, within=0), 2)

    def press_fast(self, pixels):
        for pixel in pixels:
            self.press_at(self.point(pixel), 1)

    def keys(self, *keys):
        """Keys in xdotool's names ("alt+f", "shift+Escape", "Return"), each pressed and let go."""
        for combination in keys:
            *held, name = combination.split("+")
            modifiers = sum(MODIFIERS[m.lower()] for m in held)
            if name in KEYS:
                key, code, virtual, text = KEYS[name]
                text = text if not modifiers else ""
            else:
                check(len(name) == 1 and name.isalpha(), "no such key " + name)
                key, code, virtual = name.lower(), "Key" + name.upper(), ord(name.upper())
                text = key if not modifiers else ""
            common = {"modifiers": modifiers, "key": key, "code": code, "windowsVirtualKeyCode": virtual}
            self.session.cdp("Input.dispatchKeyEvent", dict(common, type="keyDown" if text else "rawKeyDown",
                                                            text=text))
            self.session.cdp("Input.dispatchKeyEvent", dict(common, type="keyUp"))

    def activate(self):
        pass  # the page is the only window; it keeps the keyboard

    def focus(self, window):
        if window == FRAME:
            self.session.script("if (document.activeElement) document.activeElement.blur();")
        else:
            self.session.script("document.getElementById(arguments[0]).querySelector('.ok').focus();", window)

    def has_focus(self, window):
        inside = self.session.script(
            "const a = document.activeElement; const d = a && a.closest('dialog'); return d ? d.id : null;")
        return inside == (None if window == FRAME else window)

    def is_active(self):
        return True

    def request_close(self, window=None):
        """A real click on the close button of the frame's title bar."""
        self.press_on("return document.querySelector('.frame:not(#frame-shell) .title-bar .close');", "close button on the frame")

    def late_close_event(self, box):
        """The close event the browser sends a task after a dialog has closed, sent to the
        dialog `box` now, as if it had come after the input since (which may have shown the
        dialog again). Handled before this returns."""
        self.session.script("document.getElementById(arguments[0]).dispatchEvent(new Event('close'));", box)

    # -- what the accessibility tree shows

    def accessible(self):
        """The page's accessibility tree as nodes that are not ignored: role, name,
        description, properties, DOM id."""
        nodes = self.session.cdp("Accessibility.getFullAXTree")["nodes"]
        found = []
        for node in nodes:
            if node.get("ignored"):
                continue
            found.append({
                "role": node.get("role", {}).get("value"),
                "name": node.get("name", {}).get("value"),
                "description": node.get("description", {}).get("value"),
                "properties": {p["name"]: p.get("value", {}).get("value") for p in node.get("properties", [])},
                "node": node.get("backendDOMNodeId"),
            })
        return found

    def board_view(self):
        """The grid in Chromium's accessibility tree (its rows and cells in order, each cell
        read only from its name), the focused and the selected cell, the board's name and
        description, and the text of the live region; then WebDriver's computed role and
        name of the element that has the keyboard."""
        nodes = self.session.cdp("Accessibility.getFullAXTree")["nodes"]
        by_id = {node["nodeId"]: node for node in nodes}
        role = lambda node: node.get("role", {}).get("value")
        name = lambda node: node.get("name", {}).get("value")
        properties = lambda node: {p["name"]: p.get("value", {}).get("value") for p in node.get("properties", [])}

        def below(node, wanted):
            """The nodes of role `wanted` under `node`, in order, not looking inside them."""
            found = []
            for child in node.get("childIds", []):
                child = by_id.get(child)
                if child is None:
                    continue
                if role(child) == wanted and not child.get("ignored"):
                    found.append(child)
                else:
                    found += below(child, wanted)
            return found

        def text(node):
            return "".join(name(child) or "" for child in below(node, "StaticText"))

        grids = [node for node in nodes if role(node) == "grid" and not node.get("ignored")]
        check(len(grids) == 1, "%d grids in the accessibility tree" % len(grids))
        rows = below(grids[0], "row")
        check(len(rows) == 11, "the grid has %d rows" % len(rows))
        kinds, focused, selected = {}, [], []
        for row_number, row in enumerate(rows, 1):
            cells = below(row, "gridcell")
            check(len(cells) == 11, "row %d of the grid has %d cells" % (row_number, len(cells)))
            for column, node in enumerate(cells, 1):
                cell = (row_number - 1) * 11 + column
                kinds[cell] = kind_of_cell_name(name(node), row_number, column)
                held = properties(node)
                if held.get("focused"):
                    focused.append(cell)
                if held.get("selected"):
                    selected.append(cell)
        check(len(focused) <= 1 and len(selected) <= 1, "cells focused %s, selected %s" % (focused, selected))
        statuses = [node for node in nodes if role(node) == "status" and not node.get("ignored")]
        check(len(statuses) == 1, "%d live regions (status) in the accessibility tree" % len(statuses))
        live = properties(statuses[0])
        check(live.get("live") == "polite", "the live region is %r, not polite" % live.get("live"))
        keyboard = self.session.driver.switch_to.active_element
        return BoardView(kinds, focused[0] if focused else None, selected[0] if selected else None,
                         name(grids[0]), grids[0].get("description", {}).get("value"), text(statuses[0]),
                         (keyboard.aria_role, keyboard.accessible_name))

    def element_id(self, backend_node):
        described = self.session.cdp("DOM.describeNode", {"backendNodeId": backend_node})["node"]
        attributes = described.get("attributes", [])
        return dict(zip(attributes[0::2], attributes[1::2])).get("id")

    def boxes(self, title):
        """The dialogs (or, for the main window's title, the frame) showing with that title."""
        if title == MAIN_TITLE:
            return [FRAME] if self.session.script("return !!document.querySelector('.frame:not(#frame-shell)')") else []
        return [self.element_id(node["node"]) for node in self.accessible()
                if node["role"] == "dialog" and node["name"] == title]

    def error_boxes(self):
        """The error box of a fatal fault: a dialog titled as the program is."""
        return [self.element_id(node["node"]) for node in self.accessible()
                if node["role"] == "dialog" and node["name"] == MAIN_TITLE]

    def dialog_node(self, box):
        for node in self.accessible():
            if node["role"] == "dialog" and node["node"] and self.element_id(node["node"]) == box:
                return node
        raise Failure("no dialog %s in the accessibility tree" % box)

    def focused(self):
        """As the accessibility tree says (the page itself counts as focused along with it)."""
        for node in self.accessible():
            if node["properties"].get("focused") and node["role"] != "RootWebArea":
                return node["role"], node["name"]
        return None

    def box_text(self, box):
        return self.dialog_node(box)["description"]

    def check_outcome_box(self, box, text):
        """The dialog as assistive technology finds it: modal, its text the outcome's."""
        node = self.dialog_node(box)
        check(node["properties"].get("modal"), "the outcome box is not modal")
        check(node["description"] == text, "the outcome box says %r, not %r" % (node["description"], text))

    def closes_under(self, title):
        return False

    def box_pixels(self, box):
        """The dialog's rectangle as the browser paints it."""
        place = self.session.script(
            "const r = document.getElementById(arguments[0]).getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height];", box)
        clip = dict(zip(("x", "y", "width", "height"), place), scale=1)
        return self.session.cdp("Page.captureScreenshot", {"format": "png", "clip": clip})["data"]

    def press_on_window(self, part, box):
        """A real press on the canvas's corner, the menu bar's first title or the frame's
        title: a modal dialog leaves all of them bare, and takes them itself."""
        if part == "board":
            self.press_at(self.point((2, 2)))
        else:
            selector = {"menu bar": ".frame .menu-bar [role=menuitem]", "title bar": ".frame .title-bar h1"}[part]
            self.press_on("return document.querySelector('%s');" % selector, part)

    def settle(self, box):
        """Nothing to wait for: the browser answers a dispatched press once the page has
        handled it."""

    def box_is_modal(self, box):
        return bool(self.dialog_node(box)["properties"].get("modal"))

    def screen_canvas(self):
        """What the screen shows where the canvas is, in device pixels: the canvas's own
        pixels (canvas()) are kept by the browser whatever the page shows of them."""
        left, top, width, height = self.rect
        return self.screen_pixels({"x": left, "y": top, "width": width, "height": height, "scale": 1})

    def minimise_and_restore(self):
        """The page hidden behind another (blank) tab and shown again."""
        other = self.session.cdp("Target.createTarget", {"url": "about:blank"})["targetId"]
        wait_for("the page to be hidden", lambda: self.session.script("return document.visibilityState") == "hidden")
        self.session.cdp("Target.closeTarget", {"targetId": other})
        self.session.cdp("Page.bringToFront")
        wait_for("the page to show again", lambda: self.session.script("return document.visibilityState") == "visible")

    @contextlib.contextmanager
    def another_window_active(self):
        raise Failure("a page has no other windows beside it")
        yield

    def uncover_board(self, box):
        pass  # the canvas's own pixels are read, whatever the dialog covers

    def check_window_settings(self):
        """The frame as a player and a screen reader find it: its title bar, menu bar and
        canvas with their roles and names, no maximise button, the page named and iconned."""
        script = self.session.script
        check(script("return document.title") == "Quenmar", "the page's title is not Quenmar")
        icon = script("const l = document.querySelector('link[rel=icon]'); return l && l.href")
        check(icon and icon.endswith("quenmar-32.png"), "the page's icon is not the program's: %s" % icon)
        check(script("return document.querySelector('.frame:not(#frame-shell) .title-bar h1').textContent") == "Quenmar",
              "the title bar does not say Quenmar")
        buttons = script("return [...document.querySelectorAll('.frame:not(#frame-shell) .title-bar button')]"
                         ".map(b => b.getAttribute('aria-label'))")
        check(buttons == ["关闭"], "the title bar's buttons are %s, not only the close button" % buttons)
        nodes = self.accessible()
        roles = [(node["role"], node["name"]) for node in nodes]
        for wanted in (("menubar", "菜单栏"), ("menuitem", "游戏(F)"), ("menuitem", "帮助(H)"), ("grid", "棋盘")):
            check(wanted in roles, "the accessibility tree has no %s named %s" % wanted)
        check(("region", "Quenmar") in roles,
              "the frame is not named Quenmar in the accessibility tree")
        left, top, width, height = self.rect
        # The rectangle comes from single-precision layout: compared as a ratio, not as products.
        check(abs(height / width - CANVAS[1] / CANVAS[0]) < 1e-6, "the canvas is not shown at its own shape")
        # The whole frame shows on the page, however small; where the page has room for it at
        # the screen's whole blocks (one device pixel a canvas pixel or more), it has them.
        frame = script("const r = document.querySelector('.frame:not(#frame-shell)').getBoundingClientRect();"
                       "return [r.left, r.top, r.right, r.bottom, innerWidth, innerHeight];")
        check(frame[0] >= 0 and frame[1] >= 0 and frame[2] <= frame[4] + 0.5 and frame[3] <= frame[5] + 0.5,
              "the frame %s does not fit the page of %s x %s" % (frame[:4], frame[4], frame[5]))
        around = (frame[2] - frame[0] - width, frame[3] - frame[1] - height)
        wanted = next((b for b in range(max(1, int(self.device_scale)), 0, -1)
                       if all(around[i] + CANVAS[i] * b / self.device_scale <= frame[4 + i] for i in (0, 1))), None)
        if wanted is not None:
            check(abs(self.blocks - wanted) < 1e-6,
                  "a canvas pixel takes %.3f device pixels at a device scale of %s" % (self.blocks, self.device_scale))

    # -- the program's life

    def state(self):
        """The page's record of the program: its exit status and how many exit routines ran
        (both read from the program as it ended)."""
        return self.session.script("return [quenmar.exitStatus, quenmar.exitRoutinesRun]")

    def running(self):
        """As a player tells: the frame shows, and the icon that starts the program does not."""
        return self.session.script(
            "const frame = document.querySelector('.frame:not(#frame-shell) canvas'), icon = document.getElementById('launcher');"
            "return !!frame && frame.getClientRects().length > 0 && !!icon && icon.hidden;")

    def ended(self):
        """The frame gone and the program's icon shown in its place."""
        return self.session.script(
            "const icon = document.getElementById('launcher');"
            "return !document.querySelector('.frame:not(#frame-shell)') && !!icon && !icon.hidden && icon.getClientRects().length > 0;")

    def exit_status(self):
        try:
            wait_for("the frame to go and the icon to show", self.ended, timeout=self.exit_timeout)
        except Failure:
            raise Failure("the program is still running") from None
        return self.state()[0]

    def stop(self):
        """Leaves the page, so that nothing of it can act any more, and reads what it said
        and asked for up to then (late_faults)."""
        from selenium.common.exceptions import WebDriverException
        if self.late is not None:
            return
        session = self.session
        self.late = []
        try:
            with contextlib.suppress(WebDriverException):  # a page that cannot say ran no exit routine
                self.final_state = self.state()
            late_console, requests = session.console_faults(), session.requests()
            session.driver.get("about:blank")
            late_console += session.console_faults()
            requests += session.requests()
        except WebDriverException as error:
            self.late.append("the page could not be left: %s" % error)
            return
        self.console += late_console
        if late_console:
            self.late.append("the page said after its end was checked: %s" % " | ".join(late_console))
        foreign = self.foreign(requests)
        if foreign:
            self.late.append("requests outside the page's own files: %s" % foreign)

    def late_faults(self):
        return list(self.late or ())

    def output(self):
        return "\n".join(self.console)

    def faults(self):
        self.console += self.session.console_faults()
        return list(self.console)

    def leftovers(self):
        """The exit routines ran once after a closing and never after a fatal fault; no box
        stayed open; the page asked for nothing outside its own files."""
        found = []
        status, routines = self.state() if self.late is None else self.final_state or (None, None)
        if routines != {0: 1, -1: 0}.get(status):
            found.append("%s exit routines run after exit status %s" % (routines, status))
        if self.late is None and self.ended():
            shown = self.session.script("return [...document.querySelectorAll('dialog[open]')].map((d) => d.id)")
            if shown:
                found.append("boxes still open after the end: %s" % shown)
        foreign = self.foreign(self.session.requests()) if self.late is None else []
        if foreign:
            found.append("requests outside the page's own files: %s" % foreign)
        return found

    def foreign(self, urls):
        """Those of `urls` outside the page's own files."""
        origin = self.session.origin
        return [url for url in urls if not (url.startswith(origin + "/") or url.startswith("data:")
                                            or (origin == "file://" and url.startswith("file://")))]

    def press_on(self, script, what):
        """A real press on the middle of the element `script` returns."""
        place = self.session.script(
            "const e = (() => { %s })(); if (!e) return null;"
            "const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];" % script)
        check(place is not None, "the page shows no " + what)
        mouse = self.session.touch
        self.session.touch = False
        try:
            self.press_at(place)
        finally:
            self.session.touch = mouse

    def choose_menu_by_mouse(self, index):
        """Opens menu `index` of the menu bar with a press on its title, then chooses its item."""
        self.press_on("return document.querySelectorAll('.frame:not(#frame-shell) .menu-bar [role=menuitem]')[%d];" % index,
                      "menu title %d" % index)
        wait_for("the menu to open", lambda: self.session.script(
            "return !document.querySelectorAll('.frame:not(#frame-shell) [role=menu]')[%d].hidden" % index))
        self.press_on("return document.querySelectorAll('.frame:not(#frame-shell) [role=menu]')[%d].querySelector('[role=menuitem]');"
                      % index, "menu item %d" % index)

    # -- where WebAssembly compiles only asynchronously

    def screens_before_and_after_start(self):
        session = self.session
        self.start_held()
        before = self.screen_pixels()
        session.driver.get(session.url)
        self.wait_running()
        # Where the page scales the frame down, or a canvas pixel is no whole number of device
        # pixels, the frame is laid out by the program alone.
        whole = abs(self.device_scale - round(self.device_scale)) < 1e-6
        return before, self.screen_pixels(), whole and self.scale == round(self.device_scale)

    def start_held(self):
        """The page loaded afresh, its program's code held before it has compiled; returns
        once the page has started the program (its listeners for keys are there)."""
        session = self.session
        with self.script_before_page(HOLD_BACK_PROGRAM):
            session.driver.get(session.url)
            wait_for("the page to wait for its program's code",
                     lambda: session.script("return document.readyState === 'complete' && !!window.quenmar && quenmar.running"))

    def starting(self):
        """The page is waiting for its program: nobody has taken the window over, and no
        program has ended. (DevTools answers an input event once the page has handled it, so
        what this reads after keys is how the page took them.)"""
        return self.session.script(
            "return !!window.quenmar && quenmar.running && !document.querySelector('.frame:not(#frame-shell)');")

    def release_start(self):
        self.session.script("releaseProgram();")
        self.wait_running()

    def screen_pixels(self, clip=None):
        """(width, height, RGB bytes) of the page as shown, or of `clip` of it, in device pixels."""
        shot = base64.b64decode(self.session.cdp(
            "Page.captureScreenshot", {"format": "png", **({"clip": clip} if clip else {})})["data"])
        width, height = struct.unpack(">II", shot[16:24])  # the PNG's header chunk
        raw = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=shot, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, check=True, timeout=60).stdout
        return width, height, raw

    @contextlib.contextmanager
    def script_before_page(self, source):
        """`source` runs before the page's own scripts in every load inside the block."""
        added = self.session.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": source})
        try:
            yield
        finally:
            self.session.cdp("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]})

    def restart_refusing_sync_compiles(self):
        with self.script_before_page(REFUSE_SYNC_COMPILE):
            self.session.driver.get(self.session.url)
            self.wait_running()

    # -- offline play (served pages only)

    def wait_kept_offline(self):
        """Until the service worker controls the page and keeps every file of the site (but
        its own script, which the browser keeps itself)."""
        site = self.session.site
        files = {name for name in os.listdir(site)
                 if os.path.isfile(os.path.join(site, name)) and name != "service-worker.js"}
        script = ("return navigator.serviceWorker.getRegistration().then((r) => r && r.active && navigator.serviceWorker"
                  ".controller ? caches.open('quenmar').then((kept) => kept.keys())"
                  ".then((keys) => keys.map((k) => new URL(k.url).pathname.slice(1))) : [])")
        wait_for("the service worker to keep the site's files",
                 lambda: files <= set(self.session.script(script) or []), timeout=20)

    def installability_errors(self):
        return self.session.cdp("Page.getInstallabilityErrors")["installabilityErrors"]

    # The change serve("changed") publishes: a mark in the page.
    CHANGED_MARK = '<meta name="published" content="changed">'

    def serve(self, what):
        """The site at the same address, or a copy with a changed page, or nothing."""
        session = self.session
        if what == "changed":
            changed = os.path.join(self.session.work_dir, "changed-site")
            shutil.rmtree(changed, ignore_errors=True)
            shutil.copytree(session.site, changed)
            page = os.path.join(changed, "index.html")
            with open(page, encoding="utf-8") as file:
                text = file.read()
            with open(page, "w", encoding="utf-8") as file:
                file.write(text.replace("<head>", "<head>\n" + self.CHANGED_MARK, 1))
            session.server.serve(changed)
        else:
            session.server.serve(session.site if what == "as built" else None)

    def visit_again(self):
        """Nothing of the page is left in the browser's memory or its HTTP cache to be taken
        without asking, as after the browser has been closed: whatever the service worker
        does not answer has to come from the network."""
        self.session.cdp("Network.setCacheDisabled", {"cacheDisabled": True})
        try:
            self.session.driver.get(self.session.url)
        finally:
            self.session.cdp("Network.setCacheDisabled", {"cacheDisabled": False})
        self.wait_running()

    def shows_change(self):
        return self.session.script("return !!document.querySelector('meta[name=published][content=changed]')")

    def make_fault(self, which):
        """Tells the test build of the page to make the program meet fatal fault `which`."""
        self.session.script("setTimeout(() => quenmar.program._quenmar_fault(arguments[0]));", which)

    def restart_from_icon(self):
        """After the end: the icon the page shows starts the program afresh."""
        self.press_on("const b = document.getElementById('launcher'); return b.hidden ? null : b;",
                      "icon to start the program again")
        self.wait_running()

