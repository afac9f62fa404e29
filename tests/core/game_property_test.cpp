// Whole random games against the breadth-first model, and every canvas pixel pressed.
#include <gtest/gtest.h>

#include <random>

#include "core/texts.h"
#include "play_fixture.h"
#include "route_model.h"

namespace {

// Copies the game's board, cell by cell from 1 to CellCount, into the model's board, so the model
// judges the board as it stands after the press, with the new fence already on it.
model::Board boardNow() {
    model::Board board{};
    for (int cell = 1; cell <= CellCount; ++cell) board[cell] = at(gameState.board, cell);
    return board;
}

// Builds the text the trapped message must carry: the start text, the fence count in decimal, then
// the end text; 12 fences gives the start text, "12", then the end text.
std::string trappedText(int fences) {
    return std::string(TrappedTextStart) + std::to_string(fences) + std::string(TrappedTextEnd);
}

}  // namespace

// Drives 10000 games through scripted presses and checks each accepted press against
// model::decide: the fence count, the cat's new cell, the boxes shown and the phase.
TEST_F(PlayTest, RandomGamesFollowTheModel) {
    // A fixed seed replays the same games on every run, so the game number in a failure message
    // reproduces it.
    std::mt19937 random(1212);
    std::uniform_int_distribution<int> xDraw(0, CanvasWidth - 1), yDraw(0, CanvasHeight - 1);
    std::uniform_int_distribution<int> cellDraw(1, CellCount), percent(0, 99);
    // Counts the accepted presses that ended a game, checked after the loop to show that both
    // outcome branches ran.
    int outcomes[2] = {0, 0};  // trapped, escaped

    for (int game = 0; game < 10000; ++game) {
        // Set again before every new game, so the game's own draws, such as its obstacles, come
        // from the same seeded engine as the test's choices; the engine is captured by reference,
        // not copied.
        scripted::setRandomSource([&random](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        });
        scripted::chooseMenu(StartGameCommand);
        int accepted = 0;
        // A game ends when a press turns the phase away from Playing, or when roll 0 breaks out
        // and the next StartGameCommand begins again over the unfinished game.
        while (gameState.phase == Playing) {
            // roll picks the kind of turn: 0 abandons the game (1 in 100), 1 opens About (1 in
            // 100), 2 to 49 press any pixel, 50 to 79 press a cell near the cat, and 80 to 99
            // press inside a random cell.
            const int roll = percent(random);
            if (roll == 0) break;  // the player starts again halfway: no message
            if (roll == 1) {
                // Opens About mid-game, then skips the checks; the box count is read afresh before
                // each press, so this box never upsets a later comparison.
                scripted::chooseMenu(AboutCommand);
                continue;
            }
            int x, y;
            if (roll < 50) {
                x = xDraw(random);
                y = yDraw(random);
            } else if (roll < 80) {
                // Block the cat's next step, as a player hemming it in would, or else
                // press beside it.
                int n = count(gameState.route) > 1 ? at(gameState.route, 2) : 0;
                while (n == 0) n = neighboursOf(gameState.catCell)[static_cast<std::size_t>(percent(random) % 6)];
                // n is the second cell of the route, the cat's planned next step, when the route
                // holds more than one cell; otherwise it is one of the six neighbour slots, drawn
                // again while it is 0. An offset of 20 on each axis presses the middle of the
                // 40-by-40 disc, as pressCell does.
                const PixelPoint o = cellOrigin(n);
                x = o.x + 20;
                y = o.y + 20;
            } else {
                // percent gives 0 to 99, so % 20 spreads evenly over 0 to 19, and the press lands
                // 10 to 29 pixels from the cell's origin on each axis.
                const PixelPoint o = cellOrigin(cellDraw(random));
                x = o.x + 10 + percent(random) % 20;
                y = o.y + 10 + percent(random) % 20;
            }
            // The box count and the cat's cell are taken before the press, so the checks below see
            // only what this press changed.
            const std::size_t boxesBefore = scripted::boxes().size();
            const int catBefore = gameState.catCell;
            const int cell = cellAtPixel(x, y);
            // Predicts whether the program takes the press: the pixel is not background KeyGrey,
            // the cell under it is not the cat's, and the cell is Open. The board is read only
            // once the first two tests pass.
            const bool accepts = readPixel(x, y) != KeyGrey && cell != catBefore && at(gameState.board, cell) == Open;

            // Each press carries a random key state from 0 to 7, and no expectation below depends
            // on it, so no key combination may change the outcome.
            scripted::press(x, y, percent(random) % 8);

            // A refused press leaves the fence count at the number of accepted presses, the cat
            // where it was, and no new box.
            if (!accepts) {
                ASSERT_EQ(countFences(), accepted);
                ASSERT_EQ(gameState.catCell, catBefore);
                ASSERT_EQ(scripted::boxes().size(), boxesBefore);
                continue;
            }
            // The game starts with no fences, and each accepted press adds exactly one, so the
            // fence count equals accepted.
            ++accepted;
            ASSERT_EQ(countFences(), accepted) << "game " << game;
            ASSERT_EQ(at(gameState.board, cell), Fence);
            // The model decides from the board with the new fence and from the cat's cell before
            // the press.
            const model::Decision decision = model::decide(boardNow(), catBefore);
            const std::size_t boxesShown = scripted::boxes().size() - boxesBefore;
            if (decision.trapped) {
                ASSERT_EQ(gameState.catCell, catBefore);
                ASSERT_EQ(boxesShown, 1u);
                ASSERT_EQ(scripted::boxes().back().text, trappedText(accepted));
                ++outcomes[0];
            } else {
                // When the cat is not trapped, it moves to the second cell of the model's route. A
                // route of one cell leaves it in place. Landing on a border cell is the escape.
                const int expectedCat = decision.route.size() > 1 ? decision.route[1] : catBefore;
                ASSERT_EQ(gameState.catCell, expectedCat) << "game " << game;
                const bool escaped = isBorderCell(expectedCat);
                ASSERT_EQ(boxesShown, escaped ? 1u : 0u);
                if (escaped) {
                    ASSERT_EQ(scripted::boxes().back().kind, scripted::BoxKind::Information);
                    ASSERT_EQ(scripted::boxes().back().text, EscapedText);
                    ++outcomes[1];
                }
            }
            // A shown box and the phase Over go together: one box means the game ended, no box
            // means play goes on.
            ASSERT_EQ(gameState.phase, boxesShown == 1 ? Over : Playing);
        }
    }
    // Both outcomes happened many times, so neither branch above went untested.
    EXPECT_GT(outcomes[0], 30);
    EXPECT_GT(outcomes[1], 1000);
}

