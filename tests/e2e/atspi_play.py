"""The board played by keys alone: read through the accessibility bus as a screen reader reads
it, and the focus ring as the screen shows it. Rows for the targets whose driver has
SCREEN_READER (the Qt program on X11 and on Weston, on Debian 12 and 13)."""

import re

from driver import GAME_OVER
from rules import CAT_START, CELLS, NEIGHBOURS, SIDE, Game, cell_origin, cells_of
from scenarios import NEW_GAME, OUTCOME_TEXTS, close_box, ends_with_status_0, escaping, handled
from session import Failure, check, wait_for

WORDS = {"open": "空地", "cat": "猫", "fence": "栅栏", "obstacle": "障碍"}
KIND_OF_WORD = {word: kind for kind, word in WORDS.items()}
BOARD_NAME = "棋盘"
BEFORE_FIRST_GAME = "游戏还没有开始：按 Alt+F，再按 S 开始游戏。"
KEYS_TEXT = "方向键移动，空格键放栅栏。"
# The keys that act, taken in turn; and the numeric keypad's directions with NumLock off and
# on (xdotool's key names), with the neighbour each moves to (rules.NEIGHBOURS' order).
ACTING = ("space", "Return", "KP_Enter")
KEYPAD = {"up-left": (("KP_Home", "KP_7"), 0), "up-right": (("KP_Prior", "KP_9"), 1),
          "down-left": (("KP_End", "KP_1"), 4), "down-right": (("KP_Next", "KP_3"), 5)}


def place(cell):
    row, column = divmod(cell - 1, SIDE)
    return "第%d行第%d列" % (row + 1, column + 1)


def cell_name(cell, kind):
    return "%s，%s" % (place(cell), WORDS[kind])


# ---- Moving the board focus, as the rules of the keys have it ------------------------------

def moved(cell, key):
    """Where `key` takes the board focus from `cell`."""
    row, column = divmod(cell - 1, SIDE)
    steps = {"Left": NEIGHBOURS[cell][2], "Right": NEIGHBOURS[cell][3],
             "Up": cell - SIDE if row > 0 else 0, "Down": cell + SIDE if row < SIDE - 1 else 0,
             "Home": row * SIDE + 1, "End": row * SIDE + SIDE, "ctrl+Home": 1, "ctrl+End": SIDE * SIDE}
    for names, index in KEYPAD.values():
        for name in names:
            steps[name] = NEIGHBOURS[cell][index]
    return steps[key] or cell


class Walker:
    """Keys from the focused cell to another, using every kind of move on the way: the
    keypad's diagonals (by either of their names), Up and Down, Home and End, Left and Right."""

    def __init__(self):
        self.uses = 0

    def keys(self, start, goal):
        keys, cell = [], start
        if goal == 1 or goal == SIDE * SIDE:
            keys.append("ctrl+Home" if goal == 1 else "ctrl+End")
            return keys
        goal_row, goal_column = divmod(goal - 1, SIDE)
        goal_x = cell_origin(goal)[0]
        while (cell - 1) // SIDE != goal_row:
            down = (cell - 1) // SIDE < goal_row
            options = [("Down" if down else "Up", None)] + [
                (names[self.uses % 2], index) for names, index in
                (KEYPAD["down-left"], KEYPAD["down-right"]) if down] + [
                (names[self.uses % 2], index) for names, index in
                (KEYPAD["up-left"], KEYPAD["up-right"]) if not down]
            # A diagonal at the board's edge goes nowhere: only keys that change the row.
            key = min((name for name, _ in options if (moved(cell, name) - 1) // SIDE != (cell - 1) // SIDE),
                      key=lambda name: (abs(cell_origin(moved(cell, name))[0] - goal_x), name in ("Up", "Down")))
            self.uses += 1
            keys.append(key)
            cell = moved(cell, key)
        column = (cell - 1) % SIDE
        if column != goal_column:
            if goal_column == 0 or goal_column == SIDE - 1:
                keys.append("Home" if goal_column == 0 else "End")
                cell = moved(cell, keys[-1])
            while cell != goal:
                keys.append("Right" if (cell - 1) % SIDE < goal_column else "Left")
                cell = moved(cell, keys[-1])
        return keys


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
        match = re.fullmatch(re.escape(place(cell)) + "，(.+)", found["name"] or "")
        check(found["role"] == "table cell" and match and match.group(1) in KIND_OF_WORD,
              "cell %d reads as a %s named %r" % (cell, found["role"], found["name"]))
        check(found["index"] == cell - 1, "cell %d is child %d of the table" % (cell, found["index"]))
        check(found["actions"] == ["Press"], "cell %d offers the actions %s" % (cell, found["actions"]))
        kinds[cell] = KIND_OF_WORD[match.group(1)]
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


def turn_news(before, after, cell):
    news = "栅栏放在%s，" % place(cell)
    news += "猫走到%s。" % place(after.cat) if after.cat != before.cat else "猫没有动。"
    return news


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
    check(tree["description"] == KEYS_TEXT, "in a game the board says %r" % tree["description"])
    game = Game(kinds)
    version = reader.toolkit_version()
    reader.events()
    # The first key shows the focus where it is, on the centre cell, without moving it.
    program.keys("Left")
    tree_becomes(reader, game.kinds(), CAT_START, "the first key")
    walker, focus, turns = Walker(), CAT_START, 0
    while game.playing:
        goal = choose(game)
        keys = walker.keys(focus, goal)
        program.keys(*keys)
        tree_becomes(reader, game.kinds(), goal, "the focus after %s from cell %d" % (" ".join(keys), focus))
        focus = goal
        reader.events()
        before = game.copy()
        outcome = game.press(goal)
        check(outcome != "ignored", "the strategy chose a cell that takes no fence")
        program.keys(ACTING[turns % len(ACTING)])
        turns += 1
        what = "turn %d, %s on cell %d" % (turns, ACTING[(turns - 1) % len(ACTING)], goal)
        names = {goal: cell_name(goal, "fence")}
        if game.cat != before.cat:
            names.update({before.cat: cell_name(before.cat, "open"), game.cat: cell_name(game.cat, "cat")})
        if game.playing:
            tree_becomes(reader, game.kinds(), goal, what)
            news_told(reader, turn_news(before, game, goal), names, version, what)
        else:
            # The outcome box has the keyboard: no cell has the focus.
            wait_for("the outcome box", lambda: program.boxes(GAME_OVER), timeout=15)
            tree_becomes(reader, game.kinds(), None, what)
            last_turn = (turn_news(before, game, goal), names, version, what)
    if game.outcome != outcome_wanted:
        return False
    outcome_box_read(program, reader, game)
    close_box(program, GAME_OVER)
    # The last turn is told once its box has closed: the turn ends there, as a press's does.
    news_told(reader, *last_turn)
    # After the outcome the focus moves over the final board, and acting does nothing.
    step = "Left" if moved(focus, "Left") != focus else "Right"
    program.keys(step)
    tree_becomes(reader, game.kinds(), moved(focus, step), "a move after the outcome")
    program.keys("space")
    handled(program)
    tree_becomes(reader, game.kinds(), moved(focus, step), "acting after the outcome")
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
