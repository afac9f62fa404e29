// The board in words: cell names and the news of a turn, built from the held GBK texts.
#include "ui/board_words.h"

#include "core/state.h"

// Rows and columns count from 0 on the board and are shown from 1. RowWordStart also opens the
// column part.
std::string cellPlace(int cell) {
    std::string text(RowWordStart);
    text += std::to_string(rowOf(cell) + 1);
    text += RowWordEnd;
    text += RowWordStart;
    text += std::to_string(columnOf(cell) + 1);
    text += ColumnWordEnd;
    return text;
}

GbkText cellContentWord(int cell) {
    // The cat outranks the cell's board value only once a game has begun. Any value other than
    // Fence or Obstacle reads as free.
    if (gameState.phase != Idle && cell == gameState.catCell) return CatWord;
    switch (at(gameState.board, cell)) {
        case Fence: return FenceWord;
        case Obstacle: return ObstacleWord;
        default: return FreeCellWord;
    }
}

std::string cellName(int cell) {
    std::string text = cellPlace(cell);
    text += Comma;
    text += cellContentWord(cell);
    return text;
}

GbkText boardDescription() { return gameState.phase == Idle ? BoardBeforeFirstGameText : BoardKeysText; }

BoardSnapshot snapshotBoard() {
    BoardSnapshot snapshot;
    snapshot.catCell = gameState.catCell;
    // Cells count from 1, so they are stored at index cell - 1.
    for (int cell = 1; cell <= CellCount; ++cell) snapshot.board[cell - 1] = at(gameState.board, cell);
    return snapshot;
}

// Each cell that newly became a fence gets its own phrase ending in a comma. A cell that was
// already fenced, or that changed to anything else, is not told.
std::string turnNews(const BoardSnapshot& before, const BoardSnapshot& after) {
    std::string text;
    for (int cell = 1; cell <= CellCount; ++cell) {
        if (before.board[cell - 1] != Fence && after.board[cell - 1] == Fence) {
            text += FencePutText;
            text += cellPlace(cell);
            text += Comma;
        }
    }
    if (after.catCell != before.catCell) {
        text += CatWentText;
        text += cellPlace(after.catCell);
    } else {
        text += CatStayedText;
    }
    text += FullStop;
    return text;
}

std::string newGameNews() {
    std::string text(NewGameText);
    // This reads catCell at call time, so the cat must already be placed for the new game.
    text += cellPlace(gameState.catCell);
    text += FullStop;
    return text;
}
