// The board focus and the board's keys: where the focus goes, and what acting on it does.
#include "ui/board_focus.h"

#include "core/board.h"
#include "core/game.h"
#include "core/state.h"
#include "ui/board_words.h"
#include "ui/sprites.h"

namespace {

// The focus starts hidden on the cat's start cell. Only setFocus changes it with a repaint and a
// notice; resetBoardFocus sets it silently.
BoardFocus focus{CatStartCell, false};

// A hidden ring was never drawn, so it has no box to repaint.
void repaintRing(const BoardFocus& ring) {
    if (ring.shown) repaintCanvas(cellBox(ring.cell));
}

// The early return keeps a key at the board's edge from repainting or announcing anything. Both
// boxes are repainted so the old ring is cleared and the new one drawn. The notice passes 0 for a
// hidden focus, since cells count from 1.
void setFocus(BoardFocus next) {
    if (next.cell == focus.cell && next.shown == focus.shown) return;
    const BoardFocus before = focus;
    focus = next;
    repaintRing(before);
    repaintRing(focus);
    boardFocusMoved(focus.shown ? focus.cell : 0);
}

// neighboursOf is indexed by Direction minus 1 and gives 0 past the board's edge; that 0 becomes
// the same cell, so the focus stays put.
int neighbourOrSame(int cell, Direction direction) {
    const int neighbour = neighboursOf(cell)[direction - 1];
    return neighbour != 0 ? neighbour : cell;
}

// A turn as onBoardClick plays it, then the news of what changed for assistive technology.
void playTurnAt(int x, int y, int keys) {
    // Comparing snapshots means a press that plays no turn, such as one between discs or on a
    // fence, announces nothing.
    const BoardSnapshot before = snapshotBoard();
    onBoardClick(x, y, keys);
    const BoardSnapshot after = snapshotBoard();
    if (after != before) boardChanged(turnNews(before, after));
}

}  // namespace

const BoardFocus& boardFocus() { return focus; }

void resetBoardFocus() { focus = {CatStartCell, false}; }

// From row 0, BoardKeyUp returns the same cell. RowStart and RowEnd stay in the row, and
// BoardStart and BoardEnd go to cells 1 and CellCount.
int focusMove(int cell, int key) {
    const int row = rowOf(cell);
    const int column = columnOf(cell);
    switch (key) {
        case BoardKeyLeft: return neighbourOrSame(cell, Left);
        case BoardKeyRight: return neighbourOrSame(cell, Right);
        // Up and Down keep the column number: one of the two neighbours in that row.
        case BoardKeyUp: return row > 0 ? cellAt(row - 1, column) : cell;
        case BoardKeyDown: return row < BoardSide - 1 ? cellAt(row + 1, column) : cell;
        case BoardKeyUpLeft: return neighbourOrSame(cell, UpLeft);
        case BoardKeyUpRight: return neighbourOrSame(cell, UpRight);
        case BoardKeyDownLeft: return neighbourOrSame(cell, DownLeft);
        case BoardKeyDownRight: return neighbourOrSame(cell, DownRight);
        case BoardKeyRowStart: return cellAt(row, 0);
        case BoardKeyRowEnd: return cellAt(row, BoardSide - 1);
        case BoardKeyBoardStart: return 1;
        case BoardKeyBoardEnd: return CellCount;
        default: return cell;
    }
}

void onBoardKey(int key) {
    // Before the first game there is no board to move over.
    if (gameState.phase == Idle) return;
    // The first key only shows the focus, whatever key it is, even BoardKeyAct. A player thus sees
    // the cell before any key acts on it.
    if (!focus.shown) {
        setFocus({focus.cell, true});
        return;
    }
    if (key == BoardKeyAct) {
        actOnCell(focus.cell);
        return;
    }
    setFocus({focusMove(focus.cell, key), true});
}

// The focus is hidden before the turn, and the turn uses the pressed pixel, not the focus cell.
void onCanvasPress(int x, int y, int keys) {
    setFocus({focus.cell, false});
    playTurnAt(x, y, keys);
}

void focusOnCell(int cell) {
    // Out-of-range cells are refused so that cellBox is never asked to repaint off the board.
    if (gameState.phase == Idle || cell < 1 || cell > CellCount) return;
    setFocus({cell, true});
}

void actOnCell(int cell) {
    if (cell < 1 || cell > CellCount) return;
    const PixelPoint origin = cellOrigin(cell);
    // This is a plain left press with no modifier keys, at the disc's centre. For example, with
    // SpriteSize 40 and an origin of (100, 60), the press lands at (120, 80).
    playTurnAt(origin.x + SpriteSize / 2, origin.y + SpriteSize / 2, 0);
}

bool cellTakesPress(int cell) {
    return gameState.phase == Playing && cell >= 1 && cell <= CellCount && cell != gameState.catCell &&
           at(gameState.board, cell) == Open;
}

void focusOnNewGame() {
    // A shown ring stays shown after a new game. The news is sent even though no turn was played.
    setFocus({CatStartCell, focus.shown});
    boardChanged(newGameNews());
}

Rect cellBox(int cell) {
    const PixelPoint origin = cellOrigin(cell);
    return {origin.x, origin.y, SpriteSize, SpriteSize};
}

// With SpriteSize 40 and a band of 2, the outer top and bottom bars are 40 x 2, and the sides are
// 2 x 36 between them, so corners are not drawn twice. The inner frame, 2 pixels in, has a side of
// 36.
std::array<FocusRingBar, 8> focusRingBars(int cell) {
    const Rect box = cellBox(cell);
    const auto frame = [&box](int inset, std::int32_t colour, FocusRingBar* bars) {
        const int x = box.x + inset, y = box.y + inset;
        const int side = SpriteSize - 2 * inset;
        bars[0] = {{x, y, side, FocusRingBand}, colour};                                  // top
        bars[1] = {{x, y + side - FocusRingBand, side, FocusRingBand}, colour};           // bottom
        bars[2] = {{x, y + FocusRingBand, FocusRingBand, side - 2 * FocusRingBand}, colour};  // left
        bars[3] = {{x + side - FocusRingBand, y + FocusRingBand, FocusRingBand, side - 2 * FocusRingBand},
                   colour};  // right
    };
    std::array<FocusRingBar, 8> bars{};
    frame(0, FocusRingDark, bars.data());
    frame(FocusRingBand, FocusRingLight, bars.data() + 4);
    return bars;
}
