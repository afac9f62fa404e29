// planRoute on three boards, beside the breadth-first model as the floor.
#include <benchmark/benchmark.h>

#include "boards.h"
#include "core/route.h"
#include "route_model.h"

namespace {

// Indexed by the benchmark argument, so DenseRange(0, 2) covers the three boards in this order.
const BenchBoard boards[] = {BenchBoard::Empty, BenchBoard::NineObstacles, BenchBoard::Dense};

void BM_planRoute(benchmark::State& state) {
    setUpBoard(boards[state.range(0)]);
    const long callsBefore = relaxCallCount();
    for (auto _ : state) {
        // Restored before every plan so that each iteration starts from the phase setUpBoard gave.
        gameState.phase = Playing;
        planRoute();
        benchmark::DoNotOptimize(gameState.route.items.data());
    }
    // The average number of relaxFrom calls per plan: the counter's growth over the whole loop
    // divided by the iterations.
    state.counters["relaxFrom_calls"] =
        static_cast<double>(relaxCallCount() - callsBefore) / static_cast<double>(state.iterations());
}

void BM_breadthFirstModel(benchmark::State& state) {
    setUpBoard(boards[state.range(0)]);
    model::Board board{};
    // Copies the game's board cell by cell, 1 through CellCount, so the model plans on the same
    // layout.
    for (int cell = 1; cell <= CellCount; ++cell) board[cell] = at(gameState.board, cell);
    for (auto _ : state) {
        model::Decision decision = model::decide(board, CatStartCell);
        benchmark::DoNotOptimize(decision.route.data());
    }
}

}  // namespace

// 0: empty board, 1: nine obstacles, 2: dense (50 of 121 cells occupied).
BENCHMARK(BM_planRoute)->DenseRange(0, 2)->ArgName("board");
BENCHMARK(BM_breadthFirstModel)->DenseRange(0, 2)->ArgName("board");
