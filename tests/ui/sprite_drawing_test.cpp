// Drawing onto the backing image: keyed and opaque, clipping at the canvas edges, and how
// the real sprites combine when drawn over each other at one cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/board.h"
#include "scripted_toolkit.h"
#include "sprite_art.h"

using namespace art;

namespace {

// Channels differ and blue is not red, so the value is not a grey; it marks pixels a draw left
// untouched.
constexpr std::int32_t Sentinel = colourNumber(200, 30, 90);  // no sprite holds it

class SpriteDrawingTest : public ::testing::Test {
protected:
    void SetUp() override { scripted::reset(); }

    static std::vector<std::int32_t> canvas() {
        std::vector<std::int32_t> pixels;
        pixels.reserve(CanvasWidth * CanvasHeight);
        for (int y = 0; y < CanvasHeight; ++y)
            for (int x = 0; x < CanvasWidth; ++x) pixels.push_back(readPixel(x, y));
        return pixels;
    }

    static void fillBox(int left, int top, std::int32_t colour) {
        for (int y = top; y < top + Side; ++y)
            for (int x = left; x < left + Side; ++x) writePixel(x, y, colour);
    }

    // A failed ASSERT inside this void helper returns only from the helper, and the image is
    // released when it returns.
    static void draw(Sprite sprite, int cell, bool keyed) {
        const Decoded image = load(sprite);
        ASSERT_NE(image, nullptr);
        drawSpriteAtCell(image.get(), cell, keyed);
    }
};

// A sprite made in the test: KeyGrey and its near neighbours, column by column.
SpriteImage keyFixture() {
    // The colour depends on (x + y) % 8, so each diagonal repeats the pattern; KeyGrey comes up 5
    // times in each 40-pixel row, 200 times in all.
    const std::int32_t pattern[] = {
        KeyGrey,                       // left out when keyed
        grey(127), grey(129),          // one level off: drawn
        colourNumber(128, 128, 129),   // one channel off: drawn
        colourNumber(129, 128, 128),
        colourNumber(128, 127, 128),
        grey(0), grey(255),
    };
    SpriteImage image{};
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) image.pixels[y * Side + x] = pattern[(x + y) % 8];
    return image;
}

// A sprite whose every pixel has its own colour, to see where each one lands.
SpriteImage numberedFixture() {
    SpriteImage image{};
    // Red takes i % 256 and green i / 256 (0 to 6), with blue fixed at 77, so no pixel is grey and
    // keyed and opaque draws write the same pixels.
    for (int i = 0; i < Side * Side; ++i) image.pixels[i] = colourNumber(i % 256, i / 256, 77);
    return image;
}

TEST_F(SpriteDrawingTest, KeyedLeavesOutExactKeyGreyAndDrawsItsNeighbours) {
    const SpriteImage image = keyFixture();
    fillBox(100, 100, Sentinel);
    drawSpriteAt(&image, 100, 100, true);
    int leftOut = 0;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const std::int32_t drawn = image.pixels[y * Side + x];
            const std::int32_t expected = drawn == KeyGrey ? Sentinel : drawn;
            ASSERT_EQ(readPixel(100 + x, 100 + y), expected) << x << ", " << y;
            leftOut += drawn == KeyGrey;
        }
    EXPECT_EQ(leftOut, 200);
    // Pixel (1, 0) takes pattern index 1 and (2, 0) takes index 2.
    EXPECT_EQ(readPixel(101, 100), grey(127));
    EXPECT_EQ(readPixel(102, 100), grey(129));
}

TEST_F(SpriteDrawingTest, OpaqueWritesAllSixteenHundredPixels) {
    const SpriteImage image = keyFixture();
    fillBox(100, 100, Sentinel);
    drawSpriteAt(&image, 100, 100, false);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            ASSERT_EQ(readPixel(100 + x, 100 + y), image.pixels[y * Side + x]) << x << ", " << y;
}

