// The game's rules: outcomes, turns and a new game.
#pragma once

inline constexpr int ObstacleCount = 9;

// How many cells hold a fence.
int countFences();
// Shows the trapped message with the fence count, then the game is over.
void reportTrapped();
// Shows the escaped message, then the game is over.
void reportEscaped();

// A left-button press on the board canvas at (x, y); keys is not used.
void onBoardClick(int x, int y, int keys);
void catTurn();
void checkEndOfTurn();

// Clears the board, draws it, puts the cat in the centre and scatters the obstacles.
void startNewGame();
