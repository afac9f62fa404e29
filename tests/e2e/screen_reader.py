"""The program as a screen reader finds it on Linux: a private session bus started with
dbus-run-session, at-spi2-core's accessibility bus beside it, and a reader
(atspi_reader.py, in Debian's own Python, which has python3-pyatspi) asked what the
accessibility tree shows and told to act. The program is started on that bus with Qt's
accessibility always on, as it is when a reader runs on the desktop.
"""

import json
import os
import select
import subprocess

from session import Failure, check

READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_reader.py")
DEBIAN_PYTHON = "/usr/bin/python3"
ANSWER_TIMEOUT = 60  # a reader walks 121 cells over D-Bus; on a loaded machine that takes a while

# Listening in the session's runtime folder, which a program run in another root sees as well
# (scripts/debian13-run brings it along); the accessibility bus's launcher puts its own socket
# there too.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%s</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class ScreenReader:
    """A reader on a bus of its own; `program_env` is what the program needs to be read."""

    def __init__(self, env, log_dir):
        runtime = env["XDG_RUNTIME_DIR"]
        config = os.path.join(log_dir, "session-bus.conf")
        with open(config, "w") as out:
            out.write(BUS_CONFIG % runtime)
        # The answers come on a pipe of their own: the buses and the services they start
        # write to the standard output they inherit.
        answers, answer_end = os.pipe()
        with open(os.path.join(log_dir, "reader.log"), "wb") as log:
            self.process = subprocess.Popen(["dbus-run-session", "--config-file=" + config, "--", DEBIAN_PYTHON,
                                             READER, str(answer_end)], env=env, stdin=subprocess.PIPE, stdout=log,
                                            stderr=subprocess.STDOUT, pass_fds=(answer_end,))
        os.close(answer_end)
        self.answers = os.fdopen(answers, "rb")
        self.bus = self.answer()["bus"]
        self.program_env = {"DBUS_SESSION_BUS_ADDRESS": self.bus, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

    def answer(self):
        ready, _, _ = select.select([self.answers], [], [], ANSWER_TIMEOUT)
        check(ready, "the screen reader did not answer within %d s" % ANSWER_TIMEOUT)
        line = self.answers.readline()
        check(line, "the screen reader ended")
        answer = json.loads(line)
        if "error" in answer:
            raise Failure("the screen reader: " + answer["error"])
        return answer

    def ask(self, what, **arguments):
        self.process.stdin.write((json.dumps(dict(arguments, ask=what)) + "\n").encode())
        self.process.stdin.flush()
        return self.answer()

    def board(self):
        """The board as AT-SPI shows it (a dict: role, name, description, rows, columns,
        cells in rows of 11, each with role, name, focused, actions), or None."""
        return self.ask("board")["board"]

    def press(self, cell):
        """The cell's press action, as a reader's user would invoke it."""
        row, column = divmod(cell - 1, 11)
        return self.ask("act", row=row, column=column, action="Press")["done"]

    def toolkit_version(self):
        """The version of the toolkit the program says it is built on (Qt's)."""
        return self.ask("toolkit")["version"]

    def windows(self):
        return self.ask("windows")["windows"]

    def events(self):
        """The events received since the last call: type, source role, name and index in its
        table, detail and data."""
        return self.ask("events")["events"]

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.answers.close()
