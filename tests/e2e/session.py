#!/usr/bin/env python3
"""Display sessions for the end-to-end tests: a private X server (Xvfb) with a window
manager (openbox); Wayland compositors nested in one (Weston, sway); and the processes
started on them, each stopped on every path.

As a command, runs another command inside a fresh session and returns its status:
    session.py [--screen 1600x1200] [--work-dir DIR] -- COMMAND [ARGUMENTS...]
(the Win32 window tests use this: a Windows program under Wine needs a display and a window
manager to take the keyboard focus).
"""

import argparse
import contextlib
import glob
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ beside the sources


class Failure(Exception):
    """A check of the program failed, or the session could not be set up."""


def check(condition, message):
    if not condition:
        raise Failure(message)


class Known:
    """The failures a row is marked to meet (run.py --known-failure ID=MESSAGE), each named
    by its message. A check made through check_known() that fails with one of them is noted
    and the row goes on, so that what follows it is still checked; any other failure ends
    the row as always."""

    def __init__(self, messages=()):
        self.messages = tuple(messages)
        self.met = []

    def check(self, condition, message):
        if condition:
            return
        if message not in self.messages:
            raise Failure(message)
        if message not in self.met:
            self.met.append(message)


_known = Known()  # the row being run's; run.py sets it for each attempt


@contextlib.contextmanager
def known_failures(messages):
    """The failures the checks inside may meet and go on past; yields the Known that notes
    which of them were met."""
    global _known
    outer, _known = _known, Known(messages)
    try:
        yield _known
    finally:
        _known = outer


def check_known(condition, message):
    """A check the row can go on past when its failure is one the row is marked to meet:
    for checks that leave the program fit for the rest of the row."""
    _known.check(condition, message)


def wait_for(what, probe, timeout=10.0, interval=0.05):
    """Polls probe() until it returns something true, and returns that; fails after timeout
    seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


class Processes:
    """Processes started for a session or a test, their output in files of `log_dir` (never
    in a pipe nobody reads), all stopped when the context ends, however it ends."""

    def __init__(self, log_dir):
        self.log_dir = log_dir
        self.started = []
        os.makedirs(log_dir, exist_ok=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop_all()

    def start(self, name, command, env, **options):
        """Starts `command`; its standard output and error go to <log_dir>/<name>.log."""
        log_path = os.path.join(self.log_dir, name + ".log")
        with open(log_path, "wb") as log:
            process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                       stderr=subprocess.STDOUT, **options)
        process.log_path = log_path
        self.started.append(process)
        return process

    def stop_all(self):
        while self.started:
            stop(self.started.pop())


def stop(process, grace=5.0):
    """Ends `process`: asked first, killed when it does not go within `grace` seconds."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def unread_bytes(pid):
    """What waits unread in the sockets of process `pid` (the receive queues `ss` lists)."""
    listing = subprocess.run(["ss", "--unix", "--processes", "--no-header"], capture_output=True, text=True,
                             check=True).stdout
    owned = [line.split() for line in listing.splitlines() if ",pid=%d," % pid in line]
    check(owned, "process %d has no sockets to read from" % pid)
    return sum(int(fields[2]) for fields in owned)


@contextlib.contextmanager
def held_still(process, events, event_bytes):
    """Process stopped while the body sends it `events` window-system events of at least
    `event_bytes` each, and let go once they all wait unread in its sockets: it then reads
    them in one go, as a program a busy machine kept from running would."""
    os.kill(process.pid, signal.SIGSTOP)
    try:
        before = unread_bytes(process.pid)
        yield
        wait_for("%d events to wait unread for process %d" % (events, process.pid),
                 lambda: unread_bytes(process.pid) >= before + events * event_bytes)
    finally:
        os.kill(process.pid, signal.SIGCONT)


def read_log(process):
    with open(process.log_path, "rb") as log:
        return log.read().decode(errors="replace")