namespace {

// Puts back the board, the cat and the picture of a fresh game after an accepted press.
struct FreshGame {
    // The board cells in order; cell c is kept at index c - 1.
    std::vector<std::int32_t> board;
    // The canvas as RGB bytes, CanvasRowBytes per row and three per pixel.
    std::vector<std::uint8_t> canvas;

    // Called once, straight after the fresh game starts and before any press.
    void keep() {
        board.clear();
        for (int cell = 1; cell <= CellCount; ++cell) board.push_back(at(gameState.board, cell));
        canvas.assign(canvasRgbRows(), canvasRgbRows() + CanvasRowBytes * CanvasHeight);
    }
    // Puts back only the pixels inside the rectangles the press asked to repaint, so the sweep
    // relies on each press drawing nowhere else.
    void restore(const std::vector<Rect>& touched) const {
        for (int cell = 1; cell <= CellCount; ++cell) at(gameState.board, cell) = board[cell - 1];
        // Phase, cat and route go back to a fresh game's: Playing, the cat on CatStartCell and an
        // empty route.
        gameState.phase = Playing;
        gameState.catCell = CatStartCell;
        clear(gameState.route);
        for (const Rect& r : touched)
            for (int y = r.y; y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x) {
                    // Byte offset of pixel (x, y): y whole rows, then 3 bytes per pixel. For x = 2
                    // and y = 1, that is CanvasRowBytes + 6. colourNumber rebuilds the stored
                    // colour from its three bytes.
                    const std::size_t i = static_cast<std::size_t>(y) * CanvasRowBytes + 3u * x;
                    writePixel(x, y, colourNumber(canvas[i], canvas[i + 1], canvas[i + 2]));
                }
    }
};

}  // namespace

