// The rules of play: how a game ends, what a turn does, and how a game starts.
#include "core/game.h"

#include <string>

#include "core/board.h"
#include "core/route.h"
#include "core/state.h"
#include "core/texts.h"
#include "platform/toolkit.h"
#include "ui/canvas.h"
#include "ui/sprites.h"

namespace {

// Loads one sprite, draws it at each cell the caller names, and releases it: one decode
// for a whole batch of draws.
template <typename Draws>
void withSprite(Sprite sprite, Draws draws) {
    const OwnedSprite image(loadSprite(sprite));
    draws(image.get());
}

void drawSingle(Sprite sprite, int cell, bool keyed) {
    withSprite(sprite, [&](const SpriteImage* image) { drawSpriteAtCell(image, cell, keyed); });
}

}  // namespace

// ---- Outcomes ---------------------------------------------------------------------------

int countFences() {
    int fences = 0;
    for (int cell = 1; cell <= CellCount; ++cell) {
        if (at(gameState.board, cell) == Fence) ++fences;
    }
    return fences;
}

void reportTrapped() {
    std::string text(TrappedTextStart);
    text += std::to_string(countFences());
    text += TrappedTextEnd;
    showInformationBox(text, GameOverTitle);
    // Whatever the box returned, the game is over once it has closed.
    gameState.phase = Over;
}

void reportEscaped() {
    showInformationBox(EscapedText, GameOverTitle);
    gameState.phase = Over;
}

// ---- Turns ------------------------------------------------------------------------------

void onBoardClick(int x, int y, int /*keys*/) {
    guarded([x, y] {
        if (gameState.phase != Playing) return;
        // Only a disc's pixels are anything but KeyGrey, so this keeps presses on the gaps,
        // the margins and the corners of a cell away from cellAtPixel.
        if (readPixel(x, y) == KeyGrey) return;
        const int cell = cellAtPixel(x, y);
        if (cell == gameState.catCell) return;
        if (at(gameState.board, cell) > Open) return;
        drawSingle(FenceSprite, cell, false);
        at(gameState.board, cell) = Fence;
        catTurn();
        checkEndOfTurn();
    });
}

void catTurn() {
    planRoute();
    if (count(gameState.route) > 1 && gameState.phase == Playing) {
        drawSingle(EmptyCellSprite, gameState.catCell, true);
        gameState.catCell = at(gameState.route, 2);
        removeFirst(gameState.route);
        drawSingle(CatSprite, gameState.catCell, true);
    }
}

void checkEndOfTurn() {
    for (const std::int32_t slot : neighboursOf(gameState.catCell)) {
        if (slot == 0) {
            reportEscaped();
            return;
        }
    }
}

// ---- New game ---------------------------------------------------------------------------

void startNewGame() {
    guarded([] {
        for (int cell = 1; cell <= CellCount; ++cell) at(gameState.board, cell) = Open;
        gameState.phase = Playing;
        gameState.catCell = CatStartCell;
        clear(gameState.route);

        // Keyed discs keep the grey corners and cover whatever an earlier game left.
        withSprite(EmptyCellSprite, [](const SpriteImage* image) {
            for (int cell = 1; cell <= CellCount; ++cell) drawSpriteAtCell(image, cell, true);
        });
        drawSingle(CatSprite, CatStartCell, true);
        withSprite(ObstacleSprite, [](const SpriteImage* image) {
            for (int placed = 0; placed < ObstacleCount;) {
                const int cell = randomNumber(1, CellCount);
                if (cell == gameState.catCell || at(gameState.board, cell) != Open) continue;
                at(gameState.board, cell) = Obstacle;
                drawSpriteAtCell(image, cell, true);
                ++placed;
            }
        });
    });
}
