// A turn: which presses count, the fence, the cat's step and the end of the game.
#include <gtest/gtest.h>

#include "core/route.h"
#include "core/texts.h"
#include "expected_picture.h"
#include "play_fixture.h"

namespace {

struct IgnoredPress {
    const char* name;
    int x, y;
};

// Pixels that are background on a fresh board: the presses there must change nothing.
const IgnoredPress backgroundPresses[] = {
    {"GapBetweenDiscs", 44, 20},
    {"LeftMarginOfShiftedRow", 10, 60},
    {"RightMarginOfTopRow", 530, 10},
    {"RightMarginOfBottomRow", 530, 420},  // would be cell 122
    {"TopLeftCornerOfCell1", 0, 0},
    {"DiscCornerInsideRow", 48 + 2, 2},
    {"BottomRightCornerOfCell121", 519, 439},
    {"OffTheCanvasLeft", -1, 20},
    {"OffTheCanvasBelow", 20, 440},
    {"FarOffTheCanvas", 100000, -100000},
};

void PrintTo(const IgnoredPress& press, std::ostream* out) { *out << press.name; }

class IgnoredPressTest : public PlayTest, public ::testing::WithParamInterface<IgnoredPress> {};

}  // namespace

TEST_P(IgnoredPressTest, ChangesNothing) {
    startQuietGame();
    const Snapshot before = snapshot();
    scripted::press(GetParam().x, GetParam().y);
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Background, IgnoredPressTest, ::testing::ValuesIn(backgroundPresses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayTest, PressesOnTheCatAFenceOrAnObstacleChangeNothing) {
    startQuietGame();
    fence({40});
    for (int cell : {61, 40, 111}) {
        const Snapshot before = snapshot();
        pressCell(cell);
        EXPECT_EQ(snapshot(), before) << "cell " << cell;
    }
}

TEST_F(PlayTest, PressesOutsideAGameChangeNothing) {
    // Before the first game the canvas is all background.
    Snapshot before = snapshot();
    pressCell(40);
    EXPECT_EQ(snapshot(), before);

    // After each outcome the board still shows discs, but the game is over.
    startQuietGame();
    occupyNeighboursOf(61);
    at(gameState.board, 50) = Open;
    pressCell(50);  // closes the last way out: trapped
    ASSERT_EQ(gameState.phase, Over);
    before = snapshot();
    pressCell(40);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PlayTest, AcceptedPressPutsOneFenceAndTheCatStepsAlongTheModelRoute) {
    startQuietGame();
    pressCell(40, 7);  // modifier keys make no difference
    EXPECT_EQ(at(gameState.board, 40), Fence);
    EXPECT_EQ(countFences(), 1);
    EXPECT_EQ(gameState.catCell, 50);  // 61, 50, 38, 27, 15, 4 on an open top
    EXPECT_EQ(route(), (std::vector<int>{50, 38, 27, 15, 4}));
    EXPECT_EQ(gameState.phase, Playing);
    EXPECT_TRUE(scripted::boxes().empty());
}

TEST_F(PlayTest, PressOnARimPixelCounts) {
    startQuietGame();
    const PixelPoint o = cellOrigin(40);
    ASSERT_NE(readPixel(o.x + 13, o.y), KeyGrey);  // the first rim pixel of the top row
    scripted::press(o.x + 13, o.y);
    EXPECT_EQ(at(gameState.board, 40), Fence);
}

TEST_F(PlayTest, PictureAfterAMoveIsTheComposition) {
    startQuietGame();
    pressCell(40);
    ExpectedPicture expected;
    for (int cell = 1; cell <= CellCount; ++cell) expected.draw(EmptyCellSprite, cell, true);
    expected.draw(CatSprite, 61, true);
    for (int cell = 111; cell <= 119; ++cell) expected.draw(ObstacleSprite, cell, true);
    expected.draw(FenceSprite, 40, false);
    expected.draw(EmptyCellSprite, 61, true);
    expected.draw(CatSprite, 50, true);
    int x = -1, y = -1;
    EXPECT_EQ(expected.differencesFromCanvas(x, y), 0) << "first at " << x << "," << y;
}

TEST_F(PlayTest, FenceClosingTheLastNeighbourTrapsTheCatOnce) {
    startQuietGame();
    fence({50, 51, 60, 62, 72});
    gameState.phase = Playing;
    pressCell(73);
    ASSERT_EQ(scripted::boxes().size(), 1u);
    EXPECT_EQ(scripted::boxes()[0].text, std::string(TrappedTextStart) + "6" + std::string(TrappedTextEnd));
    EXPECT_EQ(scripted::boxes()[0].title, GameOverTitle);
    EXPECT_EQ(gameState.catCell, 61);
    EXPECT_EQ(gameState.phase, Over);
}

TEST_F(PlayTest, ClosingAPocketAwayFromTheBorderTrapsTheCat) {
    startQuietGame();
    // Cells 61, 62 and 50 free, everything around them fenced but 49.
    for (int cell : {61, 62, 50})
        for (int n : neighboursOf(cell))
            if (n != 61 && n != 62 && n != 50 && n != 49) fence({n});
    gameState.phase = Playing;
    const int fencesBefore = countFences();
    pressCell(49);
    ASSERT_EQ(scripted::boxes().size(), 1u);
    EXPECT_EQ(scripted::boxes()[0].text,
              std::string(TrappedTextStart) + std::to_string(fencesBefore + 1) + std::string(TrappedTextEnd));
    EXPECT_EQ(gameState.catCell, 61);
}

TEST_F(PlayTest, StepOntoTheBorderIsAnEscapeShownOnce) {
    startQuietGame();
    // Move the cat next to the top row, as earlier turns could have.
    gameState.catCell = 13;
    int catAtBox = 0;
    std::int32_t fenceColourAtBox = 0;
    scripted::onBoxShown([&](const scripted::Box&) {
        catAtBox = gameState.catCell;
        const PixelPoint o = cellOrigin(100);
        fenceColourAtBox = readPixel(o.x + 20, o.y + 20);
    });
    pressCell(100);
    ASSERT_EQ(scripted::boxes().size(), 1u);
    EXPECT_EQ(scripted::boxes()[0].text, EscapedText);
    EXPECT_EQ(catAtBox, 2);  // the cat stood on its new cell while the box was open
    SpriteImage* fence = loadSprite(FenceSprite);
    EXPECT_EQ(fenceColourAtBox, fence->pixels[20 * 40 + 20]);
    releaseSprite(fence);
    EXPECT_EQ(gameState.phase, Over);
}

TEST_F(PlayTest, FencingTheWholeBorderTrapsTheCat) {
    // The corners 1 and 111 touch only border cells, so once every border cell is fenced
    // they are out of the cat's reach: the first of them becomes the target, and there is
    // no way back from it.
    startQuietGame();
    for (int cell : borderRing())
        if (at(gameState.board, cell) == Open && cell != 2) fence({cell});
    pressCell(2);
    EXPECT_EQ(at(gameState.distance, 1), 99);
    EXPECT_EQ(at(gameState.distance, 111), 99);
    EXPECT_EQ(route(), std::vector<int>{1});
    EXPECT_EQ(gameState.catCell, 61);
    EXPECT_EQ(gameState.phase, Over);
    EXPECT_EQ(scripted::boxes().size(), 1u);
}

TEST_F(PlayTest, EachOperationDecodesOncePerSprite) {
    long before = spriteDecodeCount();
    startQuietGame();
    EXPECT_EQ(spriteDecodeCount() - before, 3);  // discs, cat, obstacles

    before = spriteDecodeCount();
    pressCell(40);
    EXPECT_EQ(spriteDecodeCount() - before, 3);  // the fence, then the cat's move: disc and cat

    ASSERT_EQ(gameState.catCell, 50);
    fence({38, 39, 49, 51, 60});
    before = spriteDecodeCount();
    pressCell(50);  // the cat's own cell: nothing
    EXPECT_EQ(spriteDecodeCount() - before, 0);
    pressCell(61);  // the cat's last free neighbour: trapped, so only the fence is drawn
    EXPECT_EQ(spriteDecodeCount() - before, 1);
    EXPECT_EQ(gameState.phase, Over);
}
