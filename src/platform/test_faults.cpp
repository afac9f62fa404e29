// The fatal faults a test build can be told to meet: each through the game's own checks, as
// a fault of the game would reach them.
#include "platform/test_faults.h"

#include <cstdint>

#include "core/state.h"

namespace {

// Where the blocks go, so that no allocation can be left out as unused.
std::int32_t* volatile lastBlock = nullptr;

// Takes memory a megabyte at a time, as a game state that never stopped growing would,
// until there is no more to be had.
void exhaustMemory() {
    for (;;) {
        lastBlock = new std::int32_t[1 << 18]();
    }
}

}  // namespace

void meetFault(int which) {
    switch (which) {
        case 1: (void)at(gameState.board, 0); break;
        case 2: (void)at(gameState.route, count(gameState.route) + 1); break;
        case 3: guarded(exhaustMemory); break;
        default: break;
    }
}
