// Linked into the test build of the page only: lets an end-to-end test make the running
// program meet one of its fatal faults, as the native death tests do. The shipped page has
// no such entry.
#include <emscripten.h>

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

// 1: position 0 of the board; 2: the position past the end of the route; 3: memory that
// cannot be had. Any other number does nothing.
extern "C" EMSCRIPTEN_KEEPALIVE void quenmar_fault(int which) {
    switch (which) {
        case 1: (void)at(gameState.board, 0); break;
        case 2: (void)at(gameState.route, count(gameState.route) + 1); break;
        case 3: guarded(exhaustMemory); break;
        default: break;
    }
}
