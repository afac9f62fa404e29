// A whole turn (press to cat redrawn) and a new game, on the scripted toolkit.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/board.h"
#include "core/game.h"
#include "scripted_toolkit.h"
#include "ui/window.h"

namespace {

void BM_startNewGame(benchmark::State& state) {
    scripted::reset(1);
    createMainWindow(mainWindowDescription());
    for (auto _ : state) scripted::chooseMenu(StartGameCommand);
}

// Each iteration: a fresh board (not timed), then one press on a free cell away from the
// cat: the fence is drawn, the route planned and the cat redrawn one cell further. Only
// the press is timed.
void BM_turn(benchmark::State& state) {
    scripted::reset(1);
    createMainWindow(mainWindowDescription());
    scripted::setRandomSource([](int, int) {
        static int next = 111;
        next = next == 119 ? 111 : next + 1;
        return next;
    });
    const PixelPoint cell40 = cellOrigin(40);
    for (auto _ : state) {
        scripted::chooseMenu(StartGameCommand);
        const auto start = std::chrono::steady_clock::now();
        scripted::press(cell40.x + 20, cell40.y + 20);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

}  // namespace

BENCHMARK(BM_startNewGame);
BENCHMARK(BM_turn)->UseManualTime();
