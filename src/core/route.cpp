// The cat's route finder.
#include "core/route.h"

#include "core/board.h"
#include "core/game.h"
#include "core/state.h"

namespace {
long relaxCalls = 0;  // diagnostics for the benchmarks; no rule reads it

bool isOccupied(int cell) { return at(gameState.board, cell) != Open; }
}  // namespace

long relaxCallCount() { return relaxCalls; }

void planRoute() {
    clear(gameState.route);
    for (int cell = 1; cell <= CellCount; ++cell) at(gameState.distance, cell) = Unreached;
    at(gameState.distance, gameState.catCell) = 0;
    relaxFrom(gameState.catCell);

    // A border cell next to the cat (distance 1) is never a target, nor is a walled one;
    // an unreached one is, and is picked only when nothing reachable is left.
    int target = 0;
    std::int32_t best = 0;
    for (const std::int32_t cell : borderRing()) {
        const std::int32_t d = at(gameState.distance, cell);
        if (d <= 1) continue;
        if (target == 0 || d < best) {
            target = cell;
            best = d;
        }
    }
    if (target == 0) return;
    append(gameState.route, target);
    traceBack(target);
}

void relaxFrom(int cell) {
    ++relaxCalls;
    Neighbours slots = neighboursOf(cell);
    const std::int32_t next = at(gameState.distance, cell) + 1;
    // Settle all six first, then descend: a cell is entered again whenever its distance
    // improves, so the order of the descent does not change the final distances.
    for (std::int32_t& n : slots) {
        if (n == 0) continue;
        if (isOccupied(n)) {
            at(gameState.distance, n) = Walled;
            n = 0;
        } else if (at(gameState.distance, n) <= next) {
            n = 0;
        } else {
            at(gameState.distance, n) = next;
        }
    }
    for (const std::int32_t n : slots) {
        if (n != 0) relaxFrom(n);
    }
}

void traceBack(int cell) {
    const std::int32_t d = at(gameState.distance, cell);
    if (d == 1) {
        prepend(gameState.route, gameState.catCell);
        return;
    }
    for (const std::int32_t w : neighboursOf(cell)) {
        if (w != 0 && at(gameState.distance, w) == d - 1) {
            prepend(gameState.route, w);
            traceBack(w);
            return;
        }
    }
    // Nothing one step closer: the target lies outside the cat's reach.
    reportTrapped();
}
