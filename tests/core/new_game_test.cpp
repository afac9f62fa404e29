// Starting a game: the board, the picture and the obstacles.
#include <gtest/gtest.h>

#include <set>

#include "core/texts.h"
#include "expected_picture.h"
#include "play_fixture.h"

TEST_F(PlayTest, NewGameSetsUpTheBoardAndItsPicture) {
    // The random source offers the cat's cell and a repeat, which must both be skipped.
    startWith({61, 5, 5, 17, 61, 29, 40, 73, 88, 101, 120, 1});
    EXPECT_EQ(gameState.phase, Playing);
    EXPECT_EQ(gameState.catCell, 61);
    EXPECT_TRUE(route().empty());
    const std::set<int> obstacles{5, 17, 29, 40, 73, 88, 101, 120, 1};
    for (int cell = 1; cell <= CellCount; ++cell)
        EXPECT_EQ(at(gameState.board, cell), obstacles.count(cell) ? Obstacle : Open) << cell;

    ExpectedPicture expected;
    for (int cell = 1; cell <= CellCount; ++cell) expected.draw(EmptyCellSprite, cell, true);
    expected.draw(CatSprite, 61, true);
    for (int cell : obstacles) expected.draw(ObstacleSprite, cell, true);
    int x = -1, y = -1;
    EXPECT_EQ(expected.differencesFromCanvas(x, y), 0) << "first at " << x << "," << y;
    EXPECT_EQ(readPixel(264 + 20, 200 + 20), expected.at(284, 220));
}

TEST_F(PlayTest, NewGameInTheMiddleOfAGameStartsAfreshWithoutAMessage) {
    startQuietGame();
    pressCell(40);
    pressCell(41);
    ASSERT_EQ(countFences(), 2);
    startWith({2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_TRUE(scripted::boxes().empty());
    EXPECT_EQ(countFences(), 0);
    EXPECT_EQ(gameState.catCell, 61);
    EXPECT_EQ(gameState.phase, Playing);

    // The old game's fences, obstacles and cat are gone from the picture too.
    ExpectedPicture expected;
    for (int cell = 1; cell <= CellCount; ++cell) expected.draw(EmptyCellSprite, cell, true);
    expected.draw(CatSprite, 61, true);
    for (int cell = 2; cell <= 10; ++cell) expected.draw(ObstacleSprite, cell, true);
    // Only the tail fringe of the cells the old cat stood on (50, then 38) may show
    // through the keyed discs: the disc is KeyGrey at that corner pixel.
    for (int y = 0; y < CanvasHeight; ++y)
        for (int x = 0; x < CanvasWidth; ++x) {
            if (readPixel(x, y) == expected.at(x, y)) continue;
            const int cell = cellAtPixel(x, y);
            const PixelPoint o = cellOrigin(cell);
            EXPECT_TRUE((cell == 50 || cell == 38) && x - o.x == 12 && y - o.y == 39) << x << "," << y;
        }

    pressCell(40);  // presses count again
    EXPECT_EQ(countFences(), 1);
}

TEST_F(PlayTest, NewGameAfterAnOutcomeLetsPressesCountAgain) {
    startQuietGame();
    fence({50, 51, 60, 62, 72});
    pressCell(73);
    ASSERT_EQ(gameState.phase, Over);
    startQuietGame();
    EXPECT_EQ(gameState.phase, Playing);
    pressCell(40);
    EXPECT_EQ(countFences(), 1);
}

TEST_F(GameTest, SeededGamesHaveNineDistinctObstaclesNeverOnTheCat) {
    createMainWindow(mainWindowDescription());
    std::set<std::set<int>> layouts;
    for (unsigned seed = 1; seed <= 2000; ++seed) {
        scripted::reset(seed);
        scripted::chooseMenu(StartGameCommand);
        std::set<int> obstacles;
        for (int cell = 1; cell <= CellCount; ++cell)
            if (at(gameState.board, cell) == Obstacle) obstacles.insert(cell);
        ASSERT_EQ(obstacles.size(), 9u) << "seed " << seed;
        ASSERT_EQ(obstacles.count(61), 0u) << "seed " << seed;
        layouts.insert(obstacles);
    }
    // Successive games differ: 2000 seeds give 2000 different layouts.
    EXPECT_EQ(layouts.size(), 2000u);
}

TEST_F(PlayTest, TwoSuccessiveGamesDiffer) {
    scripted::reset(7);
    scripted::chooseMenu(StartGameCommand);
    std::vector<std::int32_t> first;
    for (int cell = 1; cell <= CellCount; ++cell) first.push_back(at(gameState.board, cell));
    scripted::chooseMenu(StartGameCommand);
    std::vector<std::int32_t> second;
    for (int cell = 1; cell <= CellCount; ++cell) second.push_back(at(gameState.board, cell));
    EXPECT_NE(first, second);
}

TEST_F(PlayTest, AllSixNeighboursObstaclesMeansTheFirstFenceTraps) {
    startWith({50, 51, 60, 62, 72, 73, 1, 2, 3});
    pressCell(100);
    ASSERT_EQ(scripted::boxes().size(), 1u);
    EXPECT_EQ(scripted::boxes()[0].text, std::string(TrappedTextStart) + "1" + std::string(TrappedTextEnd));
}
