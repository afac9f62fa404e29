"""quenmar.exe as a Windows screen reader meets it: whole games played and read only through
Active Accessibility, from a second Wine process (tests/windows/msaa_reader.cpp, built beside
quenmar.exe) on the same desktop.

After every turn each of the 121 cells' names, roles, states and default actions is checked
against the rules model (rules.Game), and the WinEvents the reader hooked out of context
against the cells the turn changed; the outcome box's and the About box's texts are read
from the boxes themselves.
"""

import os
import queue
import subprocess
import threading

from board_keys import KINDS, cell_name
from rules import CAT_START, CELLS, SPRITE, Game, cell_origin
from session import Failure, check, stop, wait_for

ROLE_TABLE, ROLE_CELL = 0x18, 0x1D
FOCUSABLE, SELECTABLE, FOCUSED, SELECTED = 0x100000, 0x200000, 0x4, 0x2
NOT_A_DEFAULT_ACTION = 0x80020003  # DISP_E_MEMBERNOTFOUND: a press there would do nothing
PUT_FENCE = "放栅栏"


class MsaaReader:
    """The reader program, started beside the game in the same Wine prefix and desktop; one
    command a line, its answer the lines up to "end"."""

    def __init__(self, program):
        exe = os.path.join(os.path.dirname(program.launch.command[-1]), "msaa_reader.exe")
        check(os.path.exists(exe), "no %s beside the program (built by the windows preset)" % exe)
        log_path = os.path.join(program.processes.log_dir, "msaa-reader.log")
        with open(log_path, "wb") as log:
            self.process = subprocess.Popen([program.wine, exe], env=program.session.env, stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, stderr=log)
        self.process.log_path = log_path
        program.processes.started.append(self.process)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        check(self._line(60) == "ready", "the reader could not hook the WinEvents")

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.decode("utf-8", errors="replace").rstrip("\r\n"))
        self.lines.put(None)

    def _line(self, timeout):
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise Failure("the reader gave no answer in %d s" % timeout) from None
        check(line is not None, "the reader ended: see %s" % self.process.log_path)
        return line

    def ask(self, command, timeout=30):
        self.process.stdin.write((command + "\n").encode("utf-8"))
        self.process.stdin.flush()
        answer = []
        while True:
            line = self._line(timeout)
            if line == "end":
                return answer
            check(not line.startswith("error"), "the reader, on %s: %s" % (command, line))
            answer.append(line)

    def read(self):
        """(role, child count, description) of the board, and each cell's (role, state, name,
        default action) by child id."""
        answer = self.ask("read")
        _, role, count, description = (answer[0].split(" ", 3) + [""])[:4]
        cells = {}
        for line in answer[1:]:
            _, child, cell_role, state, rest = line.split(" ", 4)
            name, action = rest.rsplit("|", 1)
            cells[int(child)] = (int(cell_role), int(state, 16), name, action)
        return (int(role), int(count), description), cells

    def cell(self, cell):
        """One cell's (role, state, name, default action), as read() gives it."""
        _, _, role, state, rest = self.ask("cell %d" % cell)[0].split(" ", 4)
        name, action = rest.rsplit("|", 1)
        return int(role), int(state, 16), name, action

    def focused(self):
        """The board's accFocus and accSelection (0: nothing)."""
        _, focused, _, selected = self.ask("focused")[0].split()
        return int(focused), int(selected)

    def result(self, command, cell):
        return int(self.ask("%s %d" % (command, cell))[0].split()[1], 16)

    def events(self):
        return [tuple(line.split()[1:]) for line in self.ask("events")]

    def box_texts(self, title):
        return [line[len("text "):] for line in self.ask("box " + title)]

    def quit(self):
        self.process.stdin.write(b"quit\n")
        self.process.stdin.flush()
        self.process.wait(timeout=30)
        check(self.process.returncode == 0, "the reader ended with status %d" % self.process.returncode)
        stop(self.process)


def kinds_read(cells):
    """The board as its cells' names tell it, or None where a name is not a cell's."""
    kinds = {}
    for cell in CELLS:
        name = cells.get(cell, (0, 0, "", ""))[2]
        word = name.split("，")[-1]
        if name != cell_name(cell, KINDS.get(word, "open")) or word not in KINDS:
            return None
        kinds[cell] = KINDS[word]
    return kinds


