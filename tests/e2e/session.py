#!/usr/bin/env python3
"""Display sessions for the end-to-end tests: a private X server (Xvfb) with a window
manager (openbox), and the processes started on it, each stopped on every path.

As a command, runs another command inside a fresh session and returns its status:
    session.py [--screen 1600x1200] [--work-dir DIR] -- COMMAND [ARGUMENTS...]
(the Win32 window tests use this: a Windows program under Wine needs a display and a window
manager to take the keyboard focus).
"""

import argparse
import contextlib
import os
import select
import shutil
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


def read_log(process):
    with open(process.log_path, "rb") as log:
        return log.read().decode(errors="replace")


def clean_environment():
    """This process's environment without another display, session bus or toolkit setting
    that could leak into the programs under test."""
    return {key: value for key, value in os.environ.items()
            if not key.startswith(("QT_", "WAYLAND_", "XDG_RUNTIME"))
            and key not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY")}


class XSession:
    """Xvfb on a free display number with openbox managing its windows. `env` is what a
    client needs to reach it. Usable as a context manager; everything it started is stopped
    on the way out, also when it never got ready."""

    kind = "x11"

    def __init__(self, work_dir, screen=(1024, 768)):
        self.work_dir = work_dir
        self.screen = screen
        self.processes = Processes(os.path.join(work_dir, "session"))
        self.env = None
        self.display = None
        self.x = None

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
                        LANG="C.UTF-8", LC_ALL="C.UTF-8")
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

    def tool(self, *command, check_status=True, binary=False, timeout=30):
        """Runs a tool against this session; its standard output, as text unless `binary`."""
        result = subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=timeout)
        if check_status and result.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(command), result.stderr.decode(errors="replace")))
        return result.stdout if binary else result.stdout.decode(errors="replace")

    def connection(self):
        """The test's own X connection (x11.XConnection), made on first use."""
        if self.x is None:
            from x11 import XConnection
            self.x = XConnection(self.display)
        return self.x

    def save_screen(self, path):
        """The whole screen as a PNG, for a failure's record; best effort."""
        subprocess.run(["import", "-window", "root", path], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)


def wait_for_wine_desktop_to_go(display, timeout=5.0):
    """Wine's desktop process (explorer.exe) draws on the display its first program used and
    lives as long as the Wine server does; it ends once the display has gone. Until then a
    next session on a reused display number could meet the dying desktop."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and _wine_desktops_on(display):
        time.sleep(0.1)


def _wine_desktops_on(display):
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as cmdline:
                arguments = cmdline.read().split(b"\0")
            if not arguments[0].lower().endswith(b"explorer.exe") or b"/desktop" not in arguments:
                continue
            with open("/proc/%s/environ" % pid, "rb") as environ:
                if b"DISPLAY=" + display.encode() in environ.read().split(b"\0"):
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
