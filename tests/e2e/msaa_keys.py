"""quenmar.exe played by keys alone, as a blind player plays it with a Windows screen reader:
the keys go to the window as typed, and where the board focus is comes only from the reader
program (msaa.py): the focus WinEvent's child id, then the board's and the cell's own account.
The key model (board_keys.focus_move) only checks what the reader says, and picks the keys a
player who knows the board's layout would type next from where the reader says they are.
"""

import random

from board_keys import ACT_KEYS, FOCUS_KEYS, focus_move, keys_to
from driver import GAME_OVER
from msaa import board_differences, board_reads, changed_cells, names_changed, new_game_read, outcome_box_read
from rules import CAT_START, CELLS
from session import Failure, check, wait_for


class ReaderKeyPlayer:
    """Types keys at the program and follows the board focus through the reader alone."""

    def __init__(self, program, reader, events, game, rng):
        self.program, self.reader, self.events, self.game, self.rng = program, reader, events, game, rng
        self.focus = None  # as the reader last told it; None until the first key shows it

    def key(self, key):
        """Types one key that moves the board focus (or shows it where it is, the first time)
        and learns where it went from the focus event; then checks what the reader says
        against the key model: that cell is the key's, the cell left and the one reached
        told a change of state and no cell renamed, the board's focus and selection that
        cell, which reads focused and selected while the cell left reads neither."""
        start = self.focus
        what = "%s from cell %s" % (key, start) if start else "the first key (%s)" % key
        self.program.keys(key)
        cell, seen = self.events.focus_moved(what)
        wanted = focus_move(start, key) if start else CAT_START
        check(cell == wanted, "%s: the focus event is on cell %d, not %d" % (what, cell, wanted))
        told = {("state", str(cell))} | ({("state", str(start))} if start else set())
        check(told <= set(seen) and not any(kind == "name" for kind, _ in seen),
              "%s: events %s, not the state changes %s alone" % (what, seen, sorted(told)))
        focused = self.reader.focused()
        check(focused == (cell, cell), "%s: the board's focus and selection are %s, not cell %d" % (what, focused, cell))
        read = [c for c in (start, cell) if c]
        found = board_differences({c: self.reader.cell(c) for c in read}, self.game, cell, which=read)
        check(not found, "%s: %s" % (what, "; ".join(found)))
        self.focus = cell

    def move_to(self, target):
        """Keys, one at a time, each chosen from where the reader says the focus is."""
        if self.focus is None:
            self.key(self.rng.choice(FOCUS_KEYS))
        while self.focus != target:
            self.key(keys_to(self.focus, target, self.rng)[0])

    def tour(self):
        """Each key that moves the focus typed once, from where it moves it (the centre cell
        when it would stay put where the focus is), so that every rule of the key model is
        checked against the reader whatever ways the game's turns take."""
        if self.focus is None:
            self.key(self.rng.choice(FOCUS_KEYS))
        for key in self.rng.sample(FOCUS_KEYS, len(FOCUS_KEYS)):
            if focus_move(self.focus, key) == self.focus:
                self.move_to(CAT_START)
            self.key(key)

    def turn(self, cell, act):
        """The focus moved to `cell`, then `act` typed; the turn's name and state changes and
        every cell read against the model. Returns the cells the turn changed."""
        self.move_to(cell)
        before = self.game.kinds()
        self.game.press(cell)
        self.program.keys(act)
        changed = changed_cells(before, self.game.kinds())
        what = "%s on cell %d" % (act, cell)
        if self.game.playing:
            seen = names_changed(self.events, cell, changed)
            check(not any(kind == "focus" for kind, child in seen if child != "0"),
                  "%s: the turn moved the focus (%s)" % (what, seen))
        else:
            # The turn is told once its box has closed: the box is read first.
            wait_for("the outcome box", lambda: self.program.boxes(GAME_OVER), timeout=15)
        board_reads(self.reader, self.game, cell, what)
        return changed


def keys_game(program, choose, outcome_wanted):
    """A whole game by keys alone, read through the reader: the board's keys before the first
    game do nothing; the first key shows the focus on the centre cell; every key that moves
    the focus typed once with NumLock on and once with it off; every turn's focus followed
    key by key through the focus events, the first turns with NumLock on; Space and
    Return in turn put the fences, all 121 cells read against the model after each; the
    outcome box's text read; after it the focus still moves by keys and Space on a free cell
    does nothing; Escape then ends the program with status 0."""
    from scenarios import ends_with_status_0, num_lock_on

    rng = random.Random(25)
    # Keys that would show, move and act before the first game: the new game's board read
    # afterwards (focus hidden, no fence) shows they did nothing, being handled before it.
    reader, events, game = new_game_read(program, lambda reader: program.keys("Right", "space", "Return"))
    player = ReaderKeyPlayer(program, reader, events, game, rng)
    turns = []  # (cell, the cells its turn changed)

    def play(numbers):
        for number in numbers:
            if not game.playing:
                return
            cell = choose(game)
            turns.append((cell, player.turn(cell, ACT_KEYS[number % len(ACT_KEYS)])))

    with num_lock_on(program):  # the keypad's keys send digits
        player.tour()
        play(range(3))
    player.tour()
    play(range(3, len(CELLS)))
    check(not game.playing, "the game never ended")
    if game.outcome != outcome_wanted:
        return False

    outcome_box_read(program, reader, game)
    names_changed(events, *turns[-1])

    # The finished board is still gone over by keys; Space on a free cell does nothing. The
    # next key's focus event comes after Space has been handled: no name changed before it.
    free = next(cell for cell in CELLS if game.kinds()[cell] == "open")
    player.move_to(free)
    program.keys("space")
    what = "Space on cell %d of the finished game" % free
    try:
        player.move_to(len(CELLS) if free != len(CELLS) else 1)
    except Failure as failure:
        box = "an outcome box came up; " if program.boxes(GAME_OVER) else ""
        raise Failure("%s: %s%s" % (what, box, failure)) from None
    board_reads(reader, game, player.focus, what)
    reader.quit()
    program.keys("Escape")
    ends_with_status_0(program, "Escape")


def rows(row, needs, feature):
    from scenarios import escaping, trapping
    return [
        row("reader/keys-escape", "a game the cat escapes, played by keys alone and read through Active Accessibility",
            lambda program: keys_game(program, escaping, "escaped"), needs(feature)),
        row("reader/keys-trap", "a game the cat is trapped in, played by keys alone and read through Active "
            "Accessibility", lambda program: keys_game(program, trapping, "trapped"), needs(feature)),
    ]
