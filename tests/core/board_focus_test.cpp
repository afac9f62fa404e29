// The board by keyboard: where each key moves the focus, what acting does, what a mouse press
// does to the focus, and what the front ends are told.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/texts.h"
#include "play_fixture.h"
#include "ui/board_focus.h"
#include "ui/board_words.h"

namespace {

// One keyboard case: the key pressed with the focus on from, and the cell it must land on; name
// labels the generated test.
struct Move {
    const char* name;
    int from;
    int key;
    int to;
};

// The cases where the rule changes: even and odd rows, the four edges and corners, each
// keypad direction once.
const Move moves[] = {
    {"LeftInsideARow", 61, BoardKeyLeft, 60},
    {"LeftStopsAtTheLeftEdge", 56, BoardKeyLeft, 56},
    {"RightInsideARow", 61, BoardKeyRight, 62},
    {"RightStopsAtTheRightEdge", 66, BoardKeyRight, 66},
    // Up and Down keep the column number, whichever way the rows are shifted.
    {"UpFromAnOddRow", 61, BoardKeyUp, 50},
    {"UpFromAnEvenRow", 50, BoardKeyUp, 39},
    {"DownFromAnOddRowsLastColumn", 22, BoardKeyDown, 33},
    {"UpStopsAtTheTopRow", 6, BoardKeyUp, 6},
    {"DownStopsAtTheBottomRow", 116, BoardKeyDown, 116},
    {"UpLeftOfAnOddRowCell", 61, BoardKeyUpLeft, 50},
    {"UpRightOfAnOddRowCell", 61, BoardKeyUpRight, 51},
    {"DownLeftOfAnEvenRowCell", 50, BoardKeyDownLeft, 60},
    {"DownRightOfAnEvenRowCell", 50, BoardKeyDownRight, 61},
    {"UpLeftStopsAtAnEvenRowsFirstCell", 45, BoardKeyUpLeft, 45},
    {"DownRightStopsAtAnOddRowsLastCell", 22, BoardKeyDownRight, 22},
    {"DownLeftStopsAtTheBottomRow", 111, BoardKeyDownLeft, 111},
    {"UpRightStopsAtTheTopRightCorner", 11, BoardKeyUpRight, 11},
    {"HomeIsTheRowsFirstCell", 61, BoardKeyRowStart, 56},
    {"EndIsTheRowsLastCell", 61, BoardKeyRowEnd, 66},
    {"CtrlHomeIsTheBoardsFirstCell", 61, BoardKeyBoardStart, 1},
    {"CtrlEndIsTheBoardsLastCell", 61, BoardKeyBoardEnd, 121},
    {"ActDoesNotMove", 61, BoardKeyAct, 61},
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const Move& move, std::ostream* out) { *out << move.name; }

class FocusMoveTest : public ::testing::TestWithParam<Move> {};

TEST_P(FocusMoveTest, LandsOnTheExpectedCell) { EXPECT_EQ(focusMove(GetParam().from, GetParam().key), GetParam().to); }

// Each instantiated test takes its case's name, so names must be unique and valid test names.
INSTANTIATE_TEST_SUITE_P(Keys, FocusMoveTest, ::testing::ValuesIn(moves),
                         [](const auto& info) { return std::string(info.param.name); });

// Tries every cell with every key code from BoardKeyLeft to BoardKeyAct, which assumes those codes
// are consecutive.
TEST(FocusMoveTest, EveryMoveStaysOnTheBoard) {
    for (int cell = 1; cell <= CellCount; ++cell) {
        for (int key = BoardKeyLeft; key <= BoardKeyAct; ++key) {
            const int to = focusMove(cell, key);
            EXPECT_TRUE(to >= 1 && to <= CellCount) << cell << " key " << key;
        }
    }
}

class BoardKeysTest : public PlayTest {
protected:
    static void keys(std::initializer_list<int> pressed) {
        for (int key : pressed) scripted::pressKey(key);
    }
    // Shows the focus if need be, then walks it to `cell` from the board's first cell.
    static void focusOn(int cell) {
        // A hidden focus only shows on the first key, without moving, so Right here is just a
        // reveal. From cell 1, Down keeps the column, so rowOf downs and then columnOf rights
        // reach the cell: for 40 that is 3 downs and 6 rights, since 40 = 3 * 11 + 7.
        if (!boardFocus().shown) scripted::pressKey(BoardKeyRight);
        scripted::pressKey(BoardKeyBoardStart);
        for (int row = 0; row < rowOf(cell); ++row) scripted::pressKey(BoardKeyDown);
        for (int column = 0; column < columnOf(cell); ++column) scripted::pressKey(BoardKeyRight);
        // A failed ASSERT in a void helper ends only the helper, so the calling test carries on.
        ASSERT_EQ(boardFocus().cell, cell);
    }
};

}  // namespace

