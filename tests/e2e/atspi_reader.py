#!/usr/bin/python3
"""Reads the program through AT-SPI, as a screen reader does: started by screen_reader.py
inside a private session bus (dbus-run-session), whose accessibility bus at-spi2-core's
launcher starts when the program asks for it. Debian's Python only (python3-pyatspi's
gi.repository.Atspi).

Writes the session bus's address on the file descriptor named by its argument, then answers
requests, one JSON object a line on the standard input, with one JSON answer a line there. Between requests it takes the events the
program sends (focus, name changes, announcements), which "events" hands over.
"""

import json
import os
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

EVENTS = ("object:state-changed:focused", "object:property-change:accessible-name", "object:announcement",
          "focus:")
received = []
answers = os.fdopen(int(sys.argv[1]), "w")


def describe(accessible):
    """Role, name and, for a table cell, its place (0-based index in its table)."""
    role = accessible.get_role_name()
    index = accessible.get_index_in_parent() if role == "table cell" else -1
    return {"role": role, "name": accessible.get_name(), "index": index}


def on_event(event):
    try:
        found = describe(event.source)
    except GLib.Error as error:
        found = {"error": str(error)}
    data = event.any_data if isinstance(event.any_data, str) else None
    received.append(dict(found, type=event.type, detail1=event.detail1, data=data))


def application():
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and app.get_name() == "quenmar":
            # Every question goes to the program: what a reader's cache keeps is only as
            # true as the events the program sent, which the events checks look at apart.
            app.set_cache_mask(Atspi.Cache.NONE)
            return app
    return None


def descendants(accessible, depth=0):
    yield accessible
    if depth > 12:
        return
    for index in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(index)
        if child is not None and child.get_role_name() != "table cell":
            yield from descendants(child, depth + 1)


def board():
    app = application()
    if app is None:
        return None
    app.clear_cache()
    for accessible in descendants(app):
        if accessible.get_role_name() == "table":
            return accessible
    return None


def read_board(_):
    table = board()
    if table is None:
        return {"board": None}
    rows, columns = table.get_n_rows(), table.get_n_columns()
    cells = []
    for row in range(rows):
        for column in range(columns):
            cell = table.get_accessible_at(row, column)
            states = cell.get_state_set()
            cells.append({"role": cell.get_role_name(), "name": cell.get_name(),
                          "focused": states.contains(Atspi.StateType.FOCUSED),
                          "index": cell.get_index_in_parent(),
                          "actions": [cell.get_action_name(i) for i in range(cell.get_n_actions())]})
    return {"board": {"name": table.get_name(), "description": table.get_description(),
                      "role": table.get_role_name(), "rows": rows, "columns": columns,
                      "children": table.get_child_count(), "cells": cells}}


def act(request):
    table = board()
    cell = table.get_accessible_at(request["row"], request["column"])
    names = [cell.get_action_name(i) for i in range(cell.get_n_actions())]
    return {"done": cell.do_action(names.index(request["action"]))}


def windows(_):
    """The program's windows: role, name, description and the texts inside each."""
    app = application()
    if app is None:
        return {"windows": []}
    app.clear_cache()
    found = []
    for index in range(app.get_child_count()):
        window = app.get_child_at_index(index)
        texts = [accessible.get_name() for accessible in descendants(window)
                 if accessible.get_role_name() in ("label", "static", "text") and accessible.get_name()]
        found.append({"role": window.get_role_name(), "name": window.get_name(),
                      "description": window.get_description(),
                      "active": window.get_state_set().contains(Atspi.StateType.ACTIVE), "texts": texts})
    return {"windows": found}


def events(_):
    taken = list(received)
    del received[:]
    return {"events": taken}


def toolkit(_):
    app = application()
    return {"name": app.get_toolkit_name(), "version": app.get_toolkit_version()}


ANSWERS = {"toolkit": toolkit, "board": read_board, "act": act, "windows": windows, "events": events}


def on_request(source, condition):
    line = sys.stdin.readline()
    if not line:
        Atspi.event_quit()
        return False
    request = json.loads(line)
    try:
        answer = ANSWERS[request["ask"]](request)
    except Exception as error:  # told to the harness, which fails the row with it
        answer = {"error": "%s: %s" % (type(error).__name__, error)}
    tell(answer)
    return True


def tell(answer):
    answers.write(json.dumps(answer) + "\n")
    answers.flush()


def main():
    Atspi.init()
    listener = Atspi.EventListener.new(on_event)
    for kind in EVENTS:
        listener.register(kind)
    tell({"bus": os.environ["DBUS_SESSION_BUS_ADDRESS"]})
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_request)
    Atspi.event_main()


if __name__ == "__main__":
    main()
