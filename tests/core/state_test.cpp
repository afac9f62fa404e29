// The game state after start-up, the cell list, and the faults the program does not survive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "core/state.h"
#include "game_fixture.h"

TEST_F(GameTest, StartUpStateIsIdleEmptyAndZeroed) {
    releaseGameState();
    gameState = GameState{};
    createGameState();
    EXPECT_EQ(gameState.phase, Idle);
    EXPECT_EQ(gameState.catCell, 0);
    EXPECT_EQ(gameState.board.length, 121);
    EXPECT_EQ(gameState.distance.length, 121);
    EXPECT_EQ(count(gameState.route), 0);
    for (int cell = 1; cell <= 121; ++cell) {
        EXPECT_EQ(at(gameState.board, cell), Open);
        EXPECT_EQ(at(gameState.distance, cell), 0);
    }
}

TEST(CellListTest, OperationsOnEmptyAndShortLists) {
    CellList list;
    removeFirst(list);  // nothing to remove: no fault, still empty
    EXPECT_EQ(count(list), 0);
    clear(list);
    EXPECT_EQ(count(list), 0);

    prepend(list, 7);
    ASSERT_EQ(count(list), 1);
    EXPECT_EQ(at(list, 1), 7);

    clear(list);
    append(list, 1);
    prepend(list, 2);
    append(list, 3);
    ASSERT_EQ(count(list), 3);
    EXPECT_EQ(at(list, 1), 2);
    EXPECT_EQ(at(list, 2), 1);
    EXPECT_EQ(at(list, 3), 3);

    removeFirst(list);
    ASSERT_EQ(count(list), 2);
    EXPECT_EQ(at(list, 1), 1);
    EXPECT_EQ(at(list, 2), 3);
}

TEST(CellListTest, GrowsWithoutAFixedCapacity) {
    CellList list;
    for (int i = 1; i <= 1000; ++i) prepend(list, i);
    ASSERT_EQ(count(list), 1000);
    EXPECT_EQ(at(list, 1), 1000);
    EXPECT_EQ(at(list, 1000), 1);
}

// ---- Fatal faults -----------------------------------------------------------------------

// A death test runs the fault in a child process; WebAssembly has none, so these run in the
// native builds only (the page's fatal fault is checked end to end in the browser).
#if GTEST_HAS_DEATH_TEST

namespace {

void announceExitRoutine() { std::fputs("exit routine ran\n", stderr); }

// Starts the program's state as the entry does, with an exit routine that would speak
// if it ran, then touches the given position.
struct FaultCase {
    const char* name;
    void (*touch)();
    const char* message;  // what the error box must name
};

const FaultCase faultCases[] = {
    {"BoardPosition0", [] { (void)at(gameState.board, 0); }, "Position 0 is outside board \\(1 to 121\\)"},
    {"BoardPosition122", [] { at(gameState.board, 122) = Fence; }, "Position 122 is outside board \\(1 to 121\\)"},
    {"DistancePosition0", [] { at(gameState.distance, 0) = 1; }, "Position 0 is outside distance \\(1 to 121\\)"},
    {"DistancePosition122", [] { (void)at(gameState.distance, 122); }, "Position 122 is outside distance \\(1 to 121\\)"},
    {"RoutePastEnd", [] { append(gameState.route, 61); (void)at(gameState.route, 2); }, "Position 2 is outside route \\(1 to 1\\)"},
    {"EmptyRoutePosition1", [] { (void)at(gameState.route, 1); }, "Position 1 is outside route \\(1 to 0\\)"},
    {"OutOfMemory", [] { guarded([] { throw std::bad_alloc(); }); }, "Out of memory"},
};

void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

class FatalFaultTest : public ::testing::TestWithParam<FaultCase> {};

}  // namespace

TEST_P(FatalFaultTest, ShowsTheErrorBoxAndExits255WithoutGoingOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FaultCase& fault = GetParam();
    using ::testing::AllOf;
    using ::testing::ContainsRegex;
    using ::testing::HasSubstr;
    using ::testing::Not;
    EXPECT_EXIT(
        {
            initialiseToolkit();  // the exit routines run at exit, were it reached
            scripted::reset();
            registerExitRoutine(announceExitRoutine);
            fault.touch();
            std::fputs("operation went on\n", stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(255),
        AllOf(ContainsRegex(std::string("fatal error box: ") + fault.message),
              Not(HasSubstr("operation went on")), Not(HasSubstr("exit routine ran"))));
}

INSTANTIATE_TEST_SUITE_P(Faults, FatalFaultTest, ::testing::ValuesIn(faultCases),
                         [](const auto& info) { return std::string(info.param.name); });

#endif  // GTEST_HAS_DEATH_TEST
