// The four sprites decoded from the embedded bytes by the real decoder, pixel by pixel:
// greys only, the disc mask and its exceptions, the rim, the white disc and the symbols.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sprite_art.h"

using namespace art;

namespace {

// One horizontal stretch of dark pixels on a single row, with both end columns inclusive. The
// defaulted == lets whole vectors of runs be compared.
struct DarkRun {
    int first;
    int last;
    bool operator==(const DarkRun&) const = default;
};

// Scans row y from left to right, using the same dark threshold as isDark. A dark pixel extends
// the last run when that run ended on the column just before; otherwise it starts a new run. For
// example, dark columns 3, 4, 5 and 9 give {3,5} and {9,9}.
std::vector<DarkRun> darkRuns(const SpriteImage& image, int y) {
    std::vector<DarkRun> runs;
    for (int x = 0; x < Side; ++x) {
        if (greyAt(image, x, y) > DarkCore) continue;
        if (!runs.empty() && runs.back().last == x - 1) runs.back().last = x;
        else runs.push_back({x, x});
    }
    return runs;
}

// Writes each run as "first-last " with a trailing space. A row with no dark pixels gives "", and
// one run from 17 to 27 gives "17-27 ", which is the form the expectations below are written in.
std::string describe(const std::vector<DarkRun>& runs) {
    std::ostringstream out;
    for (const DarkRun& run : runs) out << run.first << "-" << run.last << " ";
    return out.str();
}

// A std::set iterates in ascending order. Two column sets therefore compare equal as strings
// exactly when they hold the same columns, and a failure prints both lists.
std::string columns(const std::set<int>& xs) {
    std::ostringstream out;
    for (int x : xs) out << x << " ";
    return out.str();
}

// Dark means a grey at or below DarkCore, the same test darkRuns applies.
bool isDark(const SpriteImage& image, int x, int y) { return greyAt(image, x, y) <= DarkCore; }

// The rectangles the fence's pickets and rails fill, as (first column, first row, last
// column, last row).
struct Box {
    // Every bound is inclusive.
    int left, top, right, bottom;
    // The margin widens the box by that many pixels on every side. Box{9, 8, 31, 31} with margin 2
    // holds columns 7 to 33 and rows 6 to 33.
    bool holds(int x, int y, int margin = 0) const {
        return x >= left - margin && x <= right + margin && y >= top - margin && y <= bottom + margin;
    }
};
// Three pickets six columns wide (7–12, 17–22, 27–32) on rows 3 to 34, and two rails across
// columns 5 to 34 on rows 11–14 and 27–30.
const Box FenceParts[] = {{7, 3, 12, 34}, {17, 3, 22, 34}, {27, 3, 32, 34}, {5, 11, 34, 14}, {5, 27, 34, 30}};

// Where each symbol's dark core may lie.
bool inSymbolExtent(Sprite sprite, int x, int y, int margin = 0) {
    switch (sprite) {
        // The empty cell has no symbol, so none of its pixels lies in an extent.
        case EmptyCellSprite: return false;
        case CatSprite: return Box{10, 0, 29, 38}.holds(x, y, margin);
        case ObstacleSprite: return Box{9, 8, 31, 31}.holds(x, y, margin);
        case FenceSprite:
            // The fence's extent is the union of its five parts.
            return std::any_of(std::begin(FenceParts), std::end(FenceParts),
                               [&](const Box& part) { return part.holds(x, y, margin); });
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

class SpritePixelTest : public ::testing::TestWithParam<Sprite> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the bodies can dereference
    // image without checking it.
    void SetUp() override {
        image = load(GetParam());
        ASSERT_NE(image, nullptr) << "the embedded sprite does not decode";
    }
    Decoded image;
};

TEST_P(SpritePixelTest, EveryPixelIsAGrey) {
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            EXPECT_TRUE(isGrey(colourAt(*image, x, y))) << "(" << x << ", " << y << ") is "
                                                        << colourAt(*image, x, y);
}

// A corner pixel should be KeyGrey unless its sprite's exceptions remove it. Any other pixel
// should be KeyGrey only if the exceptions add it. Each row is compared as an exact column list.
TEST_P(SpritePixelTest, KeyGreyPixelsAreTheDiscMaskWithTheSpritesExceptions) {
    const Exceptions exceptions = exceptionsOf(GetParam());
    int count = 0;
    for (int y = 0; y < Side; ++y) {
        std::set<int> expected, actual;
        for (int x = 0; x < Side; ++x) {
            const bool listed = inCorner(x, y) ? !exceptions.removed.contains({x, y})
                                               : exceptions.added.contains({x, y});
            if (listed) expected.insert(x);
            if (colourAt(*image, x, y) == KeyGrey) actual.insert(x), ++count;
        }
        EXPECT_EQ(columns(actual), columns(expected)) << "exact KeyGrey columns of row " << y;
    }
    // A second check, on the total: the count seen must equal 276 plus the added exceptions minus
    // the removed ones.
    EXPECT_EQ(count, 276 + static_cast<int>(exceptions.added.size()) -
                         static_cast<int>(exceptions.removed.size()));
}

// The empty cell must match the table exactly on the rim. The other sprites may differ by up to
// RimTolerance.
TEST_P(SpritePixelTest, RimShadesFollowTheTable) {
    const Sprite sprite = GetParam();
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            if (!onRim(x, y)) continue;
            const int shade = greyAt(*image, x, y);
            if (sprite == EmptyCellSprite) {
                EXPECT_EQ(shade, tableGrey(x, y)) << "(" << x << ", " << y << ")";
                continue;
            }
            // The cat alone touches the rim, with its ear and its tail.
            bool touched = false;
            // Looks at the pixel itself and its eight neighbours, skipping those that fall off the
            // image.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < Side && ny < Side && isDark(*image, nx, ny)) touched = true;
                }
            // Only the cat's rim pixels next to dark pixels are skipped. On the fence and the
            // obstacle, such pixels still have to match the table within the tolerance.
            if (sprite == CatSprite && touched) continue;
            EXPECT_LE(std::abs(shade - tableGrey(x, y)), RimTolerance)
                << "(" << x << ", " << y << ") is " << shade << ", the disc has " << tableGrey(x, y);
        }
}

