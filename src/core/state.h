// The one game state of the program, its cell list, and the fatal-fault rule.
#pragma once

#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "core/texts.h"

enum Phase : std::int32_t { Idle = 0, Playing = 1, Over = 2 };
enum CellContents : std::int32_t { Open = 0, Fence = 1, Obstacle = 2 };

// A fixed array of cell values; positions count from 1 and every access is checked.
struct CellArray {
    std::int32_t* items = nullptr;
    std::int32_t length = 0;
    const char* name = "";
};

// A growable list of cell numbers; positions count from 1.
struct CellList {
    std::vector<std::int32_t> items;
};

struct GameState {
    std::int32_t phase;
    std::int32_t catCell;
    CellArray board;
    CellList route;
    CellArray distance;
};

// The game's record, reached directly by every game operation.
extern GameState gameState;

// Makes board and distance (121 zeros each) and an empty route.
void createGameState();
// Releases board, route and distance; the program's exit routine.
void releaseGameState();

// The element at `position`; a position outside 1..length is a fatal fault.
std::int32_t& at(CellArray& array, std::int32_t position);

std::int32_t count(const CellList& list);
std::int32_t at(const CellList& list, std::int32_t position);
void clear(CellList& list);
void append(CellList& list, std::int32_t cell);
void prepend(CellList& list, std::int32_t cell);
// Drops the first element; on an empty list it does nothing.
void removeFirst(CellList& list);

// Shows the error box naming the fault and ends the process with exit status -1.
[[noreturn]] void fatalFault(std::string_view message);

// Runs one of the game's operations, turning memory that cannot be had into a fatal fault.
template <typename Operation>
void guarded(Operation operation) {
    try {
        operation();
    } catch (const std::bad_alloc&) {
        fatalFault(OutOfMemoryText);
    }
}
