"""Whole games by keys alone, the board read only through assistive technology, checked
against the rules model after every turn; and the board focus ring's pixels."""

import random

from board_keys import (ACT_KEYS, BEFORE_FIRST_GAME, BOARD_NAME, KEYS_DESCRIPTION, MOVING_KEYS, cell_name, focus_move,
                        keys_to, new_game_news, turn_news)
from driver import GAME_OVER
from rules import CAT_START, CELLS, OBSTACLES, Game, cells_of
from scenarios import NEW_GAME, OUTCOME_TEXTS, close_box, ends_with_status_0, fresh_board, turn
from scenarios import board_becomes as screen_becomes
from session import Failure, check, wait_for

# Keys from known places that show each rule once: the corners and edges (where a key stays),
# rows of both kinds, each keypad direction with NumLock off and on.
TOUR = ("ctrl+End", "Right", "Down", "KP_3", "KP_Next", "ctrl+Home", "Left", "Up", "KP_7", "KP_Home", "KP_9",
        "End", "KP_Prior", "Down", "KP_1", "KP_End", "Home", "KP_Left", "KP_4", "Down", "KP_6", "KP_Right", "Right",
        "Up", "KP_3", "Down", "Left")


def board_becomes(program, what, timeout=10.0, **wanted):
    """Waits for the board as assistive technology reads it to have every field `wanted`
    gives (kinds, focused, news...); fails naming what differs."""
    last = [None]

    def probe():
        last[0] = program.board_view()
        return all(getattr(last[0], field) == value for field, value in wanted.items())
    try:
        return wait_for(what, probe, timeout=timeout) and last[0]
    except Failure:
        view = last[0]
        differ = []
        for field, value in wanted.items():
            if field == "kinds" and view.kinds != value:
                differ += ["cell %d: %s, not %s" % (c, view.kinds[c], value[c]) for c in CELLS if view.kinds[c] != value[c]]
            elif field != "kinds" and getattr(view, field) != value:
                differ.append("%s: %r, not %r" % (field, getattr(view, field), value))
        raise Failure("%s: %s" % (what, "; ".join(differ[:8]))) from None


def focus_on(program, game, cell, what):
    """The keyboard is on `cell`: the focused and selected cell of the grid, and WebDriver's
    computed role and name of the element that has it are that cell's."""
    board_becomes(program, what, focused=cell, selected=cell,
                  keyboard=("gridcell", cell_name(cell, game.kinds()[cell])))


def move(program, game, cell, keys, what):
    """Types `keys`, each checked against the model; returns the cell the focus is on."""
    for key in keys:
        program.keys(key)
        cell = focus_move(cell, key)
        focus_on(program, game, cell, "%s: the focus after %s" % (what, key))
    return cell


def to_board(program):
    """Tab from the menu bar (where a box leaves the keyboard) to the board's one stop."""
    program.keys("Tab", "Tab")


def new_game_by_keys(program):
    program.keys(*NEW_GAME)
    view = board_becomes(program, "a new game from the board's keys", news=new_game_news(CAT_START),
                         description=KEYS_DESCRIPTION, focused=CAT_START)
    game = Game(view.kinds)
    check(game.cat == CAT_START and len(cells_of(view.kinds, "obstacle")) == OBSTACLES,
          "the new board has the cat at %d and %d obstacles" % (game.cat, len(cells_of(view.kinds, "obstacle"))))
    return game


