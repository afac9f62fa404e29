// The boards the benchmarks plan on: empty, a game's nine obstacles, and a dense one.
#pragma once

#include <random>

#include "core/board.h"
#include "core/state.h"
#include "scripted_toolkit.h"

enum class BenchBoard { Empty, NineObstacles, Dense };

// Fills the game's board and puts the cat on 61, which is always left free.
inline void setUpBoard(BenchBoard kind) {
    scripted::reset(1);
    std::mt19937 random(99);
    std::uniform_int_distribution<int> cell(1, CellCount);
    const int wanted = kind == BenchBoard::Empty ? 0 : kind == BenchBoard::NineObstacles ? 9 : 50;
    for (int placed = 0; placed < wanted;) {
        const int c = cell(random);
        if (c == CatStartCell || at(gameState.board, c) != Open) continue;
        at(gameState.board, c) = placed % 2 ? Fence : Obstacle;
        ++placed;
    }
    gameState.catCell = CatStartCell;
    gameState.phase = Playing;
}
