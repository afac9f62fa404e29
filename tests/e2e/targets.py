"""The targets the end-to-end table runs against, one entry each: the driver that runs the
program, the session it runs in, the tools it needs and what on its output tells of a fault.
run.py --target NAME looks one up. derive() makes an entry from another under a new name,
its program run through a wrapper command (a chroot, another loader): adding a target is
adding an entry.
"""

import dataclasses
import os
import shlex

from browser import BrowserDriver, BrowserSession
from driver import Launch
from session import X_TOOLS, SwaySession, WestonSession, XSession
from wayland import SwayDriver, WestonDriver
from x11_driver import QT_FAULT_SIGNS, WINE_FAULT_SIGNS, WineDriver, X11Driver


def size(text):
    return tuple(int(value) for value in text.split("x"))


def x11_session(options, work_dir):
    return XSession(work_dir, size(options.screen), options.scale, options.fault_switch)


def qt_x11_session(options, work_dir):
    """An X desktop at --scale, telling Qt programs so as a HiDPI desktop does (QT_SCALE_FACTOR)."""
    return XSession(work_dir, size(options.screen), options.scale, options.fault_switch,
                    {"QT_SCALE_FACTOR": str(options.scale)} if options.scale != 1 else None)


def weston_session(options, work_dir):
    return WestonSession(work_dir, size(options.screen), options.scale, options.fault_switch)


def sway_session(options, work_dir):
    return SwaySession(work_dir)


def browser_session(options, work_dir):
    return BrowserSession(work_dir, options.program, options.device_scale, size(options.viewport), options.touch,
                          options.from_disk, options.fault_switch)


def native(options):
    """--program is a command line, split as a shell would (without running one), whose
    last word is the program (a wrapper such as chroot may come before it)."""
    command = shlex.split(options.program)
    return Launch(command, os.path.basename(command[-1]))


def under_wine(options):
    """--program is quenmar.exe, run by --wine (scripts/wine-run)."""
    return Launch([options.wine, options.program], os.path.basename(options.program).lower())


def page(options):
    """--program is the site's folder; the browser's processes are the session's."""
    return Launch(None, "chromium")


@dataclasses.dataclass(frozen=True)
class Target:
    name: str
    driver: type  # the driver.Driver that runs the program
    session: object  # (options, work_dir) -> the session.Session the program runs in
    launch: object  # (options) -> the driver.Launch that starts the program
    tools: tuple  # what must be on PATH
    fault_signs: object = None  # what on the program's output tells of a fault (a regex)
    prefix: tuple = ()  # a wrapper the program's command runs under

    def launch_for(self, options):
        launch = self.launch(options)
        return launch._replace(command=list(self.prefix) + launch.command) if self.prefix else launch


WAYLAND_TOOLS = ("Xvfb", "xdotool", "convert", "import")
TARGETS = {target.name: target for target in (
    Target("qt-x11", X11Driver, qt_x11_session, native, X_TOOLS, QT_FAULT_SIGNS),
    Target("qt-wayland", WestonDriver, weston_session, native, WAYLAND_TOOLS + ("weston", "weston-debug",
                                                                              "weston-flower"), QT_FAULT_SIGNS),
    Target("qt-sway", SwayDriver, sway_session, native, WAYLAND_TOOLS + ("sway", "swaymsg"), QT_FAULT_SIGNS),
    Target("wine", WineDriver, x11_session, under_wine, X_TOOLS, WINE_FAULT_SIGNS),
    Target("chromium", BrowserDriver, browser_session, page, ("convert", "chromium", "chromedriver")),
)}


def derive(base, name, prefix):
    """An entry like `base`'s under another name, its program's command run after `prefix`
    (for instance ["chroot", ROOT]); registered at once."""
    target = dataclasses.replace(TARGETS[base], name=name, prefix=TARGETS[base].prefix + tuple(prefix))
    TARGETS[name] = target
    return target


# The Linux program built in the Debian 13 root (Qt 6.8; the deb13 preset), started inside it
# through scripts/debian13-run on this machine's displays.
IN_DEBIAN13 = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "debian13-run")
for _base in ("qt-x11", "qt-wayland", "qt-sway"):
    derive(_base, _base.replace("qt-", "deb13-"), [os.path.normpath(IN_DEBIAN13)])