TEST_P(SpritePixelTest, DiscAwayFromTheSymbolIsPureWhite) {
    const Sprite sprite = GetParam();
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            // Two pixels leave room for the smoothed edge around the dark core.
            if (inside(x, y) && !inSymbolExtent(sprite, x, y, 2)) {
                // For the empty cell the extent never holds, so every pixel for which inside holds
                // must be 255.
                EXPECT_EQ(greyAt(*image, x, y), 255) << "(" << x << ", " << y << ")";
            }
}

TEST_P(SpritePixelTest, DarkCoreStaysWithinTheSymbolsExtent) {
    const Sprite sprite = GetParam();
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            if (isDark(*image, x, y)) {
                // No margin here. For the empty cell, any dark pixel at all fails.
                EXPECT_TRUE(inSymbolExtent(sprite, x, y)) << "(" << x << ", " << y << ") is "
                                                          << greyAt(*image, x, y);
            }
}

// Runs every parameterised test once for each entry of AllSprites, naming each instance by nameOf.
INSTANTIATE_TEST_SUITE_P(AllSprites, SpritePixelTest, ::testing::ValuesIn(AllSprites),
                         [](const auto& info) { return nameOf(info.param); });

TEST(EmptyCellSpriteTest, IsExactlyTheDiscTableInTenColours) {
    const Decoded image = load(EmptyCellSprite);
    ASSERT_NE(image, nullptr);
    std::set<int> used;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            EXPECT_EQ(colourAt(*image, x, y), grey(tableGrey(x, y))) << "(" << x << ", " << y << ")";
            used.insert(greyAt(*image, x, y));
        }
    // The ten distinct greys the table is expected to produce, compared as a whole set.
    EXPECT_EQ(used, (std::set<int>{128, 136, 153, 176, 200, 204, 216, 224, 232, 255}));
}

TEST(CatSpriteTest, TailFringeInTheCornerIsGrey139) {
    const Decoded image = load(CatSprite);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(colourAt(*image, 12, 39), grey(139));
}

