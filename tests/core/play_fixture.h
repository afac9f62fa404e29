// A game set up through the menu command, with the obstacles chosen by the test.
#pragma once

#include <memory>
#include <vector>

#include "core/game.h"
#include "game_fixture.h"
#include "ui/canvas.h"
#include "ui/sprites.h"
#include "ui/window.h"

class PlayTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        createMainWindow(mainWindowDescription());
    }

    // Starts a game whose random source yields `draws` in turn (repeating the last).
    static void startWith(std::vector<int> draws) {
        auto queue = std::make_shared<std::vector<int>>(std::move(draws));
        auto next = std::make_shared<std::size_t>(0);
        scripted::setRandomSource([queue, next](int, int) {
            const int value = (*queue)[std::min(*next, queue->size() - 1)];
            ++*next;
            return value;
        });
        scripted::chooseMenu(StartGameCommand);
    }

    // Nine obstacles on cells that stay out of the way of the cases here.
    static void startQuietGame() { startWith({111, 112, 113, 114, 115, 116, 117, 118, 119}); }

    // A press in the middle of the cell's disc.
    static void pressCell(int cell, int keys = 0) {
        const PixelPoint o = cellOrigin(cell);
        scripted::press(o.x + 20, o.y + 20, keys);
    }

    // Fences put straight onto the board and the canvas, as earlier turns would have.
    static void fence(std::initializer_list<int> cells) {
        SpriteImage* image = loadSprite(FenceSprite);
        for (int cell : cells) {
            at(gameState.board, cell) = Fence;
            drawSpriteAtCell(image, cell, false);
        }
        releaseSprite(image);
    }

    // A copy of everything a press could change.
    struct Snapshot {
        std::int32_t phase, catCell;
        std::vector<std::int32_t> board;
        std::vector<std::int32_t> canvas;
        std::size_t boxes;
        bool operator==(const Snapshot&) const = default;
    };
    static Snapshot snapshot() {
        Snapshot s{gameState.phase, gameState.catCell, {}, {}, scripted::boxes().size()};
        for (int cell = 1; cell <= CellCount; ++cell) s.board.push_back(at(gameState.board, cell));
        const std::uint8_t* rgb = canvasRgbRows();
        s.canvas.assign(rgb, rgb + CanvasRowBytes * CanvasHeight);
        return s;
    }
};
