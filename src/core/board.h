// The board's shape: cell numbers, neighbours, the border ring and pixel positions.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int BoardSide = 11;
inline constexpr int CellCount = BoardSide * BoardSide;
inline constexpr int CellPitchX = 48;
inline constexpr int CellPitchY = 40;
inline constexpr int OddRowShift = 24;
inline constexpr int CatStartCell = 61;
inline constexpr int BorderCellCount = 40;

// The six directions, in the order that settles every tie of the route finder.
enum Direction { UpLeft = 1, UpRight, Left, Right, DownLeft, DownRight };
inline constexpr int DirectionCount = 6;

// Slot d - 1 holds the neighbour in direction d, or 0 where the direction leaves the board.
using Neighbours = std::array<std::int32_t, DirectionCount>;

struct PixelPoint {
    int x = 0;
    int y = 0;
};

constexpr int rowOf(int cell) { return (cell - 1) / BoardSide; }
constexpr int columnOf(int cell) { return cell - rowOf(cell) * BoardSide - 1; }
constexpr int cellAt(int row, int column) { return row * BoardSide + column + 1; }

Neighbours neighboursOf(int cell);

// Top-left pixel of the cell's sprite on the board canvas.
PixelPoint cellOrigin(int cell);

// The cell whose sprite box holds (x, y). No range check: pixels outside every sprite box
// give a neighbouring cell or one off the board, so callers pass disc pixels only.
int cellAtPixel(int x, int y);

// The 40 border cells in the order the cat scans them for a target: the top row, the left
// column, the right column (both without the corners), then the bottom row.
const std::array<std::int32_t, BorderCellCount>& borderRing();

bool isBorderCell(int cell);