// Presses every canvas pixel in each of the three phases, and checks which presses change the game
// and which change nothing.
TEST_F(PlayTest, EveryPixelPressedInEveryPhase) {
    // A press that changes nothing draws nothing: no repaint is asked for, and the board,
    // the cat and the phase stay as they were.
    auto sweep = [](auto check) {
        for (int y = 0; y < CanvasHeight; ++y)
            for (int x = 0; x < CanvasWidth; ++x) check(x, y);
    };
    // True when the press asked for no repaint, the phase is as given, the fence count matches,
    // and the box count is exactly boxes, which is 0 unless stated.
    auto unchanged = [](std::size_t repaintsBefore, std::int32_t phase, int fences, std::size_t boxes = 0) {
        return scripted::repaints().size() == repaintsBefore && gameState.phase == phase &&
               countFences() == fences && scripted::boxes().size() == boxes;
    };

    // Idle: the canvas is all background.
    sweep([&](int x, int y) {
        const std::size_t before = scripted::repaints().size();
        scripted::press(x, y);
        ASSERT_TRUE(unchanged(before, Idle, 0)) << x << "," << y;
    });

    // Playing, each press on a fresh board.
    startQuietGame();
    // The fresh board and picture are kept before the first press, and restore returns to them
    // after each accepted one.
    FreshGame fresh;
    fresh.keep();
    int acceptedPixels = 0;
    sweep([&](int x, int y) {
        const std::size_t before = scripted::repaints().size();
        const int cell = cellAtPixel(x, y);
        // The cat is on CatStartCell here, because restore puts it back there after every accepted
        // press.
        const bool free = readPixel(x, y) != KeyGrey && cell != CatStartCell && at(gameState.board, cell) == Open;
        scripted::press(x, y);
        if (!free) {
            ASSERT_TRUE(unchanged(before, Playing, 0)) << x << "," << y;
            return;
        }
        ++acceptedPixels;
        ASSERT_EQ(countFences(), 1) << x << "," << y;
        ASSERT_EQ(at(gameState.board, cell), Fence) << x << "," << y;
        // Only the rectangles added by this press, from index before to the end.
        const std::vector<Rect> touched(scripted::repaints().begin() + static_cast<long>(before),
                                        scripted::repaints().end());
        fresh.restore(touched);
    });
    // More than 100000 accepted pixels shows the accepted branch covered most of the discs, not a
    // few cells.
    EXPECT_GT(acceptedPixels, 100000);

    // Over: after the cat has been trapped.
    for (int n : {50, 51, 60, 62, 72}) at(gameState.board, n) = Fence;
    // The sweep left the board fresh, so fences on 50, 51, 60, 62 and 72, plus this press on 73,
    // close all six neighbours of the cat on 61: six fences, trapped, and one box.
    pressCell(73);
    ASSERT_EQ(gameState.phase, Over);
    ASSERT_EQ(scripted::boxes().size(), 1u);
    sweep([&](int x, int y) {
        const std::size_t before = scripted::repaints().size();
        scripted::press(x, y);
        // Once the game is over, no press anywhere changes anything: six fences and the single box
        // remain.
        ASSERT_TRUE(unchanged(before, Over, 6, 1)) << x << "," << y;
    });
}
