"""What the board canvas may show, made from the sprite files in assets/ as ImageMagick
decodes them: a decoder of its own, not the program's, so that a fault in the program's
decoding cannot hide itself.

Board.read turns a canvas read off the screen into each cell's kind ("open", "cat", "fence",
"obstacle") and fails unless every pixel is exactly what drawing can leave there;
Board.read_with_focus also finds the board focus's ring, drawn over one cell's picture.
"""

import os
import subprocess

from rules import CANVAS, CAT_START, CELLS, SIDE, SPRITE, cell_origin
from session import Failure, check

GREY = bytes((128, 128, 128))
# The canvas before the first game.
PLAIN_CANVAS = GREY * (CANVAS[0] * CANVAS[1])
SPRITE_FILES = {"empty": "empty_cell", "cat": "cat", "fence": "fence", "obstacle": "obstacle"}
# A press here lands on the disc of the cell, whatever the cell shows.
DISC_MIDDLE = (20, 20)
# The board focus's ring inside a cell's box: a dark band at the box's edge, a light one inside
# it, each this many canvas pixels wide.
RING_BANDS = (bytes((0, 0, 0)), bytes((255, 255, 255)))
RING_BAND = 2


def ring_colour(x, y):
    """The ring's colour at (x, y) of a cell's box, or None where the picture shows through."""
    depth = min(x, y, SPRITE - 1 - x, SPRITE - 1 - y)
    return RING_BANDS[depth // RING_BAND] if depth < RING_BAND * len(RING_BANDS) else None


def ringed(picture):
    """A cell's picture with the focus ring over it."""
    return b"".join(ring_colour(x, y) or picture[(y * SPRITE + x) * 3:(y * SPRITE + x + 1) * 3]
                    for y in range(SPRITE) for x in range(SPRITE))


def decode_sprite(path):
    """A 40 x 40 GIF as RGB bytes, row by row."""
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=60).stdout
    check(len(raw) == SPRITE * SPRITE * 3, "%s is not %d x %d" % (path, SPRITE, SPRITE))
    return raw


def _pixels(picture):
    return [picture[i:i + 3] for i in range(0, len(picture), 3)]


def _keyed(bottom, top):
    """`top` drawn over `bottom`, leaving out its grey pixels."""
    return b"".join(b if t == GREY else t for b, t in zip(_pixels(bottom), _pixels(top)))