TEST_F(SpriteDrawingTest, KeyedDrawOfEachSpriteNeverWritesKeyGrey) {
    for (Sprite sprite : AllSprites) {
        SCOPED_TRACE(nameOf(sprite));
        const Decoded image = load(sprite);
        ASSERT_NE(image, nullptr);
        fillBox(48, 40, Sentinel);
        drawSpriteAt(image.get(), 48, 40, true);
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) {
                const bool key = colourAt(*image, x, y) == KeyGrey;
                ASSERT_EQ(readPixel(48 + x, 40 + y), key ? Sentinel : colourAt(*image, x, y)) << x << ", " << y;
            }
    }
}

// The canvas is 544 x 440; for example, drawing at (-10, -5) leaves a 30 x 35 part at the origin,
// and drawing at (520, 425) leaves 24 x 15.
TEST_F(SpriteDrawingTest, ClipsAtTheCanvasEdgesAndRepaintsOnlyWhatItDrew) {
    const SpriteImage image = numberedFixture();
    const struct {
        int x, y;
        Rect drawn;  // on the canvas; empty when the sprite falls wholly off it
    } cases[] = {
        {10, 10, {10, 10, 40, 40}},
        {-10, -5, {0, 0, 30, 35}},
        {520, 425, {520, 425, 24, 15}},
        {504, 400, {504, 400, 40, 40}},   // touches the bottom-right corner exactly
        {-39, 439, {0, 439, 1, 1}},
        {543, -39, {543, 0, 1, 1}},
        {-40, 0, {}},
        {544, 0, {}},
        {0, 440, {}},
        {0, -40, {}},
        {-1000, 5000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "at (" << c.x << ", " << c.y << ")");
        scripted::reset();
        // Two draws per case, opaque then keyed, are why two repaints of the same clipped
        // rectangle are expected.
        for (bool keyed : {false, true}) drawSpriteAt(&image, c.x, c.y, keyed);
        for (int y = 0; y < CanvasHeight; ++y)
            for (int x = 0; x < CanvasWidth; ++x) {
                const int i = x - c.x, j = y - c.y;
                const bool covered = i >= 0 && i < Side && j >= 0 && j < Side;
                ASSERT_EQ(readPixel(x, y), covered ? image.pixels[j * Side + i] : KeyGrey) << x << ", " << y;
            }
        const auto& repaints = scripted::repaints();
        // A zero width marks a sprite wholly off the canvas, which must request no repaint at all.
        if (c.drawn.width == 0) {
            EXPECT_TRUE(repaints.empty());
            continue;
        }
        ASSERT_EQ(repaints.size(), 2u);
        for (const Rect& r : repaints) {
            EXPECT_EQ(r.x, c.drawn.x);
            EXPECT_EQ(r.y, c.drawn.y);
            EXPECT_EQ(r.width, c.drawn.width);
            EXPECT_EQ(r.height, c.drawn.height);
        }
    }
}

TEST_F(SpriteDrawingTest, CellBoxesSitAtTheirOriginsInsideTheCanvas) {
    const SpriteImage image = numberedFixture();
    const struct {
        int cell, x, y;
    } cases[] = {{1, 0, 0}, {11, 480, 0}, {12, 24, 40}, {22, 504, 40}, {61, 264, 200}, {121, 480, 400}};
    for (const auto& c : cases) {
        scripted::reset();
        drawSpriteAtCell(&image, c.cell, false);
        EXPECT_EQ(readPixel(c.x, c.y), image.pixels[0]) << "cell " << c.cell;
        EXPECT_EQ(readPixel(c.x + 39, c.y + 39), image.pixels[Side * Side - 1]) << "cell " << c.cell;
        // The pixel just left of the box must stay KeyGrey, so nothing is written before the
        // origin.
        if (c.x > 0) {
            EXPECT_EQ(readPixel(c.x - 1, c.y), KeyGrey) << "cell " << c.cell;
        }
    }
}

// Equal canvases mean the fence's KeyGrey pixels fall only where the keyed disc also leaves
// KeyGrey.
TEST_F(SpriteDrawingTest, FenceDrawnOpaqueOverAPlainDiscLooksAsIfDrawnKeyed) {
    for (int cell : {1, 22, 61, 121}) {
        SCOPED_TRACE(::testing::Message() << "cell " << cell);
        scripted::reset();
        draw(EmptyCellSprite, cell, true);
        draw(FenceSprite, cell, false);
        const std::vector<std::int32_t> opaque = canvas();
        scripted::reset();
        draw(EmptyCellSprite, cell, true);
        draw(FenceSprite, cell, true);
        EXPECT_TRUE(canvas() == opaque);
    }
}