def keys_game(program, choose, outcome_wanted):
    """A whole game by keys alone: Tab to the board, the game started from there, the focus
    moved by every kind of key, fences put by Space, Return and the keypad's Enter; every turn
    checked against the model through the accessibility tree (every cell, the cat, the focused
    cell, the live region's news); the outcome read from its box; then the final board read
    by moving over it, where acting does nothing."""
    rng = random.Random(24)
    view = program.board_view()
    check((view.name, view.description) == (BOARD_NAME, BEFORE_FIRST_GAME),
          "before the first game the board is %r, described as %r" % (view.name, view.description))
    to_board(program)
    board_becomes(program, "the board's stop for Tab, after Tab from the menu title", focused=CAT_START)
    game = new_game_by_keys(program)
    focus_on(program, game, CAT_START, "the keyboard back on the board after the menu")
    # The first key shows the focus where it is; the next one moves it: one cell, not two.
    program.keys("Right")
    cell = move(program, game, CAT_START, ("Right",), "the second key")
    cell = move(program, game, cell, keys_to(cell, 1, rng, MOVING_KEYS) + list(TOUR), "the tour of the keys")

    # Acting on the cat's cell is no turn: the next turn's news and board would show it.
    cell = move(program, game, cell, keys_to(cell, game.cat, rng, MOVING_KEYS), "to the cat")
    program.keys("space")
    for number in range(len(CELLS)):
        if not game.playing:
            break
        target = choose(game)
        cell = move(program, game, cell, keys_to(cell, target, rng, MOVING_KEYS), "turn %d" % (number + 1))
        cat_before = game.cat
        outcome = game.press(target)
        program.keys(ACT_KEYS[number % len(ACT_KEYS)])
        news = turn_news(target, cat_before, game.cat)
        what = "turn %d, a fence put by %s on cell %d" % (number + 1, ACT_KEYS[number % len(ACT_KEYS)], target)
        if outcome in ("trapped", "escaped"):
            box = wait_for("the outcome box", lambda: program.boxes(GAME_OVER), timeout=15)
            check(len(box) == 1, "%d outcome boxes" % len(box))
            program.check_outcome_box(box[0], OUTCOME_TEXTS[outcome].format(fences=game.fences()))
            close_box(program, GAME_OVER)
            board_becomes(program, what, kinds=game.kinds(), news=news)
        else:
            board_becomes(program, what, kinds=game.kinds(), news=news, focused=target)
    else:
        raise Failure("the game never ended")
    if game.outcome != outcome_wanted:
        return False  # a board where the strategy did not lead to this outcome: play another

    # The final board is read by moving over it; acting does nothing, on a free cell or not.
    to_board(program)
    focus_on(program, game, cell, "the board's stop for Tab after the outcome box")
    free = [c for c in CELLS if game.board[c] == 0 and c != game.cat]
    if free:
        cell = move(program, game, cell, keys_to(cell, free[0], rng, MOVING_KEYS), "to a free cell of the final board")
        program.keys("space")
    cell = move(program, game, cell, ("ctrl+End", "Home"), "over the final board")
    board_becomes(program, "the final board after Space on a free cell", kinds=game.kinds(), news=news)
    program.keys("Escape")
    ends_with_status_0(program, "Escape on the board")
    return True


def ring_pixels(program, board):
    """The board focus's ring: none for Tab or for keys before the first game; shown by the
    first key, over the cat, an obstacle, a free cell and a fence, each time with nothing
    else over the canvas (nothing left behind where it was); hidden by a mouse press, and
    then the screen is the canvas's alone; shown again by a key where it was."""
    rng = random.Random(25)
    to_board(program)
    program.keys("Right")  # before the first game: nothing
    program.keys(*NEW_GAME)
    game = Game(fresh_board(program, board))
    board_becomes(program, "the new game's news", news=new_game_news(CAT_START))
    program.check_screen()
    program.keys("Right")
    ring_on(program, CAT_START, "the first key, over the cat")
    cell = CAT_START
    obstacle = cells_of(game.kinds(), "obstacle")[0]
    for key in keys_to(cell, obstacle, rng, MOVING_KEYS):
        program.keys(key)
        cell = focus_move(cell, key)
        ring_on(program, cell, "the ring moved by %s" % key)
    free = next(c for c in CELLS if game.counts(c) and c not in game.best_fences())
    for key in keys_to(cell, free, rng, MOVING_KEYS):
        program.keys(key)
        cell = focus_move(cell, key)
    ring_on(program, cell, "the ring over a free cell")
    game.press(cell)
    program.keys("space")
    screen_becomes(program, board, game.kinds(), "the fence put by Space")
    ring_on(program, cell, "the ring over the fence just put")
    # A mouse press hides it: then the screen is the canvas alone, as for a mouse-only player.
    turn(program, board, game, game.best_fences()[0])
    program.check_screen()
    program.keys("Left")
    ring_on(program, cell, "the first key after a mouse press, where the focus was")
    if game.playing:
        turn(program, board, game, game.best_fences()[0])
    program.check_screen()
    program.keys("Escape")
    ends_with_status_0(program, "Escape on the board")


def ring_on(program, cell, what):
    """The screen shows the ring over `cell` and nothing else over the canvas (waited for: the
    screen may still be drawing the key's change)."""
    def shows():
        try:
            program.check_screen_with_ring(cell)
            return True
        except Failure:
            return False
    try:
        wait_for(what, shows, timeout=5)
    except Failure:
        program.check_screen_with_ring(cell)  # names what differs
        raise