TEST_F(BoardKeysTest, KeysBeforeTheFirstGameDoNothing) {
    // Before any game every key is ignored: no state change, no focus shown, nothing told to the
    // front ends.
    const Snapshot before = snapshot();
    keys({BoardKeyRight, BoardKeyAct, BoardKeyDown});
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(boardFocus().shown);
    EXPECT_TRUE(scripted::focusMoves().empty());
    EXPECT_TRUE(scripted::repaints().empty());
}

TEST_F(BoardKeysTest, TheFirstKeyShowsTheFocusOnTheCentreWithoutMoving) {
    startQuietGame();
    EXPECT_FALSE(boardFocus().shown);
    const std::size_t repaintsBefore = scripted::repaints().size();
    // Right shows the focus on the cat's start cell instead of moving to 62, and only that cell's
    // 40 x 40 box at (264, 200) is repainted.
    scripted::pressKey(BoardKeyRight);
    EXPECT_TRUE(boardFocus().shown);
    EXPECT_EQ(boardFocus().cell, CatStartCell);
    EXPECT_EQ(scripted::focusMoves().back(), CatStartCell);
    ASSERT_EQ(scripted::repaints().size(), repaintsBefore + 1);
    const Rect ring = scripted::repaints().back();
    EXPECT_EQ(ring.x, 264);  // cell 61's box, nothing else
    EXPECT_EQ(ring.y, 200);
    EXPECT_EQ(ring.width, 40);
    EXPECT_EQ(ring.height, 40);
}

TEST_F(BoardKeysTest, AMoveRepaintsTheTwoCellsBoxesOnly) {
    startQuietGame();
    scripted::pressKey(BoardKeyRight);
    const std::size_t repaintsBefore = scripted::repaints().size();
    const Snapshot before = snapshot();
    // Moving from 61 to 62 repaints exactly two boxes: the old ring at x 264 and the new one at x
    // 312.
    scripted::pressKey(BoardKeyRight);
    EXPECT_EQ(boardFocus().cell, 62);
    EXPECT_EQ(snapshot(), before) << "a move changes nothing the game holds";
    ASSERT_EQ(scripted::repaints().size(), repaintsBefore + 2);
    for (const Rect& area : {scripted::repaints()[repaintsBefore], scripted::repaints()[repaintsBefore + 1]}) {
        EXPECT_EQ(area.width, 40);
        EXPECT_EQ(area.height, 40);
        EXPECT_TRUE((area.x == 264 || area.x == 312) && area.y == 200) << area.x << "," << area.y;
    }
}

TEST_F(BoardKeysTest, ActingIsALeftPressAtTheDiscsCentre) {
    // The same game twice, once by a press and once by keys: the same board, canvas and boxes.
    startQuietGame();
    pressCell(40);
    const Snapshot byPress = snapshot();

    // A fresh toolkit and window, so the keyboard run starts from the same state as the press run
    // it is compared with.
    scripted::reset();
    createMainWindow(mainWindowDescription());
    startQuietGame();
    focusOn(40);
    scripted::pressKey(BoardKeyAct);
    EXPECT_EQ(snapshot(), byPress);
    EXPECT_TRUE(boardFocus().shown) << "acting by key keeps the focus shown";
}

TEST_F(BoardKeysTest, ActingWhereAPressWouldDoNothingDoesNothing) {
    startQuietGame();
    fence({40});
    // Acting on an occupied cell must change nothing and add no news; the news count is checked
    // after the loop.
    for (int cell : {61, 40, 111}) {  // the cat, a fence, an obstacle
        focusOn(cell);
        const Snapshot before = snapshot();
        scripted::pressKey(BoardKeyAct);
        EXPECT_EQ(snapshot(), before) << "cell " << cell;
    }
    EXPECT_TRUE(scripted::news().size() == 1) << "only the new game's news";
}

