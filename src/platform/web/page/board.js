// The page's part: the board for the keyboard and for assistive technology. The canvas is the
// picture; laid over it, the ring's own canvas and the grid of the board's cells
// (frame_shell.cpp prints them), which presses go through. One cell at a time is the board's
// stop for Tab: the board focus's. Its ring is drawn on the ring's canvas, never into the
// board's, so a press reads the pixel the game drew.

// The board's keys as the program numbers them (BoardKey in src/platform/toolkit.h). The
// keypad is told apart by the key's place: with NumLock off keypad 7 comes as Home.
const BoardKey = Object.freeze({
  Left: 1, Right: 2, Up: 3, Down: 4, UpLeft: 5, UpRight: 6, DownLeft: 7, DownRight: 8,
  RowStart: 9, RowEnd: 10, BoardStart: 11, BoardEnd: 12, Act: 13,
});
const KeypadKeys = {
  Numpad7: BoardKey.UpLeft, Numpad9: BoardKey.UpRight, Numpad4: BoardKey.Left, Numpad6: BoardKey.Right,
  Numpad1: BoardKey.DownLeft, Numpad3: BoardKey.DownRight, Numpad8: BoardKey.Up, Numpad2: BoardKey.Down,
};
const PlainBoardKeys = {
  ArrowLeft: BoardKey.Left, ArrowRight: BoardKey.Right, ArrowUp: BoardKey.Up, ArrowDown: BoardKey.Down,
  Home: BoardKey.RowStart, End: BoardKey.RowEnd, ' ': BoardKey.Act, Enter: BoardKey.Act,
};
const CtrlBoardKeys = { Home: BoardKey.BoardStart, End: BoardKey.BoardEnd };

// The board's elements in the adopted frame.
function adoptBoard(element) {
  const grid = element.querySelector('[role=grid]');
  const ring = element.querySelector('canvas.board-ring');
  return {
    grid, ring,
    ringContext: ring.getContext('2d'),
    cells: [null, ...grid.querySelectorAll('[role=gridcell]')], // by cell number, 1 to 121
    description: element.querySelector('#board-description'),
    news: element.querySelector('[role=status]'),
  };
}

function boardHasKeyboard() {
  return !!frame && frame.board.grid.contains(document.activeElement);
}

// The keyboard to the board: to its stop for Tab, the board focus's cell.
function focusBoard() {
  frame.board.cells.find((cell) => cell && cell.tabIndex === 0).focus();
}

// The BoardKey of a key event's key, or 0 for a key the board does not take.
function boardKeyOf(key) {
  if (key.altKey || key.shiftKey) return 0;
  if (key.ctrlKey) return CtrlBoardKeys[key.key] || 0;
  return KeypadKeys[key.code] || PlainBoardKeys[key.key] || 0;
}

// A key while the board has the keyboard: the program's, as a press is. Returns true when the
// key was the board's.
function boardKey(key) {
  const boardKeyNumber = boardKeyOf(key);
  if (!boardKeyNumber) return false;
  toProgram(() => program._quenmar_key(boardKeyNumber));
  return true;
}

// The board focus is on `cell`: that cell is the board's stop for Tab, the grid's selected
// cell, and has the keyboard if the board has it. Its ring, where shown, is `bars`: filled
// rectangles in canvas pixels, each [x, y, width, height, colour] (red in the low byte).
function moveBoardFocus(cell, bars) {
  if (!frame) return;
  const { cells } = frame.board;
  const had = boardHasKeyboard();
  for (let at = 1; at < cells.length; at += 1) {
    const here = at === cell;
    cells[at].tabIndex = here ? 0 : -1;
    cells[at].setAttribute('aria-selected', String(here));
  }
  if (had) cells[cell].focus();
  const { ring, ringContext } = frame.board;
  ringContext.clearRect(0, 0, ring.width, ring.height);
  for (const [x, y, width, height, colour] of bars) {
    ringContext.fillStyle = `rgb(${colour & 0xff}, ${(colour >> 8) & 0xff}, ${(colour >> 16) & 0xff})`;
    ringContext.fillRect(x, y, width, height);
  }
}

function nameBoardCell(cell, name) {
  if (frame) frame.board.cells[cell].setAttribute('aria-label', name);
}

// Cells changed (their names are given first): the news goes to the live region, and the
// board's description may have changed with them (before and after the first game).
function tellBoardNews(news, description) {
  if (!frame) return;
  frame.board.description.textContent = description;
  frame.board.news.textContent = news;
}
