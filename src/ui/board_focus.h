// The board focus: the one cell the keyboard acts on, and the board's keys.
//
// Besides GameState this is the program's one other piece of state. It belongs to the window,
// not to the game: a mouse-only player never sees it, and the rules never read it. Every front
// end maps its own keys to BoardKey, hands them to onBoardKey, sends canvas presses through
// onCanvasPress, and draws the focus ring over the board (never into the backing image, so
// readPixel still reads exactly what the game drew).
#pragma once

#include <array>
#include <cstdint>

#include "platform/toolkit.h"

struct BoardFocus {
    int cell = 0;        // 1 to 121; 61 until a key moves it
    bool shown = false;  // hidden at start-up and by every press with the mouse
};

const BoardFocus& boardFocus();

// Hidden on the centre cell, as at start-up.
void resetBoardFocus();

// The cell a key moves the focus to from `cell`; the same cell at the board's edge (no wrap)
// and for a key that does not move (BoardKeyAct).
int focusMove(int cell, int key);

// A key on the board. Before the first game nothing happens. A hidden focus is shown where it
// was without moving; otherwise the key moves it, or acts on its cell as a left press at the
// disc's centre would (through onBoardClick, so the same rules hold).
void onBoardKey(int key);

// A left press on the canvas: hides the focus, then the turn, as onBoardClick has it.
void onCanvasPress(int x, int y, int keys);

// For assistive technology, which reaches a cell directly rather than by keys. focusOnCell
// shows the focus on `cell` (before the first game, nothing happens); actOnCell plays the
// turn a left press at the cell's disc centre would, leaving the focus as it is; and
// cellTakesPress says whether such a press would play a turn now.
void focusOnCell(int cell);
void actOnCell(int cell);
bool cellTakesPress(int cell);

// The Start game command's part: the focus goes back to the centre cell, shown or not.
void focusOnNewGame();

// The focus ring, drawn by each front end over the cell's 40 x 40 box: a dark band at the
// box's edge and a light one inside it, so it shows on white, grey and black alike.
inline constexpr int FocusRingBand = 2;  // canvas pixels; scaled with the canvas
inline constexpr std::int32_t FocusRingDark = 0;            // black
inline constexpr std::int32_t FocusRingLight = 0xffffff;    // white

struct FocusRingBar {
    Rect area;  // canvas pixels
    std::int32_t colour;
};
// The ring around `cell` as eight filled bars: four dark, then four light.
std::array<FocusRingBar, 8> focusRingBars(int cell);
// The 40 x 40 box the ring lies in: what a move of the focus repaints.
Rect cellBox(int cell);