TEST_F(BoardKeysTest, AfterAnOutcomeTheFocusMovesButActingDoesNothing) {
    startQuietGame();
    // These five fences plus 73 are all six neighbours of the centre cell 61, so fencing 73 leaves
    // the cat no move and ends the game with one message box.
    fence({50, 51, 60, 62, 72});
    focusOn(73);
    scripted::pressKey(BoardKeyAct);  // the last free neighbour: trapped
    ASSERT_EQ(gameState.phase, Over);
    ASSERT_EQ(scripted::boxes().size(), 1u);
    // After the outcome the focus still moves, 73 to 74, while acting is refused.
    scripted::pressKey(BoardKeyRight);
    EXPECT_EQ(boardFocus().cell, 74);
    const Snapshot before = snapshot();
    scripted::pressKey(BoardKeyAct);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(BoardKeysTest, AMousePressHidesTheFocusAndTheNextKeyShowsItWhereItWas) {
    startQuietGame();
    keys({BoardKeyRight, BoardKeyRight, BoardKeyRight});
    ASSERT_EQ(boardFocus().cell, 63);
    // A press anywhere hides the focus: the front ends are told 0 for no focused cell, and cell
    // 63's box at x 360 is repainted to erase the ring.
    scripted::press(10, 60);  // the background: no turn, but the focus hides all the same
    EXPECT_FALSE(boardFocus().shown);
    EXPECT_EQ(scripted::focusMoves().back(), 0);
    const Rect hidden = scripted::repaints().back();
    EXPECT_EQ(hidden.x, 360);  // cell 63's box, where the ring was
    EXPECT_EQ(hidden.y, 200);
    // Left shows the focus again on 63 rather than moving to 62.
    scripted::pressKey(BoardKeyLeft);
    EXPECT_TRUE(boardFocus().shown);
    EXPECT_EQ(boardFocus().cell, 63);
}

TEST_F(BoardKeysTest, ANewGameBringsTheFocusBackToTheCentre) {
    startQuietGame();
    keys({BoardKeyRight, BoardKeyBoardEnd});
    ASSERT_EQ(boardFocus().cell, 121);
    // A new game puts the focus back on the cat's start cell, and a focus already shown stays
    // shown.
    startQuietGame();
    EXPECT_EQ(boardFocus().cell, CatStartCell);
    EXPECT_TRUE(boardFocus().shown);
}

TEST_F(BoardKeysTest, EachTurnsNewsNamesTheFenceAndTheCatsStep) {
    startQuietGame();
    ASSERT_EQ(scripted::news().size(), 1u);
    EXPECT_EQ(scripted::news()[0], newGameNews());
    // A fence on 40, then the cat steps from 61 to 50, so the second news names both places.
    pressCell(40);  // a press tells the news as a key does
    ASSERT_EQ(scripted::news().size(), 2u);
    // 栅栏放在第4行第7列，猫走到第5行第6列。
    EXPECT_EQ(scripted::news()[1], std::string(FencePutText) + cellPlace(40) + std::string(Comma) +
                                       std::string(CatWentText) + cellPlace(50) + std::string(FullStop));
    // cellPlace counts rows and columns from 1: cell 40 is row 4, column 7, with 11 cells to a
    // row.
    EXPECT_EQ(cellPlace(40), std::string(RowWordStart) + "4" + std::string(RowWordEnd) + std::string(RowWordStart) +
                                 "7" + std::string(ColumnWordEnd));
    pressCell(40);  // refused presses, on the fence and on the cat, tell nothing
    pressCell(gameState.catCell);
    EXPECT_EQ(scripted::news().size(), 2u);
}

TEST_F(BoardKeysTest, ATrappedTurnsNewsSaysTheCatStayed) {
    startQuietGame();
    fence({50, 51, 60, 62, 72});
    // Fencing the cat's last free neighbour ends the game with the cat in place, which the news
    // reports with CatStayedText.
    pressCell(73);
    ASSERT_EQ(gameState.phase, Over);
    EXPECT_EQ(scripted::news().back(), std::string(FencePutText) + cellPlace(73) + std::string(Comma) +
                                           std::string(CatStayedText) + std::string(FullStop));
}

TEST_F(BoardKeysTest, CellNamesFollowTheBoard) {
    // The board's description changes once a game has started.
    EXPECT_EQ(boardDescription(), BoardBeforeFirstGameText);
    startQuietGame();
    fence({40});
    EXPECT_EQ(boardDescription(), BoardKeysText);
    const struct {
        int cell;
        GbkText word;
    } cells[] = {{61, CatWord}, {40, FenceWord}, {111, ObstacleWord}, {1, FreeCellWord}};
    // Each cell's name is its place, a comma, then the word for what stands there.
    for (const auto& c : cells) EXPECT_EQ(cellName(c.cell), cellPlace(c.cell) + std::string(Comma) + std::string(c.word));
}

TEST(FocusRingTest, TwoBandsInsideTheCellsBoxAtLeastTwoPixelsEach) {
    // Corner cells 1 and 121, the first cell of a shifted row, and the centre, so boxes at both
    // row offsets are checked.
    for (int cell : {1, 12, 61, 121}) {
        const Rect box = cellBox(cell);
        std::vector<bool> covered(40 * 40, false);
        int dark = 0, light = 0;
        for (const FocusRingBar& bar : focusRingBars(cell)) {
            // Each bar is at least 2 pixels thick, lies inside the cell's 40 x 40 box and overlaps
            // no other bar.
            ASSERT_GE(std::min(bar.area.width, bar.area.height), 2);
            for (int y = bar.area.y; y < bar.area.y + bar.area.height; ++y) {
                for (int x = bar.area.x; x < bar.area.x + bar.area.width; ++x) {
                    ASSERT_TRUE(x >= box.x && x < box.x + 40 && y >= box.y && y < box.y + 40) << cell;
                    ASSERT_FALSE(covered[(y - box.y) * 40 + (x - box.x)]) << "bars overlap in cell " << cell;
                    covered[(y - box.y) * 40 + (x - box.x)] = true;
                    (bar.colour == FocusRingDark ? dark : light)++;
                }
            }
        }
        // The dark band is the outer 2 pixels, the light one the next 2: a square frame each.
        EXPECT_EQ(dark, 40 * 40 - 36 * 36) << cell;
        // That is 1600 - 1296 = 304 dark pixels above and 1296 - 1024 = 272 light ones here.
        EXPECT_EQ(light, 36 * 36 - 32 * 32) << cell;
        // The corner (0,0) is covered, (2,2) is the light band's first pixel, and (4,4) lies
        // inside both bands and stays uncovered.
        EXPECT_TRUE(covered[0] && covered[2 * 40 + 2] && !covered[4 * 40 + 4]) << cell;
    }
}

// Assistive technology reaches cells directly: acting on a cell is the press at its disc's
// centre, and cellTakesPress says beforehand exactly where such a press plays a turn.
TEST_F(BoardKeysTest, ActingOnACellIsAPressThereAndTakesPressSaysWhereOneCounts) {
    // Before a game no cell takes a press, and focusing a cell shows nothing.
    EXPECT_FALSE(cellTakesPress(40)) << "before the first game";
    focusOnCell(40);
    EXPECT_FALSE(boardFocus().shown) << "before the first game there is nothing to focus";

    startQuietGame();
    fence({40});
    struct Case {
        int cell;
        const char* what;
    };
    for (const Case& c : {Case{61, "the cat"}, Case{40, "a fence"}, Case{111, "an obstacle"}, Case{0, "no cell"},
                          Case{122, "no cell"}, Case{30, "a free cell"}}) {
        // takes must match whether acting changed the snapshot, including off-board numbers 0 and
        // 122.
        const bool takes = cellTakesPress(c.cell);
        const Snapshot before = snapshot();
        actOnCell(c.cell);
        EXPECT_EQ(takes, !(snapshot() == before)) << c.what << " " << c.cell;
    }
    EXPECT_FALSE(boardFocus().shown) << "acting leaves a hidden focus hidden";

    // Two fresh runs of the same game, one by pressCell(30) and one by actOnCell(30), must end in
    // equal snapshots.
    scripted::reset();
    createMainWindow(mainWindowDescription());
    startQuietGame();
    fence({40});
    pressCell(30);
    const Snapshot byPress = snapshot();
    scripted::reset();
    createMainWindow(mainWindowDescription());
    startQuietGame();
    fence({40});
    actOnCell(30);
    EXPECT_EQ(snapshot(), byPress);
}

TEST_F(BoardKeysTest, FocusingACellShowsTheFocusThere) {
    startQuietGame();
    focusOnCell(7);
    EXPECT_TRUE(boardFocus().shown);
    EXPECT_EQ(boardFocus().cell, 7);
    EXPECT_EQ(scripted::focusMoves().back(), 7);
    fence({50, 51, 60, 62, 72});
    actOnCell(73);  // trapped: after the outcome nothing takes a press, but the focus moves
    ASSERT_EQ(gameState.phase, Over);
    // Once the game is over no cell takes a press, yet focusOnCell still moves the focus to 30.
    EXPECT_FALSE(cellTakesPress(30));
    focusOnCell(30);
    EXPECT_EQ(boardFocus().cell, 30);
}
