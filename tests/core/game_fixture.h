// A fresh game state, canvas and scripted toolkit for every test.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/board.h"
#include "core/state.h"
#include "scripted_toolkit.h"

class GameTest : public ::testing::Test {
protected:
    void SetUp() override { scripted::reset(); }

    // Puts `contents` on each of `cells`.
    static void put(std::initializer_list<int> cells, std::int32_t contents = Fence) {
        for (int cell : cells) at(gameState.board, cell) = contents;
    }

    static void occupyNeighboursOf(int cell, std::int32_t contents = Fence) {
        for (int n : neighboursOf(cell))
            if (n != 0) at(gameState.board, n) = contents;
    }

    static std::vector<int> route() { return gameState.route.items; }
};