TEST(CatSpriteTest, SilhouetteHasTheEarHeadBodyFeetAndTailWhereTheyBelong) {
    const Decoded image = load(CatSprite);
    ASSERT_NE(image, nullptr);
    // The single ear reaches the top edge at column 25.
    for (int y = 0; y <= 2; ++y) EXPECT_TRUE(isDark(*image, 25, y)) << "ear, row " << y;
    // The head, rows 3 to 8, spans columns 21 to 29.
    int headLeft = Side, headRight = -1;
    // Takes the smallest first column and largest last column over every run on rows 3 to 8, so
    // gaps inside a row do not change the span.
    for (int y = 3; y <= 8; ++y)
        for (const DarkRun& run : darkRuns(*image, y))
            headLeft = std::min(headLeft, run.first), headRight = std::max(headRight, run.last);
    EXPECT_EQ(headLeft, 21);
    EXPECT_EQ(headRight, 29);
    // The back falls away to the lower left into the body.
    EXPECT_EQ(describe(darkRuns(*image, 12)), "17-27 ");
    EXPECT_EQ(describe(darkRuns(*image, 16)), "12-27 ");
    for (int y = 21; y <= 26; ++y) EXPECT_EQ(describe(darkRuns(*image, y)), "10-24 ") << "row " << y;
    // Hind and front feet are parted by a notch around column 22 ...
    bool parted = false;
    for (int y = 29; y <= 31; ++y) {
        const std::vector<DarkRun> runs = darkRuns(*image, y);
        // The test is i + 1 < size rather than i < size - 1, since an empty vector's size minus
        // one would wrap around. A notch is two neighbouring runs that straddle columns 20 to 24
        // with a gap of at most three. Runs 12-21 and 23-27 qualify, their starts being two apart.
        for (std::size_t i = 0; i + 1 < runs.size(); ++i)
            if (runs[i].last >= 20 && runs[i + 1].first <= 24 && runs[i + 1].first - runs[i].last <= 3)
                parted = true;
    }
    EXPECT_TRUE(parted) << "no notch between the feet on rows 29 to 31";
    // ... and stand on a base line on row 32.
    bool baseLine = false;
    // Some single run must cover every column from 14 to 22.
    for (const DarkRun& run : darkRuns(*image, 32)) baseLine = baseLine || (run.first <= 14 && run.last >= 22);
    EXPECT_TRUE(baseLine) << describe(darkRuns(*image, 32));
    // The tail runs down columns 10 and 11, then curls right along the bottom.
    for (int y = 32; y <= 35; ++y)
        EXPECT_TRUE(isDark(*image, 10, y) && isDark(*image, 11, y)) << "tail, row " << y;
    // Row 38 must hold exactly one run.
    EXPECT_EQ(describe(darkRuns(*image, 38)), "13-20 ");
}

TEST(FenceSpriteTest, PicketsAndRailsArePixelExact) {
    const Decoded image = load(FenceSprite);
    ASSERT_NE(image, nullptr);
    auto at = [&](int x, int y) { return greyAt(*image, x, y); };
    for (int a : {7, 17, 27}) {  // each picket's left column
        SCOPED_TRACE("picket at column " + std::to_string(a));
        // Pointed: two columns on rows 3 and 4, four on rows 5 to 7, all six below.
        EXPECT_EQ(at(a + 2, 3), 99);
        EXPECT_EQ(at(a + 3, 3), 99);
        EXPECT_EQ(at(a + 2, 4), 0);
        EXPECT_EQ(at(a + 3, 4), 0);
        // Undrawn: the disc as it is, or at most a light shade.
        auto undrawn = [&](int x, int y) { return at(x, y) == tableGrey(x, y) || at(x, y) > 128; };
        for (int x : {a, a + 1, a + 4, a + 5}) {
            EXPECT_TRUE(undrawn(x, 3)) << x;
            EXPECT_TRUE(undrawn(x, 4)) << x;
        }
        for (int y = 5; y <= 7; ++y)
            for (int x = a + 1; x <= a + 4; ++x) EXPECT_EQ(at(x, y), 0) << x << ", " << y;
        EXPECT_TRUE(undrawn(a, 5));
        EXPECT_TRUE(undrawn(a + 5, 5));
        for (int y : {6, 7})
            for (int x : {a, a + 5}) {
                // The outer columns on rows 6 and 7 are partly covered: strictly between black and
                // 128.
                EXPECT_GT(at(x, y), 0) << "dark grey at " << x << ", " << y;
                EXPECT_LT(at(x, y), 128) << "dark grey at " << x << ", " << y;
            }
        // Rows 8 to 33 are solid black across all six columns.
        for (int y = 8; y <= 33; ++y)
            for (int x = a; x <= a + 5; ++x) EXPECT_EQ(at(x, y), 0) << x << ", " << y;
        EXPECT_EQ(at(a, 34), 66);
        EXPECT_EQ(at(a + 5, 34), 66);
        for (int x = a + 1; x <= a + 4; ++x) EXPECT_EQ(at(x, 34), 0) << x;
        // The rows just above the tip and just below the foot keep the disc table's grey.
        for (int x = a; x <= a + 5; ++x) {
            EXPECT_EQ(at(x, 2), tableGrey(x, 2)) << "above the tip, " << x;
            EXPECT_EQ(at(x, 35), tableGrey(x, 35)) << "below the foot, " << x;
        }
    }
    for (int top : {11, 27}) {  // each rail, 4 rows from columns 5 to 34
        SCOPED_TRACE("rail at row " + std::to_string(top));
        for (int y = top; y < top + 4; ++y)
            for (int x = 5; x <= 34; ++x) {
                // Only the four corner pixels of each rail may be lighter, from 51 to 66
                // inclusive. Every other rail pixel is black.
                const bool end = (x == 5 || x == 34) && (y == top || y == top + 3);
                if (end) {
                    EXPECT_GE(at(x, y), 51) << x << ", " << y;
                    EXPECT_LE(at(x, y), 66) << x << ", " << y;
                } else {
                    EXPECT_EQ(at(x, y), 0) << x << ", " << y;
                }
            }
        // The columns just beyond each end of a rail must be pure white.
        for (int y = top; y < top + 4; ++y) {
            EXPECT_EQ(at(4, y), 255) << "beyond the left end, row " << y;
            EXPECT_EQ(at(35, y), 255) << "beyond the right end, row " << y;
        }
    }
    // Mirror symmetry. Column x pairs with Side - 1 - x, so scanning the left half checks each
    // pair once.
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side / 2; ++x)
            EXPECT_EQ(at(x, y), at(Side - 1 - x, y)) << "not symmetric at (" << x << ", " << y << ")";
}

