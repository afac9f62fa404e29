"""The board by keys as a player and a screen reader meet it, modelled apart from the program:
where each key moves the board focus (from the discs' places, as rules.py finds neighbours),
the keys a player types to reach a cell, the words a reader hears for a cell, a turn and a
new game, and the focus ring's pixels over the canvas."""

import collections
import re

from rules import CANVAS, NEIGHBOURS, SIDE, SPRITE, cell_origin, steps_between
from session import check

# What a driver reads of the board through assistive technology: each cell's kind (from its
# name alone), the cell that has the keyboard and the selected one (None: none), the grid's
# name and description, the live region's text, and (role, name) of what has the keyboard as
# the accessibility stack computes them.
BoardView = collections.namedtuple("BoardView", "kinds focused selected name description news keyboard")

BOARD_NAME = "棋盘"
BEFORE_FIRST_GAME = "游戏还没有开始：按 Alt+F，再按 S 开始游戏。"
BOARD_KEYS = "方向键移动，空格键放栅栏。"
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

# The keypad with NumLock off and on, to the neighbour in NEIGHBOURS' order (up-left,
# up-right, left, right, down-left, down-right).
KEYPAD = {"KP_Home": 0, "KP_7": 0, "KP_Prior": 1, "KP_9": 1, "KP_Left": 2, "KP_4": 2, "KP_Right": 3, "KP_6": 3,
          "KP_End": 4, "KP_1": 4, "KP_Next": 5, "KP_3": 5}


def focus_move(cell, key):
    """The cell the focus goes to from `cell` on `key` (xdotool's names); no wrap at edges."""
    row, column = divmod(cell - 1, SIDE)
    neighbour = lambda direction: NEIGHBOURS[cell][direction] or cell
    if key in KEYPAD:
        return neighbour(KEYPAD[key])
    return {
        "Left": neighbour(2), "Right": neighbour(3),
        # Up and Down keep the column number.
        "Up": cell - SIDE if row > 0 else cell, "Down": cell + SIDE if row < SIDE - 1 else cell,
        "Home": row * SIDE + 1, "End": row * SIDE + SIDE, "ctrl+Home": 1, "ctrl+End": SIDE * SIDE,
    }[key]


MOVING_KEYS = ("Left", "Right", "Up", "Down", "KP_Home", "KP_Prior", "KP_End", "KP_Next", "KP_7", "KP_9", "KP_1",
               "KP_3", "KP_4", "KP_6", "KP_Left", "KP_Right", "Home", "End", "ctrl+Home", "ctrl+End")


def keys_to(cell, target, turn=0):
    """Keys that take the focus from `cell` to `target`, each as near as one key gets it (the
    first such key in an order that changes with `turn`, so that games use every key)."""
    order = MOVING_KEYS[turn % len(MOVING_KEYS):] + MOVING_KEYS[:turn % len(MOVING_KEYS)]
    keys = []
    while cell != target:
        key = min(order, key=lambda k: steps_between(focus_move(cell, k), target))
        check(steps_between(focus_move(cell, key), target) < steps_between(cell, target),
              "no key brings the focus from %d nearer %d" % (cell, target))
        keys.append(key)
        cell = focus_move(cell, key)
    return keys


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
