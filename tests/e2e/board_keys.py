"""The board by keys as a player and a screen reader meet it, modelled apart from the program:
where each key moves the board focus (from the discs' places, as rules.py finds neighbours),
the keys a player types to reach a cell, the words a reader hears for a cell, a turn and a
new game, and the focus ring's pixels over the canvas."""

import collections
import re

from rules import CANVAS, NEIGHBOURS, SIDE, SPRITE, cell_origin
from session import check

# What a driver reads of the board through assistive technology: each cell's kind (from its
# name alone), the cell that has the keyboard and the selected one (None: none), the grid's
# name and description, the live region's text, and (role, name) of what has the keyboard as
# the accessibility stack computes them.
BoardView = collections.namedtuple("BoardView", "kinds focused selected name description news keyboard")

BOARD_NAME = "棋盘"
BEFORE_FIRST_GAME = "游戏还没有开始：按 Alt+F，再按 S 开始游戏。"
KEYS_DESCRIPTION = "方向键移动，空格键放栅栏。"
WORDS = {"open": "空地", "cat": "猫", "fence": "栅栏", "obstacle": "障碍"}
KINDS = {word: kind for kind, word in WORDS.items()}
CELL_NAME = re.compile(r"^第(\d+)行第(\d+)列，(\S+)$")

# Ring: a dark band at the edge of the cell's box, a light one inside it, in canvas pixels.
RING_BAND = 2
RING_DARK, RING_LIGHT = (0, 0, 0), (255, 255, 255)


def place(cell):
    row, column = divmod(cell - 1, SIDE)
    return "第%d行第%d列" % (row + 1, column + 1)


def cell_name(cell, kind):
    return "%s，%s" % (place(cell), WORDS[kind])


def kind_of_cell_name(name, row, column):
    """The kind a cell's name says; the name must give the cell's own row and column."""
    found = CELL_NAME.match(name or "")
    check(found and found.group(3) in KINDS, "the cell at row %d, column %d is named %r" % (row, column, name))
    check((int(found.group(1)), int(found.group(2))) == (row, column),
          "the cell at row %d, column %d is named %r" % (row, column, name))
    return KINDS[found.group(3)]


def new_game_news(cat):
    return "新游戏开始，猫在%s。" % place(cat)


def turn_news(fence, cat_before, cat_after):
    went = "猫没有动" if cat_after == cat_before else "猫走到" + place(cat_after)
    return "栅栏放在%s，%s。" % (place(fence), went)


# ---- Where a key moves the focus --------------------------------------------------------

# The keypad by its keys' place, to the neighbour in NEIGHBOURS' order (up-left, up-right,
# left, right, down-left, down-right): with NumLock off the keys send KP_Home..., with it on
# KP_7...; the board tells them apart from Home, End and the arrows either way.
KEYPAD_OFF = {"KP_Home": 0, "KP_Prior": 1, "KP_Left": 2, "KP_Right": 3, "KP_End": 4, "KP_Next": 5}
KEYPAD_ON = {"KP_7": 0, "KP_9": 1, "KP_4": 2, "KP_6": 3, "KP_1": 4, "KP_3": 5}
KEYPAD = dict(KEYPAD_OFF, **KEYPAD_ON)
# The keys that move the focus as a keyboard with NumLock off sends them (xdotool's names),
# and with the keypad's digits as well, for drivers that send either without NumLock's state.
FOCUS_KEYS = ("Left", "Right", "Up", "Down", "Home", "End", "ctrl+Home", "ctrl+End") + tuple(KEYPAD_OFF)
MOVING_KEYS = FOCUS_KEYS + tuple(KEYPAD_ON)
# The keys that act on the focused cell.
ACT_KEYS = ("space", "Return", "KP_Enter")


def focus_move(cell, key):
    """The cell the focus goes to from `cell` on `key` (xdotool's names); no wrap at edges."""
    row, column = divmod(cell - 1, SIDE)
    neighbour = lambda direction: NEIGHBOURS[cell][direction] or cell
    if key in KEYPAD:
        return neighbour(KEYPAD[key])
    return {
        "Left": neighbour(2), "Right": neighbour(3),
        # Up and Down keep the column number, whichever way the rows are shifted.
        "Up": cell - SIDE if row > 0 else cell, "Down": cell + SIDE if row < SIDE - 1 else cell,
        "Home": row * SIDE + 1, "End": row * SIDE + SIDE, "ctrl+Home": 1, "ctrl+End": SIDE * SIDE,
    }[key]


def keys_to(start, goal, rng, keys=FOCUS_KEYS):
    """A shortest run of `keys` from cell `start` to cell `goal`, the ties broken by `rng` so
    that a game uses every kind of key."""
    way = {start: []}
    frontier = [start]
    while goal not in way:
        reached = []
        for cell in frontier:
            for key in rng.sample(keys, len(keys)):
                after = focus_move(cell, key)
                if after not in way:
                    way[after] = way[cell] + [key]
                    reached.append(after)
        check(reached, "no run of keys reaches cell %d from %d" % (goal, start))
        rng.shuffle(reached)
        frontier = reached
    return way[goal]


# ---- The ring's pixels ------------------------------------------------------------------

def ring_over(canvas, cell):
    """The canvas's RGB bytes with the ring drawn over `cell`'s 40 x 40 box."""
    pixels = bytearray(canvas)
    left, top = cell_origin(cell)
    for y in range(top, top + SPRITE):
        for x in range(left, left + SPRITE):
            edge = min(x - left, y - top, left + SPRITE - 1 - x, top + SPRITE - 1 - y)
            if edge < 2 * RING_BAND:
                at = (y * CANVAS[0] + x) * 3
                pixels[at:at + 3] = bytes(RING_DARK if edge < RING_BAND else RING_LIGHT)
    return bytes(pixels)
