// Board geometry: neighbours, pixel positions, the cell under a pixel, the border ring.
#include <gtest/gtest.h>

#include <set>

#include "core/board.h"

namespace {

struct NeighbourCase {
    int cell;
    Neighbours expected;
};

const NeighbourCase neighbourCases[] = {
    {1, {0, 0, 0, 2, 0, 12}},            // top-left corner, unshifted row
    {11, {0, 0, 10, 0, 21, 22}},         // top-right corner
    {12, {1, 2, 0, 13, 23, 24}},         // left end of a shifted row
    {22, {11, 0, 21, 0, 33, 0}},         // right end of a shifted row
    {23, {0, 12, 0, 24, 0, 34}},         // left end of an unshifted row
    {61, {50, 51, 60, 62, 72, 73}},      // the centre, a shifted row
    {46, {34, 35, 45, 47, 56, 57}},      // inner cell of an unshifted row
    {111, {0, 100, 0, 112, 0, 0}},       // bottom-left corner
    {121, {109, 110, 120, 0, 0, 0}},     // bottom-right corner
};

void PrintTo(const NeighbourCase& c, std::ostream* out) { *out << "cell " << c.cell; }

class NeighbourTest : public ::testing::TestWithParam<NeighbourCase> {};

}  // namespace

TEST_P(NeighbourTest, SlotsInDirectionOrder) {
    EXPECT_EQ(neighboursOf(GetParam().cell), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cells, NeighbourTest, ::testing::ValuesIn(neighbourCases));

TEST(BoardTest, NeighbourhoodIsSymmetricAndComplete) {
    // Opposite directions pair up: UpLeft/DownRight, UpRight/DownLeft, Left/Right.
    const int opposite[] = {DownRight, DownLeft, Right, Left, UpRight, UpLeft};
    for (int cell = 1; cell <= CellCount; ++cell) {
        const Neighbours slots = neighboursOf(cell);
        bool missing = false;
        for (int d = 0; d < DirectionCount; ++d) {
            if (slots[d] == 0) {
                missing = true;
                continue;
            }
            ASSERT_GE(slots[d], 1);
            ASSERT_LE(slots[d], CellCount);
            EXPECT_EQ(neighboursOf(slots[d])[opposite[d] - 1], cell) << "cell " << cell << " dir " << d + 1;
        }
        EXPECT_EQ(missing, isBorderCell(cell)) << "cell " << cell;
    }
}

TEST(BoardTest, CellOrigins) {
    const struct {
        int cell, x, y;
    } cases[] = {{1, 0, 0}, {12, 24, 40}, {121, 480, 400}, {22, 504, 40}, {61, 264, 200}, {11, 480, 0}};
    for (const auto& c : cases) {
        const PixelPoint origin = cellOrigin(c.cell);
        EXPECT_EQ(origin.x, c.x) << "cell " << c.cell;
        EXPECT_EQ(origin.y, c.y) << "cell " << c.cell;
    }
}

TEST(BoardTest, CellAtPixelExamplesAndMargins) {
    const struct {
        int x, y, cell;
    } cases[] = {
        {20, 20, 1}, {30, 50, 12}, {543, 79, 22},
        {44, 10, 1},    // the gap right of cell 1 maps to cell 1
        {10, 50, 11},   // the left margin of a shifted row maps to the end of the row above
        {530, 10, 12},  // the right margin of an unshifted row maps to the next row's start
        {530, 410, 122} // ... which for the bottom row is off the board
    };
    for (const auto& c : cases) EXPECT_EQ(cellAtPixel(c.x, c.y), c.cell) << c.x << "," << c.y;
}

TEST(BoardTest, EveryPixelOfEverySpriteBoxMapsToItsCell) {
    for (int cell = 1; cell <= CellCount; ++cell) {
        const PixelPoint o = cellOrigin(cell);
        for (int j = 0; j < 40; ++j)
            for (int i = 0; i < 40; ++i) ASSERT_EQ(cellAtPixel(o.x + i, o.y + j), cell) << "cell " << cell;
    }
}

TEST(BoardTest, BorderRingOrder) {
    const auto& ring = borderRing();
    const std::set<int> distinct(ring.begin(), ring.end());
    EXPECT_EQ(distinct.size(), 40u);
    const int start[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 23, 34, 45, 56, 67, 78, 89, 100, 22, 33};
    for (std::size_t i = 0; i < std::size(start); ++i) EXPECT_EQ(ring[i], start[i]) << i;
    const int end[] = {110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121};
    for (std::size_t i = 0; i < std::size(end); ++i) EXPECT_EQ(ring[28 + i], end[i]) << i;
    for (int cell : ring) EXPECT_TRUE(isBorderCell(cell));
}
