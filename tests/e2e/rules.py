"""The rules of the game, modelled independently of the program: the board's places and
neighbours, the border ring, and what a press does. Every end-to-end scenario checks the
program against this one model."""

SIDE = 11
CELLS = range(1, SIDE * SIDE + 1)
CANVAS = (544, 440)
SPRITE = 40
CAT_START = 61
OBSTACLES = 9
UNREACHED = 99
WALLED = -1
FREE, FENCE, OBSTACLE = 0, 1, 2
KIND_OF = {FREE: "open", FENCE: "fence", OBSTACLE: "obstacle"}


def cell_origin(cell):
    """The top-left pixel of the cell's 40 x 40 box on the canvas: odd rows sit half a cell
    to the right."""
    row, column = divmod(cell - 1, SIDE)
    return (column * 48 + (row % 2) * 24, row * 40)


def _neighbour_table():
    # Neighbours are the cells whose discs touch, found from the discs' places (not from the
    # program's row arithmetic): up-left, up-right, left, right, down-left, down-right, the
    # order that breaks the cat's ties; 0 where the direction leaves the board.
    steps = ((-24, -40), (24, -40), (-48, 0), (48, 0), (-24, 40), (24, 40))
    at = {cell_origin(cell): cell for cell in CELLS}
    table = {}
    for cell in CELLS:
        x, y = cell_origin(cell)
        table[cell] = [at.get((x + dx, y + dy), 0) for dx, dy in steps]
    return table


NEIGHBOURS = _neighbour_table()
# The cat's target is the first border cell, in this order, at the smallest distance.
BORDER_RING = (list(range(1, 12)) + [row * SIDE + 1 for row in range(1, 10)]
               + [row * SIDE + SIDE for row in range(1, 10)] + list(range(111, 122)))


def on_border(cell):
    return 0 in NEIGHBOURS[cell]


def steps_between(a, b):
    """How many steps a cat needs from cell a to cell b on an empty board."""
    (ax, ay), (bx, by) = cell_origin(a), cell_origin(b)
    rows = abs(ay - by) // 40
    return rows + max(0, (abs(ax - bx) - rows * 24) // 48)


def cells_of(kinds, kind):
    return sorted(cell for cell, k in kinds.items() if k == kind)


class Game:
    """One game as the rules play it, from a board read off the screen (cell -> "open",
    "cat", "fence" or "obstacle")."""

    def __init__(self, kinds):
        self.board = {cell: OBSTACLE if kinds[cell] == "obstacle" else FENCE if kinds[cell] == "fence" else FREE
                      for cell in CELLS}
        cats = cells_of(kinds, "cat")
        if len(cats) != 1:
            raise ValueError("%d cats on the board" % len(cats))
        self.cat = cats[0]
        self.playing = True
        self.outcome = None

    @classmethod
    def fresh(cls, obstacles):
        kinds = {cell: "obstacle" if cell in obstacles else "open" for cell in CELLS}
        kinds[CAT_START] = "cat"
        return cls(kinds)

    def copy(self):
        twin = Game.__new__(Game)
        twin.board, twin.cat, twin.playing, twin.outcome = dict(self.board), self.cat, self.playing, self.outcome
        return twin

    def kinds(self):
        kinds = {cell: KIND_OF[value] for cell, value in self.board.items()}
        kinds[self.cat] = "cat"
        return kinds

    def fences(self):
        return sum(1 for value in self.board.values() if value == FENCE)

    def counts(self, cell):
        """Whether a press on the disc of `cell` (None: on the grey) is a turn."""
        return self.playing and cell is not None and cell != self.cat and self.board[cell] == FREE

    def distances(self):
        # Steps through free cells from the cat; an occupied cell beside a reached one is
        # walled; everything else unreached.
        distance = {cell: UNREACHED for cell in CELLS}
        distance[self.cat] = 0
        frontier = [self.cat]
        while frontier:
            reached = []
            for cell in frontier:
                for n in NEIGHBOURS[cell]:
                    if n == 0:
                        continue
                    if self.board[n] != FREE:
                        distance[n] = WALLED
                    elif distance[n] == UNREACHED:
                        distance[n] = distance[cell] + 1
                        reached.append(n)
            frontier = reached
        return distance

    def press(self, cell):
        """Plays a press on `cell`; returns what it did: ignored, moved, stayed, trapped or escaped."""
        if not self.counts(cell):
            return "ignored"
        self.board[cell] = FENCE
        step = self.next_step()
        if step is None:
            return "stayed"
        if step == "trapped":
            self.playing, self.outcome = False, "trapped"
            return self.outcome
        self.cat = step
        if on_border(self.cat):
            self.playing, self.outcome = False, "escaped"
            return self.outcome
        return "moved"

    def next_step(self):
        """Where the cat goes from here: a cell, None to stay, or "trapped"."""
        distance = self.distances()
        target = None
        for border in BORDER_RING:
            if distance[border] >= 2 and (target is None or distance[border] < distance[target]):
                target = border
        if target is None:
            return None
        step = target
        while distance[step] != 1:
            closer = [n for n in NEIGHBOURS[step] if n != 0 and distance[n] == distance[step] - 1]
            if not closer:
                return "trapped"
            step = closer[0]
        return step

    def way_out(self):
        """How far the cat is from the border, and by how many border cells at that distance
        (UNREACHED, 0 when it cannot get out)."""
        distance = self.distances()
        reachable = [distance[border] for border in BORDER_RING if 0 <= distance[border] < UNREACHED]
        if not reachable:
            return UNREACHED, 0
        nearest = min(reachable)
        return nearest, reachable.count(nearest)

    def best_fences(self):
        """The free cells where a fence does the player most good, looking one turn ahead:
        trapping the cat now, else keeping it farthest from the border with fewest ways out."""
        def score(cell):
            trial = self.copy()
            outcome = trial.press(cell)
            if outcome in ("trapped", "escaped"):
                return (1000 if outcome == "trapped" else -1000, 0)
            nearest, ways = trial.way_out()
            return (500, 0) if nearest == UNREACHED else (nearest, -ways)
        free = [cell for cell in CELLS if self.counts(cell)]
        scores = {cell: score(cell) for cell in free}
        best = max(scores.values())
        return [cell for cell in free if scores[cell] == best]

    def far_cell(self):
        """The free cell farthest from the cat (the lowest number among equals): fences there
        hardly hinder it, so the cat soon escapes."""
        free = [cell for cell in CELLS if self.counts(cell)]
        return max(free, key=lambda cell: (steps_between(cell, self.cat), -cell))
