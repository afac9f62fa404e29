// Breadth-first model of the route finder.
#include "route_model.h"

#include <deque>

namespace model {

namespace {

struct Centre {
    int x, y;
};

// Cells run 1 to 121 in rows of 11, and odd rows sit half a cell (24 of 48 pixels) to the right;
// for example cell 12 is row 1, column 0, giving centre (44, 60), while cell 1 gives (20, 20).
Centre centreOf(int cell) {
    const int row = (cell - 1) / 11;
    const int column = (cell - 1) % 11;
    return {column * 48 + (row % 2) * 24 + 20, row * 40 + 20};
}

// Linear search over all 121 centres; a point that matches no centre gives 0, which is how a step
// off the board becomes a missing neighbour.
int cellWithCentre(Centre c) {
    for (int cell = 1; cell <= 121; ++cell) {
        const Centre o = centreOf(cell);
        if (o.x == c.x && o.y == c.y) return cell;
    }
    return 0;
}

// A cell counts as border when any of its six neighbour slots is 0.
bool onBorder(int cell) {
    for (int n : neighbours(cell))
        if (n == 0) return true;
    return false;
}

}  // namespace

std::array<int, 6> neighbours(int cell) {
    // Found once by searching the centres; a table from then on.
    static const std::array<std::array<int, 6>, 122> table = [] {
        // Diagonal steps move half a cell across and one 40-pixel row; for cell 1 at (20, 20),
        // UpLeft lands on (-4, -20), which matches nothing and so gives 0, while DownRight lands
        // on (44, 60), which is cell 12.
        static const Centre steps[6] = {{-24, -40}, {24, -40}, {-48, 0}, {48, 0}, {-24, 40}, {24, 40}};
        // Row 0 is left all zeros, so neighbours(0) reports no neighbours.
        std::array<std::array<int, 6>, 122> all{};
        for (int c = 1; c <= 121; ++c) {
            const Centre o = centreOf(c);
            for (int d = 0; d < 6; ++d) all[c][d] = cellWithCentre({o.x + steps[d].x, o.y + steps[d].y});
        }
        return all;
    }();
    return table[cell];
}

Decision decide(const Board& board, int catCell) {
    Decision out;
    // 99 marks unreached cells, and the unused slot 0 is given 0.
    out.distance.fill(99);
    out.distance[0] = 0;
    out.distance[catCell] = 0;
    // Breadth-first order means the first time a cell is reached gives its fewest steps over empty
    // cells, so each distance is a shortest count.
    std::deque<int> queue{catCell};
    std::array<bool, 122> seen{};
    seen[catCell] = true;
    while (!queue.empty()) {
        const int cell = queue.front();
        queue.pop_front();
        for (int n : neighbours(cell)) {
            if (n == 0) continue;
            // Any non-zero board entry is a wall; it is marked -1 but never queued, so the search
            // never passes through it.
            if (board[n] != 0) {
                out.distance[n] = -1;
            } else if (!seen[n]) {
                seen[n] = true;
                out.distance[n] = out.distance[cell] + 1;
                queue.push_back(n);
            }
        }
    }

    // Border cells in scan order: top row, left column, right column, bottom row.
    std::vector<int> ring;
    for (int cell = 1; cell <= 11; ++cell) ring.push_back(cell);
    for (int cell = 12; cell <= 110; ++cell)
        if (onBorder(cell) && (cell - 1) % 11 == 0) ring.push_back(cell);
    for (int cell = 12; cell <= 110; ++cell)
        if (onBorder(cell) && (cell - 1) % 11 == 10) ring.push_back(cell);
    for (int cell = 111; cell <= 121; ++cell) ring.push_back(cell);

    for (int cell : ring) {
        const int d = out.distance[cell];
        // A border cell qualifies only at distance 2 or more, which excludes walls, the cat's cell
        // and cells one step away; an unreached 99 also qualifies, and the strict < keeps the
        // first cell in ring order on ties.
        if (d >= 2 && (out.target == 0 || d < out.distance[out.target])) out.target = cell;
    }
    if (out.target == 0) return out;

    // Walking back from the target, each step takes the first neighbour, in tie-break order, that
    // is one step closer; each one is inserted at the front so the route reads cat to target.
    out.route.push_back(out.target);
    int cell = out.target;
    while (out.distance[cell] != 1) {
        int closer = 0;
        for (int n : neighbours(cell)) {
            if (n != 0 && out.distance[n] == out.distance[cell] - 1) {
                closer = n;
                break;
            }
        }
        // A reached cell always has the neighbour it was found from one step closer, so this only
        // happens on a walk that began at an unreached target (99).
        if (closer == 0) {
            out.trapped = true;
            return out;
        }
        out.route.insert(out.route.begin(), closer);
        cell = closer;
    }
    // The loop stops at distance 1, whose predecessor is the cat's own cell.
    out.route.insert(out.route.begin(), catCell);
    return out;
}

}  // namespace model
