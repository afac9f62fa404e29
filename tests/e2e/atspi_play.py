"""The board played by keys alone and read through the accessibility bus as a screen reader
reads it: rows for the targets whose driver has SCREEN_READER (the Qt program on X11 and on
Weston, on Debian 12 and 13). The keys and the words come from board_keys.py."""

import random

from board_keys import (ACT_KEYS, BEFORE_FIRST_GAME, BOARD_NAME, KEYS_DESCRIPTION, MOVING_KEYS, cell_name, focus_move,
                        keys_to, kind_of_cell_name, turn_news)
from driver import GAME_OVER
from rules import CAT_START, CELLS, SIDE, Game, cells_of
from scenarios import NEW_GAME, OUTCOME_TEXTS, close_box, ends_with_status_0, escaping, handled
from session import Failure, check, wait_for

# ---- What the reader finds ------------------------------------------------------------------

def read_tree(reader):
    """(kinds, focused cells, the board as the reader has it); fails on a board whose table or
    cells are not what a reader needs."""
    tree = reader.board()
    check(tree is not None, "no table in the accessibility tree")
    check((tree["role"], tree["name"], tree["rows"], tree["columns"], tree["children"]) ==
          ("table", BOARD_NAME, SIDE, SIDE, SIDE * SIDE),
          "the board reads as a %s named %r, %d x %d with %d children" % (
              tree["role"], tree["name"], tree["rows"], tree["columns"], tree["children"]))
    kinds, focused = {}, []
    for cell, found in zip(CELLS, tree["cells"]):
        check(found["role"] == "table cell", "cell %d reads as a %s named %r" % (cell, found["role"], found["name"]))
        check(found["index"] == cell - 1, "cell %d is child %d of the table" % (cell, found["index"]))
        check(found["actions"] == ["Press"], "cell %d offers the actions %s" % (cell, found["actions"]))
        row, column = divmod(cell - 1, SIDE)
        kinds[cell] = kind_of_cell_name(found["name"], row + 1, column + 1)
        if found["focused"]:
            focused.append(cell)
    return kinds, focused, tree


def tree_becomes(reader, kinds, focused, what):
    """Waits until the reader finds the board `kinds` with the board focus on `focused`
    (None: on no cell)."""
    last = [None]

    def probe():
        last[0] = read_tree(reader)
        return last[0][0] == kinds and last[0][1] == ([focused] if focused else [])
    try:
        return wait_for(what, probe, timeout=15)
    except Failure:
        found, cells, _ = last[0]
        wrong = ["cell %d: %s, not %s" % (cell, found[cell], kinds[cell]) for cell in CELLS if found[cell] != kinds[cell]]
        raise Failure("%s: the reader finds %s, focus on %s (expected on %s)" % (
            what, "; ".join(wrong) or "the expected cells", cells, focused)) from None


def news_told(reader, news, names, version, what):
    """The turn's change came as a reader hears it: on Qt 6.8 and later the announcement of
    `news`; on every release the name changes of the cells `names` (cell -> new name)."""
    wanted_announcement = tuple(int(part) for part in version.split(".")[:2]) >= (6, 8)
    heard = []

    def probe():
        heard.extend(reader.events())
        changed = {event["index"] + 1: event["data"] or event["name"] for event in heard
                   if event["type"] == "object:property-change:accessible-name" and event["role"] == "table cell"}
        announced = [event["data"] for event in heard if event["type"] == "object:announcement"]
        return (all(changed.get(cell) == name for cell, name in names.items())
                and (not wanted_announcement or news in announced))
    try:
        wait_for(what, probe, timeout=10)
    except Failure:
        raise Failure("%s: the reader heard %s, not %s%s" % (
            what, [(e["type"], e["index"] + 1, e["data"]) for e in heard], names,
            " and the announcement %r" % news if wanted_announcement else "")) from None


def outcome_box_read(program, reader, game):
    """The outcome box as a reader finds it: an alert with the outcome's text."""
    text = OUTCOME_TEXTS[game.outcome].format(fences=game.fences())
    windows = [window for window in reader.windows() if window["name"] == GAME_OVER or text in window["texts"]]
    check(len(windows) == 1, "the reader finds %d outcome boxes among %s" % (len(windows), reader.windows()))
    box = windows[0]
    check(box["role"] == "alert", "the outcome box reads as a %s, not an alert" % box["role"])
    check(text in box["texts"] or text in (box["description"] or ""),
          "the outcome box reads %r, not %r" % (box["texts"] + [box["description"]], text))