// (12, 39) is the cat's removed exception, a pixel it draws where the disc is KeyGrey; the keyed
// empty sprite skips that pixel, so the cat's grey 139 remains.
TEST_F(SpriteDrawingTest, TailPixelStaysWhenTheCatLeavesAndGoesUnderAnOpaqueFence) {
    const PixelPoint box = cellOrigin(61);
    draw(EmptyCellSprite, 61, true);
    draw(CatSprite, 61, true);
    draw(EmptyCellSprite, 61, true);  // the cat moves on
    const Decoded empty = load(EmptyCellSprite);
    ASSERT_NE(empty, nullptr);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const std::int32_t expected = (x == 12 && y == 39) ? grey(139) : colourAt(*empty, x, y);
            ASSERT_EQ(readPixel(box.x + x, box.y + y), expected) << x << ", " << y;
        }

    draw(FenceSprite, 61, false);
    const Decoded fence = load(FenceSprite);
    ASSERT_NE(fence, nullptr);
    // The opaque fence writes its own KeyGrey over the leftover pixel, so the whole box then
    // matches the fence.
    EXPECT_EQ(readPixel(box.x + 12, box.y + 39), KeyGrey);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            ASSERT_EQ(readPixel(box.x + x, box.y + y), colourAt(*fence, x, y)) << x << ", " << y;
}

TEST_F(SpriteDrawingTest, SeeThroughPixelsShowTheDiscBeneath) {
    for (Sprite sprite : {CatSprite, ObstacleSprite}) {
        SCOPED_TRACE(nameOf(sprite));
        scripted::reset();
        const PixelPoint box = cellOrigin(61);
        draw(EmptyCellSprite, 61, true);
        draw(sprite, 61, true);
        // Added exceptions are exact KeyGrey pixels in the sprite that a keyed draw skips, so the
        // disc's table grey shows through.
        for (const Pixel& p : exceptionsOf(sprite).added) {
            const auto [x, y] = p;
            EXPECT_EQ(readPixel(box.x + x, box.y + y), grey(tableGrey(x, y))) << x << ", " << y;
        }
    }
    // The cat's see-through pixel on the top edge shows the rim, the others white.
    EXPECT_EQ(tableGrey(26, 0), 136);
    EXPECT_EQ(tableGrey(30, 6), 255);
}

}  // namespace

// A row written in one call: clipped at both ends and off the canvas's rows, KeyGrey left
// out only when keyed, and nothing beside the run touched.
TEST_F(SpriteDrawingTest, WritesARunOfOneRowClippedAndKeyed) {
    // Placing KeyGrey second lets the keyed cases show a gap inside the run.
    const std::int32_t run[] = {colourNumber(1, 2, 3), KeyGrey, colourNumber(4, 5, 6), colourNumber(7, 8, 9)};
    const struct {
        int x, y;
        bool keyed;
    } cases[] = {
        {100, 7, false}, {100, 7, true}, {-2, 0, false}, {541, 439, true},
        {-4, 5, false},  {544, 5, false}, {0, -1, false}, {0, 440, false}, {-2000000000, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "at (" << c.x << ", " << c.y << ")" << (c.keyed ? " keyed" : ""));
        scripted::reset();
        for (int y = 0; y < CanvasHeight; ++y)
            for (int x = 0; x < CanvasWidth; ++x) writePixel(x, y, Sentinel);
        writePixelRun(c.x, c.y, run, 4, c.keyed);
        for (int y = 0; y < CanvasHeight; ++y)
            for (int x = 0; x < CanvasWidth; ++x) {
                const long long i = static_cast<long long>(x) - c.x;
                const bool inRun = y == c.y && i >= 0 && i < 4;
                // Outside the run the sentinel must remain; inside, only a KeyGrey entry in a
                // keyed write leaves it.
                const std::int32_t wanted = !inRun || (c.keyed && run[i] == KeyGrey) ? Sentinel : run[i];
                ASSERT_EQ(readPixel(x, y), wanted) << x << ", " << y;
            }
    }
}