def clean_environment():
    """This process's environment without another display, session bus or toolkit setting
    that could leak into the programs under test."""
    return {key: value for key, value in os.environ.items()
            if not key.startswith(("QT_", "WAYLAND_", "XDG_RUNTIME"))
            and key not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY")}


class Session:
    """Something started for the tests as a whole (a display, a browser): a context manager
    that stops whatever start() got going, also when start() itself fails half-way."""

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self):
        raise NotImplementedError

    def close(self):
        raise NotImplementedError


class XSession(Session):
    """Xvfb on a free display number with openbox managing its windows (unless it holds a
    nested compositor, which manages its own). `env` is what a client needs to reach it.
    Usable as a context manager; everything it started is stopped on the way out, also when
    it never got ready."""

    kind = "x11"
    window_manager = True

    def __init__(self, work_dir, screen=(1024, 768), scale=1, fault_switch=False, desktop_settings=None):
        self.work_dir = work_dir
        self.screen = screen
        self.scale = scale  # screen pixels a canvas pixel takes on each side (Windows' DPI)
        self.fault_switch = fault_switch  # the program is the test build that can be told to meet a fatal fault
        self.desktop_settings = desktop_settings or {}  # what the desktop tells its programs (QT_SCALE_FACTOR)
        self.processes = Processes(os.path.join(work_dir, "session"))
        self.env = None  # what the program under test runs with
        self.x_env = None  # what the X tools run with
        self.display = None
        self.x = None

    def start(self):
        read_end, write_end = os.pipe()
        try:
            xvfb = self.processes.start(
                "xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % self.screen,
                         "-nolisten", "tcp", "-noreset"], clean_environment(), pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            number = b""
            deadline = time.monotonic() + 20
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
                check(ready and xvfb.poll() is None, "Xvfb did not start: " + read_log(xvfb))
                chunk = os.read(read_end, 16)
                check(chunk, "Xvfb did not start: " + read_log(xvfb))
                number += chunk
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.display = ":" + number.decode().strip()
        runtime = os.path.join(self.work_dir, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        os.chmod(runtime, 0o700)
        self.env = clean_environment()
        self.env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime,
                        LANG="C.UTF-8", LC_ALL="C.UTF-8", **self.desktop_settings)
        self.x_env = self.env
        if not self.window_manager:
            return
        openbox = self.processes.start("openbox", ["openbox", "--sm-disable"], self.env)

        def managed():
            check(openbox.poll() is None, "openbox ended: " + read_log(openbox))
            return "window id" in self.tool("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check_status=False)
        wait_for("the window manager", managed, timeout=20)

    def close(self):
        if self.x is not None:
            self.x.close()
            self.x = None
        self.processes.stop_all()
        if self.display:
            wait_for_wine_desktop_to_go(self.display)

    def tool(self, *command, check_status=True, binary=False, timeout=30, none_found=None):
        """Runs a tool against this session; its standard output, as text unless `binary`.
        `none_found` is the status with which the tool says it found nothing (xdotool
        search's 1): taken as an empty answer only when the tool said nothing else, so that
        its failures do not read as "nothing there"."""
        result = subprocess.run(command, env=self.x_env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=timeout)
        nothing = (none_found is not None and result.returncode == none_found and not result.stdout.strip()
                   and not result.stderr.strip())
        if check_status and result.returncode != 0 and not nothing:
            raise Failure("%s failed (status %d): %s" % (" ".join(command), result.returncode,
                                                          result.stderr.decode(errors="replace")))
        return result.stdout if binary else result.stdout.decode(errors="replace")

    def connection(self):
        """The test's own X connection (x11.XConnection), made on first use."""
        if self.x is None:
            from x11 import XConnection
            self.x = XConnection(self.display)
        return self.x

    def save_screen(self, path):
        """The whole screen as a PNG, for a failure's record; best effort."""
        subprocess.run(["import", "-window", "root", path], env=self.x_env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)


WESTON_INI = """[core]
idle-time=0

[shell]
panel-position=none
locking=false
background-color=0xff204060
animation=none
close-animation=none
startup-animation=none
focus-animation=none
"""


def wayland_client_environment(runtime, socket):
    """What a Wayland client needs to reach the compositor listening on `socket`, and
    nothing that would let Qt fall back to X11."""
    env = clean_environment()
    env.update(WAYLAND_DISPLAY=socket, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="wayland", LANG="C.UTF-8",
               LC_ALL="C.UTF-8")
    return env


class WestonSession(XSession):
    """Weston on its X11 backend, its output a window at the top-left corner of a private
    Xvfb: the X tools read its output and their pointer and keys reach it. `output` is
    Weston's output in its own (logical) pixels, each `scale` x `scale` screen pixels; `env`
    is what a Wayland client needs to reach it. Weston's debug protocol is on: its scene
    graph says where every window is.

    Weston takes the pointer's place from X only when the pointer comes into its window and
    follows it by the moves in between, which can drift; so the screen is a strip wider and
    higher than the output, and `outside` is a point there: the pointer parked there comes
    in afresh, at its exact place, with the next click."""

    kind = "weston"
    # Keys go to Weston, not to a window manager around it (whose Alt+F4 would close it).
    window_manager = False
    strip = 16  # screen pixels beside and below Weston's window

    def __init__(self, work_dir, output=(1024, 768), scale=1, fault_switch=False):
        super().__init__(work_dir, (output[0] * scale + self.strip, output[1] * scale + self.strip), scale,
                         fault_switch)
        self.output = output
        self.outside = (output[0] * scale + self.strip // 2, output[1] * scale + self.strip // 2)

    def start(self):
        super().start()
        config = os.path.join(self.work_dir, "weston.ini")
        with open(config, "w") as ini:
            ini.write(WESTON_INI)
        # The X session's runtime directory is private already (none is set for root).
        runtime = self.x_env["XDG_RUNTIME_DIR"]
        weston = self.processes.start(
            "weston", ["weston", "--backend=x11-backend.so", "--use-pixman",
                       "--width=%d" % self.output[0], "--height=%d" % self.output[1], "--scale=%d" % self.scale,
                       "--socket=wayland-quenmar", "--idle-time=0", "--debug", "--config=" + config], self.x_env)
        self.env = wayland_client_environment(runtime, "wayland-quenmar")

        def ready():
            check(weston.poll() is None, "Weston ended: " + read_log(weston))
            return "Output 0" in self.scene_graph(check_status=False)
        wait_for("Weston", ready, timeout=30)
        # With no window manager the keys go where X's focus is: Weston's window, also while
        # the pointer is parked outside it.
        window = re.search(r"x11 output .*, window id (\d+)", read_log(weston))
        check(window, "Weston does not say which is its X window")
        self.tool("xdotool", "windowfocus", "--sync", window.group(1))
        self.connection().move_to(*self.outside)

    def scene_graph(self, check_status=True):
        """Weston's own account of what it shows: outputs, layers, and every view with its
        role, client, title and place."""
        result = subprocess.run(["weston-debug", "scene-graph"], env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        check(not check_status or result.returncode == 0,
              "weston-debug failed: " + result.stderr.decode(errors="replace"))
        return result.stdout.decode(errors="replace")


class SwaySession(XSession):
    """sway on its X11 backend, its output a window filling a private Xvfb, run as an
    unprivileged user (sway refuses to start as root) on a runtime directory of that
    user's. `env` is what a Wayland client needs to reach it; swaymsg (msg) asks it where
    windows are and sends its close request."""

    kind = "sway"
    window_manager = False
    user = 65534  # nobody
    scale = 1
    output = (1024, 768)  # wlroots' window on X, at the X screen's top-left corner

    def __init__(self, work_dir):
        super().__init__(work_dir, self.output)
        self.ipc = None

    def start(self):
        super().start()
        runtime = os.path.join(self.work_dir, "sway-runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        os.chmod(runtime, 0o700)
        os.chown(runtime, self.user, self.user)
        # Where sway, as its user, can read it: the runtime directory.
        config = os.path.join(runtime, "config")
        with open(config, "w") as file:
            file.write("output * bg #204060 solid_color\nfocus_follows_mouse no\n")
        os.chown(config, self.user, self.user)
        env = dict(self.x_env, XDG_RUNTIME_DIR=runtime, HOME=runtime, WLR_BACKENDS="x11", WLR_RENDERER="pixman",
                   WLR_X11_OUTPUTS="1", WLR_LIBINPUT_NO_DEVICES="1")
        sway = self.processes.start("sway", ["sway", "--config", config], env, user=self.user, group=self.user,
                                    extra_groups=[])

        def ready():
            check(sway.poll() is None, "sway ended: " + read_log(sway))
            sockets = glob.glob(os.path.join(runtime, "sway-ipc.*.sock"))
            displays = [name for name in os.listdir(runtime) if name.startswith("wayland-") and "." not in name]
            return (sockets[0], displays[0]) if sockets and displays else None
        self.ipc, socket = wait_for("sway", ready, timeout=30)
        # The program keeps a runtime directory of its own user's (Qt warns of another's) and
        # reaches sway's socket by its full path.
        self.env = wayland_client_environment(self.x_env["XDG_RUNTIME_DIR"], os.path.join(runtime, socket))

    def msg(self, *arguments):
        """swaymsg's answer, as JSON."""
        result = subprocess.run(["swaymsg", "--socket", self.ipc, "--raw"] + list(arguments), env=self.x_env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        check(result.returncode == 0, "swaymsg %s failed: %s%s" % (" ".join(arguments), result.stdout.decode(
            errors="replace"), result.stderr.decode(errors="replace")))
        return json.loads(result.stdout.decode(errors="replace") or "null")


def wait_for_wine_desktop_to_go(display, timeout=30.0):
    """Wine's desktop process (explorer.exe) draws on the display its first program used and
    lives as long as the Wine server does; it ends once the display has gone. Until then a
    next session on a reused display number could meet the dying desktop: one that outlives
    its display is a failure."""
    try:
        wait_for("Wine's desktop on %s to end with its display" % display, lambda: not _wine_desktops_on(display),
                 timeout=timeout, interval=0.1)
    except Failure:
        raise Failure("Wine's desktop process %s outlived the display %s" % (_wine_desktops_on(display),
                                                                            display)) from None


def _wine_desktops_on(display):
    return session_processes(lambda arguments: arguments[0].lower().endswith(b"explorer.exe")
                             and b"/desktop" in arguments, b"DISPLAY=" + display.encode())


def session_processes(matches, marker):
    """The processes whose arguments (a list of bytes) `matches` accepts and whose
    environment holds `marker` (b"DISPLAY=:5"): what runs in one session, found in /proc."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as cmdline:
                arguments = cmdline.read().split(b"\0")
            if not matches(arguments):
                continue
            with open("/proc/%s/environ" % pid, "rb") as environ:
                if marker in environ.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            continue  # gone meanwhile, or not ours to read
    return found


MISSING_HINT = " (scripts/install-deps installs them)"


X_TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "xmessage", "convert", "import", "wmctrl")


def missing_tools(tools=None):
    return [tool for tool in tools or X_TOOLS if shutil.which(tool) is None]


def main():
    parser = argparse.ArgumentParser(description="Runs a command in a private X session (Xvfb with openbox).")
    parser.add_argument("--screen", default="1024x768", help="WIDTHxHEIGHT")
    parser.add_argument("--work-dir", default=None)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command")
    missing = missing_tools(("Xvfb", "openbox", "xprop"))
    if missing:
        print("missing tools: " + " ".join(missing) + MISSING_HINT, file=sys.stderr)
        return 2
    width, height = (int(value) for value in args.screen.split("x"))
    with contextlib.ExitStack() as stack:
        work_dir = args.work_dir or stack.enter_context(tempfile.TemporaryDirectory(prefix="quenmar-session-"))
        session = stack.enter_context(XSession(work_dir, (width, height)))
        env = dict(os.environ, DISPLAY=session.display, XDG_RUNTIME_DIR=session.env["XDG_RUNTIME_DIR"])
        # The command's own output goes where ours goes: ctest reads it as it comes.
        child = subprocess.Popen(command, env=env)
        try:
            return child.wait()
        finally:
            stop(child)


if __name__ == "__main__":
    sys.exit(main())
