// The route finder against an independent breadth-first model, on random boards.
#include <gtest/gtest.h>

#include <random>

#include "core/route.h"
#include "game_fixture.h"
#include "route_model.h"

TEST(RouteModelTest, ModelGeometryAgreesWithTheBoard) {
    // The model finds neighbours from pixel centres; the two must agree before the
    // model can judge anything else.
    for (int cell = 1; cell <= CellCount; ++cell) {
        const Neighbours slots = neighboursOf(cell);
        const auto modelled = model::neighbours(cell);
        // Both sides index directions in the same order, so any slot that differs fails with its
        // cell.
        for (int d = 0; d < DirectionCount; ++d) ASSERT_EQ(slots[d], modelled[d]) << cell;
    }
}

TEST_F(GameTest, PlanRouteMatchesTheModelOnRandomBoards) {
    // A fixed seed replays the same 100000 boards on every run.
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> cellDraw(1, CellCount);
    // Each round draws its own density from 0 to 0.7, so the sampled boards run from nearly open
    // to crowded.
    std::uniform_real_distribution<double> densityDraw(0.0, 0.7);
    std::size_t boxesBefore = scripted::boxes().size();
    for (int round = 0; round < 100000; ++round) {
        model::Board board{};
        const double density = densityDraw(random);
        for (int cell = 1; cell <= CellCount; ++cell) {
            // Each cell is occupied with probability density. An occupied even cell gets 1, and an
            // odd cell gets 1 or 2 from random() % 2. The same value goes into the model and into
            // the game, so both judge one board.
            board[cell] = std::bernoulli_distribution(density)(random) ? 1 + (cell % 2 == 0 ? 0 : 1) * (random() % 2)
                                                                       : 0;
            at(gameState.board, cell) = board[cell];
        }
        const int cat = cellDraw(random);
        // The cat's cell is cleared on both boards, since it never holds anything else.
        board[cat] = 0;
        at(gameState.board, cat) = Open;
        gameState.catCell = cat;
        gameState.phase = Playing;

        planRoute();
        const model::Decision expected = model::decide(board, cat);

        for (int cell = 1; cell <= CellCount; ++cell)
            ASSERT_EQ(at(gameState.distance, cell), expected.distance[cell]) << "round " << round << " cell " << cell;
        ASSERT_EQ(route(), expected.route) << "round " << round;
        ASSERT_EQ(gameState.phase, expected.trapped ? Over : Playing) << "round " << round;
        const std::size_t boxesNow = scripted::boxes().size();
        // Compares the boxes added this round, then moves the baseline on, since the rounds never
        // reset the box list.
        ASSERT_EQ(boxesNow - boxesBefore, expected.trapped ? 1u : 0u) << "round " << round;
        boxesBefore = boxesNow;
    }
}
