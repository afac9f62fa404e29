// The two outcomes: the fence count, the messages as handed to the toolkit, and the phase.
#include <gtest/gtest.h>

#include "core/game.h"
#include "core/texts.h"
#include "game_fixture.h"

namespace {

// Takes the count as text, so each case states exactly the digits expected.
std::string trappedText(const std::string& digits) {
    return std::string(TrappedTextStart) + digits + std::string(TrappedTextEnd);
}

}  // namespace

// Obstacles add nothing to the count. Seven fences count 7, and a board made entirely of fences
// counts all 121 cells.
TEST_F(GameTest, CountFencesCountsFencesOnly) {
    EXPECT_EQ(countFences(), 0);
    put({1, 2, 3, 4, 5, 6, 7, 8, 9}, Obstacle);
    EXPECT_EQ(countFences(), 0);
    put({20, 30, 40, 50, 60, 70, 80});
    EXPECT_EQ(countFences(), 7);
    for (int cell = 1; cell <= CellCount; ++cell) at(gameState.board, cell) = Fence;
    EXPECT_EQ(countFences(), 121);
}

// Nine cells hold obstacles, which leaves 112 Open cells, so 112 is the largest count this board
// can reach.
TEST_F(GameTest, TrappedMessageCarriesAllDigitsOfTheCount) {
    const struct {
        int fences;
        const char* digits;
    } cases[] = {{0, "0"}, {1, "1"}, {7, "7"}, {12, "12"}, {100, "100"}, {112, "112"}};
    for (const auto& c : cases) {
        scripted::reset();
        put({2, 4, 6, 8, 10, 12, 14, 16, 18}, Obstacle);  // obstacles never count
        // Fences the lowest-numbered Open cells and skips obstacles until placed reaches the
        // wanted count. With 3 fences, the cells 1, 3 and 5 are used.
        for (int cell = 1, placed = 0; placed < c.fences; ++cell) {
            if (at(gameState.board, cell) != Open) continue;
            at(gameState.board, cell) = Fence;
            ++placed;
        }
        // The phase is set to Playing so each report starts from a game in progress.
        gameState.phase = Playing;
        reportTrapped();
        ASSERT_EQ(scripted::boxes().size(), 1u);
        EXPECT_EQ(scripted::boxes()[0].text, trappedText(c.digits)) << c.fences;
        EXPECT_EQ(scripted::boxes()[0].title, GameOverTitle);
        EXPECT_EQ(scripted::boxes()[0].kind, scripted::BoxKind::Information);
    }
}

TEST_F(GameTest, EscapedMessageHoldsNoNumber) {
    put({5, 6, 7});
    gameState.phase = Playing;
    reportEscaped();
    ASSERT_EQ(scripted::boxes().size(), 1u);
    EXPECT_EQ(scripted::boxes()[0].text, EscapedText);
    EXPECT_EQ(scripted::boxes()[0].title, GameOverTitle);
    EXPECT_EQ(scripted::boxes()[0].kind, scripted::BoxKind::Information);
}

TEST_F(GameTest, PhaseTurnsOverOnlyAfterTheBoxHasClosed) {
    // Runs the same checks for both report functions, through a plain function pointer.
    for (void (*report)() : {reportTrapped, reportEscaped}) {
        scripted::reset();
        put({30, 31});
        gameState.phase = Playing;
        gameState.catCell = 61;
        append(gameState.route, 61);
        std::int32_t phaseWhileOpen = -1;
        // The hook runs while the box is shown, so it records the phase before the report returns.
        scripted::onBoxShown([&](const scripted::Box&) { phaseWhileOpen = gameState.phase; });
        report();
        // Playing while the box is open, then Over after it: the phase changes only once the box
        // has closed.
        EXPECT_EQ(phaseWhileOpen, Playing);
        EXPECT_EQ(gameState.phase, Over);
        // Nothing else of the game changes.
        EXPECT_EQ(gameState.catCell, 61);
        EXPECT_EQ(route(), std::vector<int>{61});
        EXPECT_EQ(countFences(), 2);
    }
}
