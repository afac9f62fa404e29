// Board geometry: pure arithmetic on cell numbers and canvas pixels.
#include "core/board.h"

Neighbours neighboursOf(int cell) {
    const int r = rowOf(cell);
    const int c = columnOf(cell);
    const bool shifted = r % 2 == 1;
    // A shifted row sits half a cell to the right, so its upper and lower neighbours are
    // one column further right than those of an unshifted row.
    const int up = shifted ? 1 : 0;
    Neighbours slots{};
    // Cell numbers start at 1, so this is column c - 1 + up of the row above: for cell 61 (row 5,
    // column 5, shifted) up-left is 4 * 11 + 5 + 1 = 50.
    if (r > 0 && (shifted || c > 0)) slots[UpLeft - 1] = (r - 1) * BoardSide + c + up;
    if (r > 0 && !(shifted && c == BoardSide - 1)) slots[UpRight - 1] = (r - 1) * BoardSide + c + 1 + up;
    // r * BoardSide + c is cellAt(r, c - 1); the + 2 on the next line gives cellAt(r, c + 1).
    if (c > 0) slots[Left - 1] = r * BoardSide + c;
    if (c < BoardSide - 1) slots[Right - 1] = r * BoardSide + c + 2;
    if (r < BoardSide - 1 && (shifted || c > 0)) slots[DownLeft - 1] = (r + 1) * BoardSide + c + up;
    if (r < BoardSide - 1 && !(shifted && c == BoardSide - 1))
        slots[DownRight - 1] = (r + 1) * BoardSide + c + 1 + up;
    return slots;
}

PixelPoint cellOrigin(int cell) {
    const int r = rowOf(cell);
    return {columnOf(cell) * CellPitchX + (r % 2 == 1 ? OddRowShift : 0), r * CellPitchY};
}

int cellAtPixel(int x, int y) {
    const int row = y / CellPitchY;
    // Adding the shift before dividing keeps the quotient from truncating towards zero: x = 20
    // gives 44 / 48 - 1 = -1, left of the row, where (x - 24) / 48 would give column 0.
    const int column = row % 2 == 0 ? x / CellPitchX : (x + OddRowShift) / CellPitchX - 1;
    return column + row * BoardSide + 1;
}

const std::array<std::int32_t, BorderCellCount>& borderRing() {
    // Built once on the first call; 11 + 9 + 9 + 11 cells fill the 40 slots exactly.
    static const std::array<std::int32_t, BorderCellCount> ring = [] {
        std::array<std::int32_t, BorderCellCount> cells{};
        int n = 0;
        for (int c = 0; c < BoardSide; ++c) cells[n++] = cellAt(0, c);
        for (int r = 1; r < BoardSide - 1; ++r) cells[n++] = cellAt(r, 0);
        for (int r = 1; r < BoardSide - 1; ++r) cells[n++] = cellAt(r, BoardSide - 1);
        for (int c = 0; c < BoardSide; ++c) cells[n++] = cellAt(BoardSide - 1, c);
        return cells;
    }();
    return ring;
}

bool isBorderCell(int cell) {
    const int r = rowOf(cell);
    const int c = columnOf(cell);
    return r == 0 || r == BoardSide - 1 || c == 0 || c == BoardSide - 1;
}