class Board:
    """The pictures each kind of cell can show, and how to read a canvas."""

    def __init__(self, assets):
        self.sprites = {name: decode_sprite(os.path.join(assets, file + ".gif"))
                        for name, file in SPRITE_FILES.items()}
        check(len(set(self.sprites.values())) == 4, "the four sprites are not four different pictures")
        self.width, self.height = CANVAS
        sprites = self.sprites
        # What a cell box can show is whatever the game's draws can leave there: a new game
        # draws the empty disc keyed over every box, then the cat and the crosses keyed over
        # free discs; a turn draws the fence opaque and moves the cat, keyed, wiping its old
        # cell with the empty disc. Keyed draws leave what lies under the sprites' grey
        # pixels, so a box keeps traces of earlier games (the cat's tail pixel on the rim);
        # follow every draw from every picture until nothing new appears.
        draws = {"open": (("cat", lambda picture: _keyed(picture, sprites["cat"])),
                          ("obstacle", lambda picture: _keyed(picture, sprites["obstacle"])),
                          ("fence", lambda picture: sprites["fence"]))}
        wipe = ("open", lambda picture: _keyed(picture, sprites["empty"]))
        free = _keyed(GREY * (SPRITE * SPRITE), sprites["empty"])
        pictures = {}
        frontier = [("open", free)]
        while frontier:
            kind, picture = frontier.pop()
            check(pictures.get(picture, kind) == kind, "a %s looks like a %s" % (kind, pictures.get(picture)))
            if picture in pictures:
                continue
            pictures[picture] = kind
            for next_kind, draw in draws.get(kind, ()) + (wipe,):
                frontier.append((next_kind, draw(picture)))
        self.pictures = pictures
        self.first_pictures = {"open": free, "cat": _keyed(free, sprites["cat"]),
                               "obstacle": _keyed(free, sprites["obstacle"])}
        for picture in pictures:
            check(picture[(DISC_MIDDLE[1] * SPRITE + DISC_MIDDLE[0]) * 3:][:3] != GREY,
                  "the middle of a disc can be grey")
            check(picture[(SPRITE + 1) * 3:][:3] == GREY and picture[(38 * SPRITE + 38) * 3:][:3] == GREY,
                  "a cell box's corner can be other than grey")
        # The same pictures under the focus ring; the ring hides only the box's rim, which
        # tells no kind from another.
        self.focused_pictures = {}
        for picture, kind in pictures.items():
            under = ringed(picture)
            check(self.focused_pictures.get(under, kind) == kind, "under the ring a %s looks like a %s" % (
                kind, self.focused_pictures.get(under)))
            self.focused_pictures[under] = kind

    def box(self, canvas, cell):
        x, y = cell_origin(cell)
        row_bytes = self.width * 3
        return b"".join(canvas[(y + row) * row_bytes + x * 3:(y + row) * row_bytes + (x + SPRITE) * 3]
                        for row in range(SPRITE))

    def read(self, canvas):
        """Each cell's kind; fails unless the whole canvas is exactly what drawing can leave
        (no focus ring)."""
        kinds, focus = self.read_with_focus(canvas)
        if focus is not None:
            raise Failure("cell %d shows the focus ring" % focus)
        return kinds

    def read_with_focus(self, canvas):
        """Each cell's kind, and the cell that shows the focus ring (None if none does); fails
        unless the whole canvas is exactly what drawing can leave with the ring over at most
        one cell."""
        check(len(canvas) == self.width * self.height * 3, "not a whole canvas")
        kinds = {}
        focus = None
        expected = bytearray(PLAIN_CANVAS)
        row_bytes = self.width * 3
        for cell in CELLS:
            picture = self.box(canvas, cell)
            kind = self.pictures.get(picture)
            if kind is None and picture in self.focused_pictures:
                check(focus is None, "cells %d and %d both show the focus ring" % (focus or 0, cell))
                focus, kind = cell, self.focused_pictures[picture]
            check(kind is not None, "cell %d shows none of the pictures a cell can show" % cell)
            kinds[cell] = kind
            x, y = cell_origin(cell)
            for row in range(SPRITE):
                start = (y + row) * row_bytes + x * 3
                expected[start:start + SPRITE * 3] = picture[row * SPRITE * 3:(row + 1) * SPRITE * 3]
        if bytes(expected) != canvas:
            first = next(i for i in range(len(canvas)) if canvas[i] != expected[i]) // 3
            raise Failure("canvas pixel (%d, %d) is not the grey background" % (first % self.width, first // self.width))
        return kinds, focus

    def first_board(self, obstacles):
        """The canvas of a first game exactly as drawn from the sprites: discs everywhere,
        the cat on its start cell, the crosses on `obstacles`."""
        canvas = bytearray(PLAIN_CANVAS)
        row_bytes = self.width * 3
        for cell in CELLS:
            kind = "cat" if cell == CAT_START else "obstacle" if cell in obstacles else "open"
            picture = self.first_pictures[kind]
            x, y = cell_origin(cell)
            for row in range(SPRITE):
                start = (y + row) * row_bytes + x * 3
                canvas[start:start + SPRITE * 3] = picture[row * SPRITE * 3:(row + 1) * SPRITE * 3]
        return bytes(canvas)

    def disc_edges(self):
        """On the middle row of a free cell's box, the x offsets of the disc's first and last
        pixels, and that row: grey lies on either side of them."""
        row = SPRITE // 2
        picture = self.first_pictures["open"]
        inside = [x for x in range(SPRITE) if picture[(row * SPRITE + x) * 3:][:3] != GREY]
        return inside[0], inside[-1], row


def on_disc(cell):
    """The canvas pixel a press on `cell` uses: the middle of its disc."""
    x, y = cell_origin(cell)
    return (x + DISC_MIDDLE[0], y + DISC_MIDDLE[1])


def grey_spots():
    """Canvas pixels that are grey whatever the board shows: the gaps between discs, the
    margins beside the rows and the corners of the cell boxes."""
    spots = []
    for cell in CELLS:
        x, y = cell_origin(cell)
        row, column = divmod(cell - 1, SIDE)
        spots += [(x + 1, y + 1), (x + 38, y + 38)]
        if column < SIDE - 1:
            spots.append((x + 44, y + 20))
        if column == 0 and row % 2:
            spots.append((10, y + 20))
        if column == SIDE - 1 and row % 2 == 0:
            spots.append((x + 48, y + 20))
    return spots