def board_differences(cells, game, focus, which=CELLS):
    """What of the cells `which` (every cell unless told) as read differs from the model's
    game with the board focus on `focus` (None: hidden): role, name, states, default action."""
    kinds = game.kinds()
    found = []
    for cell in which:
        if cell not in cells:
            found.append("no cell %d" % cell)
            continue
        role, state, name, action = cells[cell]
        focused = FOCUSED | SELECTED if cell == focus else 0
        wanted = (ROLE_CELL, FOCUSABLE | SELECTABLE | focused, cell_name(cell, kinds[cell]),
                  PUT_FENCE if game.counts(cell) else "")
        if (role, state, name, action) != wanted:
            found.append("cell %d: %s, not %s" % (cell, (role, hex(state), name, action),
                                                  (wanted[0], hex(wanted[1]), wanted[2], wanted[3])))
    return found


def board_reads(reader, game, focus, what):
    """Waits until the reader reads the model's board; fails naming the cells that differ."""
    last = []

    def probe():
        table, cells = reader.read()
        last[:] = ([] if table[:2] == (ROLE_TABLE, len(CELLS)) else ["the table is %s" % (table,)]) + \
            board_differences(cells, game, focus)
        return not last
    try:
        wait_for(what, probe, timeout=15)
    except Failure:
        raise Failure("%s: the board as read never became the model's: %s" % (what, "; ".join(last[:6]))) from None


class Events:
    """The WinEvents the reader received, gathered across calls."""

    def __init__(self, reader):
        self.reader = reader
        self.seen = []

    def wait(self, wanted, what):
        """Waits for every (kind, child id) of `wanted` among the events since the last
        wait; returns all of them."""
        def probe():
            self.seen += self.reader.events()
            return all(event in self.seen for event in wanted)
        try:
            wait_for(what, probe, timeout=15)
        except Failure:
            raise Failure("%s: events %s, not all of %s" % (what, self.seen, sorted(wanted))) from None
        seen, self.seen = self.seen, []
        return seen

    def focus_moved(self, what):
        """Waits for a focus event on a cell, as a reader learns where the focus went; returns
        the cell the last one names and every event since the last wait."""
        def probe():
            self.seen += self.reader.events()
            return [int(child) for kind, child in self.seen if kind == "focus" and child != "0"]
        try:
            cells = wait_for(what, probe, timeout=15)
        except Failure:
            raise Failure("%s: no focus event on a cell, only %s" % (what, self.seen)) from None
        seen, self.seen = self.seen, []
        return cells[-1], seen


def names_changed(events, cell, changed):
    """The name changes the turn on `cell` sent: for exactly the cells it changed, each with
    its change of state; returns every event seen."""
    seen = events.wait({(kind, str(changed_cell)) for changed_cell in changed for kind in ("name", "state")},
                       "the turn on %d" % cell)
    named = {int(child) for kind, child in seen if kind == "name"}
    check(named == changed, "the turn on %d named cells %s, not %s" % (cell, sorted(named), sorted(changed)))
    return seen


def changed_cells(before, after):
    return {cell for cell in CELLS if before[cell] != after[cell]}


def new_game_read(program, before_the_game=lambda reader: None):
    """The reader started beside the program; the table read before the first game (no
    cells; its description says how to start one), `before_the_game(reader)` done, then a
    new game by the menu's keys, its events received and its board read. Returns the reader,
    its Events and the model's Game of the board read."""
    from scenarios import NEW_GAME

    reader = MsaaReader(program)
    events = Events(reader)
    table, cells = reader.read()
    check(table[:2] == (ROLE_TABLE, 0) and "Alt+F" in table[2],
          "before the first game: the table is %s, not one without cells that says how to start" % (table,))
    program.activate()
    before_the_game(reader)
    program.keys(*NEW_GAME)
    kinds = wait_for("the board of a new game through the reader", lambda: kinds_read(reader.read()[1]), timeout=15)
    game = Game(kinds)
    check(len([cell for cell in CELLS if kinds[cell] == "obstacle"]) > 0, "a new game without obstacles")
    events.wait({("reorder", "0"), ("name", str(game.cat))}, "the new game's events")
    board_reads(reader, game, None, "the new game")
    return reader, events, game