TEST(ObstacleSpriteTest, CrossHasItsArmsNotchesAndWaistWhereTheyBelong) {
    const Decoded image = load(ObstacleSprite);
    ASSERT_NE(image, nullptr);
    // The upper arms start on row 8, at columns 14 and 26.
    EXPECT_EQ(describe(darkRuns(*image, 7)), "");
    // Row 8 has two single dark pixels, one per arm.
    EXPECT_EQ(describe(darkRuns(*image, 8)), "14-14 26-26 ");
    // They meet on row 13: the notch between them reaches down to row 12.
    EXPECT_FALSE(isDark(*image, 19, 12));
    EXPECT_FALSE(isDark(*image, 20, 12));
    // Row 13 holds one run, so the arms have joined.
    EXPECT_EQ(darkRuns(*image, 13).size(), 1u);
    // The waist, narrowest on rows 19 and 20, lies within columns 13 to 26.
    std::size_t narrowest = Side;
    for (int y = 13; y <= 26; ++y) {
        const std::vector<DarkRun> runs = darkRuns(*image, y);
        // Every row from 13 to 26 must hold exactly one run. This assertion is what makes the [0]
        // below valid.
        ASSERT_EQ(runs.size(), 1u) << "row " << y;
        // Width is last - first + 1; run 15-24, for example, is 10 wide.
        narrowest = std::min<std::size_t>(narrowest, runs[0].last - runs[0].first + 1);
    }
    for (int y : {19, 20}) {
        const DarkRun waist = darkRuns(*image, y)[0];
        // Both rows must equal the minimum width found over rows 13 to 26.
        EXPECT_EQ(static_cast<std::size_t>(waist.last - waist.first + 1), narrowest) << "row " << y;
        EXPECT_GE(waist.first, 13);
        EXPECT_LE(waist.last, 26);
    }
    // The lower arms part again on row 27 and end on row 31.
    EXPECT_FALSE(isDark(*image, 20, 27));
    EXPECT_EQ(darkRuns(*image, 27).size(), 2u);
    const std::vector<DarkRun> ends = darkRuns(*image, 31);
    // Fatal, since ends[1] is read below.
    ASSERT_EQ(ends.size(), 2u) << describe(ends);
    EXPECT_GE(ends[0].first, 13);
    EXPECT_LE(ends[0].last, 15);
    EXPECT_GE(ends[1].first, 25);
    EXPECT_LE(ends[1].last, 27);
    // Nothing dark remains below row 31.
    EXPECT_EQ(describe(darkRuns(*image, 32)), "");
}

}  // namespace