# ---- The rows -------------------------------------------------------------------------------

def game_by_screen_reader(program, board, choose, outcome_wanted):
    """A whole game by keys alone, the board known only from the accessibility tree: each turn
    checked against the model (every cell, the cat, the focused cell), its change heard, the
    outcome read from the box; after it the focus still moves and acting does nothing."""
    reader = program.restart_with_screen_reader()
    kinds, focused, tree = wait_for("the board in the accessibility tree", lambda: read_tree(reader), timeout=30)
    check(tree["description"] == BEFORE_FIRST_GAME, "before the first game the board says %r" % tree["description"])
    check(set(kinds.values()) == {"open"} and not focused, "before the first game the board is not all free")
    # Keys before the first game do nothing: were the focus shown, the new game would keep it so.
    program.activate()
    program.keys("Right", "space")
    program.keys(*NEW_GAME)
    kinds, focused, tree = wait_for("a new game in the accessibility tree", lambda: (
        lambda found: found if cells_of(found[0], "cat") == [CAT_START] and len(cells_of(found[0], "obstacle")) == 9
        else None)(read_tree(reader)), timeout=15)
    check(not focused, "keys before the first game showed the board focus")
    check(tree["description"] == KEYS_DESCRIPTION, "in a game the board says %r" % tree["description"])
    game = Game(kinds)
    version = reader.toolkit_version()
    reader.events()
    # The first key shows the focus where it is, on the centre cell, without moving it.
    program.keys("Left")
    tree_becomes(reader, game.kinds(), CAT_START, "the first key")
    rng, focus, turns = random.Random(26), CAT_START, 0
    while game.playing:
        goal = choose(game)
        keys = keys_to(focus, goal, rng, MOVING_KEYS)
        program.keys(*keys)
        tree_becomes(reader, game.kinds(), goal, "the focus after %s from cell %d" % (" ".join(keys), focus))
        focus = goal
        reader.events()
        before = game.copy()
        outcome = game.press(goal)
        check(outcome != "ignored", "the strategy chose a cell that takes no fence")
        program.keys(ACT_KEYS[turns % len(ACT_KEYS)])
        turns += 1
        what = "turn %d, %s on cell %d" % (turns, ACT_KEYS[(turns - 1) % len(ACT_KEYS)], goal)
        names = {goal: cell_name(goal, "fence")}
        if game.cat != before.cat:
            names.update({before.cat: cell_name(before.cat, "open"), game.cat: cell_name(game.cat, "cat")})
        if game.playing:
            tree_becomes(reader, game.kinds(), goal, what)
            news_told(reader, turn_news(goal, before.cat, game.cat), names, version, what)
        else:
            # The outcome box has the keyboard: no cell has the focus.
            wait_for("the outcome box", lambda: program.boxes(GAME_OVER), timeout=15)
            tree_becomes(reader, game.kinds(), None, what)
            last_turn = (turn_news(goal, before.cat, game.cat), names, version, what)
    if game.outcome != outcome_wanted:
        return False
    outcome_box_read(program, reader, game)
    close_box(program, GAME_OVER)
    # The last turn is told once its box has closed: the turn ends there, as a press's does.
    news_told(reader, *last_turn)
    # After the outcome the focus moves over the final board, and acting does nothing.
    step = "Left" if focus_move(focus, "Left") != focus else "Right"
    program.keys(step)
    tree_becomes(reader, game.kinds(), focus_move(focus, step), "a move after the outcome")
    program.keys("space")
    handled(program)
    tree_becomes(reader, game.kinds(), focus_move(focus, step), "acting after the outcome")
    program.keys("Escape")
    ends_with_status_0(program, "Escape")


def press_action(program, board):
    """A cell's press action, as a reader's user invokes it, is a turn on that cell with the
    board focus moved there."""
    reader = program.restart_with_screen_reader()
    wait_for("the board in the accessibility tree", lambda: read_tree(reader), timeout=30)
    program.activate()
    program.keys(*NEW_GAME)
    kinds = wait_for("a new game in the accessibility tree", lambda: (
        lambda found: found[0] if cells_of(found[0], "cat") == [CAT_START] else None)(read_tree(reader)), timeout=15)
    game = Game(kinds)
    goal = escaping(game)
    game.press(goal)
    check(reader.press(goal), "the press action was refused")
    if not game.playing:
        return False
    tree_becomes(reader, game.kinds(), goal, "the press action on cell %d" % goal)
    program.keys("Escape")
    ends_with_status_0(program, "Escape")