def outcome_box_read(program, reader, game):
    """The one outcome box's text as the reader reads it, then the box closed by Return."""
    from scenarios import OUTCOME_TEXTS, close_box
    from driver import GAME_OVER

    box = program.boxes(GAME_OVER)
    check(len(box) == 1, "%d outcome boxes" % len(box))
    texts = reader.box_texts(GAME_OVER)
    wanted = OUTCOME_TEXTS[game.outcome].format(fences=game.fences())
    check(texts == [wanted], "the outcome box reads %s, not %s" % (texts, wanted))
    close_box(program, GAME_OVER)


def read_game(program, board, choose, outcome_wanted):
    """A whole game by the reader alone: each turn's cell focused (accSelect) and fenced by
    its default action, the board read and the events received after every turn, the
    outcome box's text read; after the outcome the focus still moves and nothing takes the
    default action."""
    from scenarios import ABOUT, close_box, ends_with_status_0
    from driver import GAME_OVER

    reader, events, game = new_game_read(program, lambda reader: check(
        reader.result("act", CAT_START) != 0, "the default action took a cell before the first game"))
    for cell in (1, CAT_START, len(CELLS)):  # where each cell is on the screen, at any scale
        x, y = cell_origin(cell)
        wanted = [program.origin[0] + x * program.scale, program.origin[1] + y * program.scale,
                  SPRITE * program.scale, SPRITE * program.scale, cell]
        place = reader.ask("where %d" % cell)[0].split()
        found = [int(value) for value in place[1:5] + place[6:]]
        check(found == wanted, "cell %d is at %s on the screen (and hits %d), not %s" % (
            cell, found[:4], found[4], wanted[:4]))

    focus = None
    for _ in CELLS:
        if not game.playing:
            break
        cell = choose(game)
        check(reader.result("focus", cell) == 0, "accSelect on cell %d failed" % cell)
        events.wait({("focus", str(cell)), ("state", str(cell))}, "the focus on cell %d" % cell)
        focus = cell
        before = game.kinds()
        game.press(cell)
        check(reader.result("act", cell) == 0, "the default action on cell %d failed" % cell)
        last_turn = (cell, changed_cells(before, game.kinds()))
        if game.playing:
            names_changed(events, *last_turn)  # first, so that the board is mostly read once
        else:
            wait_for("the outcome box", lambda: program.boxes(GAME_OVER), timeout=15)
        board_reads(reader, game, focus, "the default action on cell %d" % cell)
        # A press on the fence just put would do nothing: so does its default action.
        check(reader.result("act", cell) == NOT_A_DEFAULT_ACTION, "the fence on %d took the default action" % cell)
    else:
        raise Failure("the game never ended")
    if game.outcome != outcome_wanted:
        return False

    outcome_box_read(program, reader, game)
    # The last turn is told once its box has closed: the turn ends there.
    names_changed(events, *last_turn)

    # The final board is still read and the focus still moves; nothing takes the action.
    free = [cell for cell in CELLS if game.kinds()[cell] == "open"]
    check(reader.result("act", free[0]) == NOT_A_DEFAULT_ACTION, "a cell took the default action after the outcome")
    check(reader.result("focus", free[-1]) == 0, "the focus did not move after the outcome")
    events.wait({("focus", str(free[-1]))}, "the focus after the outcome")
    board_reads(reader, game, free[-1], "the board after the outcome")

    program.keys(*ABOUT)
    wait_for("the About box", lambda: program.boxes(program.about_title), timeout=15)
    about = reader.box_texts(program.about_title)
    check(any("Quenmar游戏" in text for text in about), "the About box reads %s" % about)
    close_box(program, program.about_title)
    reader.quit()
    program.keys("Escape")
    ends_with_status_0(program, "Escape")


def rows(board, row, needs, feature):
    from scenarios import escaping, trapping
    import msaa_keys  # it reads through this module's helpers
    return [
        row("reader/escape", "a game the cat escapes, played and read through Active Accessibility",
            lambda program: read_game(program, board, escaping, "escaped"), needs(feature)),
        row("reader/trap", "a game the cat is trapped in, played and read through Active Accessibility",
            lambda program: read_game(program, board, trapping, "trapped"), needs(feature)),
    ] + msaa_keys.rows(row, needs, feature)
