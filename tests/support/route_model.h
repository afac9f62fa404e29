// An independent model of the cat's decision, for property tests: a plain breadth-first
// search over the board's geometry as pixel centres, not the game's neighbour formulas.
#pragma once

#include <array>
#include <vector>

namespace model {

using Board = std::array<int, 122>;  // index = cell number; 0 unused

struct Decision {
    Board distance{};        // as the game defines it: 0, steps, -1 walled, 99 unreached
    int target = 0;          // 0 when no border cell qualifies
    std::vector<int> route;  // from the cat to the target; partial when trapped
    bool trapped = false;
};

// The six neighbours in the tie-break order UpLeft, UpRight, Left, Right, DownLeft,
// DownRight; 0 where there is none.
std::array<int, 6> neighbours(int cell);

Decision decide(const Board& board, int catCell);

}  // namespace model
