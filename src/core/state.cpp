// The game state's lifetime, its checked arrays and the cell list.
#include "core/state.h"

#include <string>

#include "core/board.h"
#include "core/texts.h"
#include "platform/toolkit.h"

// Zero-initialised: both arrays have null items and length 0 until createGameState runs, so at()
// on them faults before then.
GameState gameState{};

namespace {

void makeArray(CellArray& array, const char* name) {
    // The braces value-initialise all 121 entries to 0, which is Open on the board.
    array.items = new std::int32_t[CellCount]{};
    array.length = CellCount;
    array.name = name;
}

void releaseArray(CellArray& array) {
    delete[] array.items;
    array.items = nullptr;
    // With length 0, any later at() on the released array reports a fault instead of reading freed
    // memory.
    array.length = 0;
}

[[noreturn]] void outOfBounds(const char* name, std::int32_t position, std::int32_t length) {
    std::string message(OutOfBoundsStart);
    message += std::to_string(position);
    message += OutOfBoundsMiddle;
    message += name;
    message += OutOfBoundsRange;
    message += std::to_string(length);
    message += OutOfBoundsEnd;
    // fatalFault does not return, which is what lets at() index straight after its range check.
    fatalFault(message);
}

}  // namespace

void createGameState() {
    guarded([] {
        makeArray(gameState.board, BoardArrayName);
        clear(gameState.route);
        makeArray(gameState.distance, DistanceArrayName);
    });
}

void releaseGameState() {
    releaseArray(gameState.board);
    // Swapping with an empty vector frees the list's storage, which clear() would keep.
    std::vector<std::int32_t>().swap(gameState.route.items);
    releaseArray(gameState.distance);
}

std::int32_t& at(CellArray& array, std::int32_t position) {
    if (position < 1 || position > array.length) outOfBounds(array.name, position, array.length);
    return array.items[position - 1];
}

std::int32_t count(const CellList& list) { return static_cast<std::int32_t>(list.items.size()); }

std::int32_t at(const CellList& list, std::int32_t position) {
    // Positions 1..count are valid; on an empty route every position faults, and so does at(route,
    // 2) on a one-cell route.
    if (position < 1 || position > count(list)) outOfBounds(RouteListName, position, count(list));
    return list.items[static_cast<std::size_t>(position - 1)];
}

void clear(CellList& list) { list.items.clear(); }

void append(CellList& list, std::int32_t cell) { list.items.push_back(cell); }

void prepend(CellList& list, std::int32_t cell) { list.items.insert(list.items.begin(), cell); }

void removeFirst(CellList& list) {
    if (!list.items.empty()) list.items.erase(list.items.begin());
}

void fatalFault(std::string_view message) { showFatalErrorAndExit(message); }
