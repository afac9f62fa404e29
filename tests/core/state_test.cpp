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
    const char* message;  // what the error box must say
};

// The messages are GBK, as the program holds them, and the scripted toolkit writes each byte
// past ASCII as \xNN; each case's Chinese is beside it.
const FaultCase faultCases[] = {
    // 位置 0 超出了棋盘的范围（1 到 121）。
    {"BoardPosition0", [] { (void)at(gameState.board, 0); },
     R"(\xce\xbb\xd6\xc3 0 \xb3\xac\xb3\xf6\xc1\xcb\xc6\xe5\xc5\xcc\xb5\xc4\xb7\xb6\xce\xa7\xa3\xa81 \xb5\xbd 121\xa3\xa9\xa1\xa3)"},
    // 位置 122 超出了棋盘的范围（1 到 121）。
    {"BoardPosition122", [] { at(gameState.board, 122) = Fence; },
     R"(\xce\xbb\xd6\xc3 122 \xb3\xac\xb3\xf6\xc1\xcb\xc6\xe5\xc5\xcc\xb5\xc4\xb7\xb6\xce\xa7\xa3\xa81 \xb5\xbd 121\xa3\xa9\xa1\xa3)"},
    // 位置 0 超出了距离表的范围（1 到 121）。
    {"DistancePosition0", [] { at(gameState.distance, 0) = 1; },
     R"(\xce\xbb\xd6\xc3 0 \xb3\xac\xb3\xf6\xc1\xcb\xbe\xe0\xc0\xeb\xb1\xed\xb5\xc4\xb7\xb6\xce\xa7\xa3\xa81 \xb5\xbd 121\xa3\xa9\xa1\xa3)"},
    // 位置 122 超出了距离表的范围（1 到 121）。
    {"DistancePosition122", [] { (void)at(gameState.distance, 122); },
     R"(\xce\xbb\xd6\xc3 122 \xb3\xac\xb3\xf6\xc1\xcb\xbe\xe0\xc0\xeb\xb1\xed\xb5\xc4\xb7\xb6\xce\xa7\xa3\xa81 \xb5\xbd 121\xa3\xa9\xa1\xa3)"},
    // 位置 2 超出了路线的范围（1 到 1）。
    {"RoutePastEnd", [] { append(gameState.route, 61); (void)at(gameState.route, 2); },
     R"(\xce\xbb\xd6\xc3 2 \xb3\xac\xb3\xf6\xc1\xcb\xc2\xb7\xcf\xdf\xb5\xc4\xb7\xb6\xce\xa7\xa3\xa81 \xb5\xbd 1\xa3\xa9\xa1\xa3)"},
    // 位置 1 超出了路线的范围（1 到 0）。
    {"EmptyRoutePosition1", [] { (void)at(gameState.route, 1); },
     R"(\xce\xbb\xd6\xc3 1 \xb3\xac\xb3\xf6\xc1\xcb\xc2\xb7\xcf\xdf\xb5\xc4\xb7\xb6\xce\xa7\xa3\xa81 \xb5\xbd 0\xa3\xa9\xa1\xa3)"},
    // 内存不足：游戏无法获得所需的内存。
    {"OutOfMemory", [] { guarded([] { throw std::bad_alloc(); }); },
     R"(\xc4\xda\xb4\xe6\xb2\xbb\xd7\xe3\xa3\xba\xd3\xce\xcf\xb7\xce\xde\xb7\xa8\xbb\xf1\xb5\xc3\xcb\xf9\xd0\xe8\xb5\xc4\xc4\xda\xb4\xe6\xa1\xa3)"},
};

void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

class FatalFaultTest : public ::testing::TestWithParam<FaultCase> {};

}  // namespace

TEST_P(FatalFaultTest, ShowsTheErrorBoxAndExits255WithoutGoingOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FaultCase& fault = GetParam();
    using ::testing::AllOf;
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
        AllOf(HasSubstr(std::string("fatal error box: ") + fault.message),
              Not(HasSubstr("operation went on")), Not(HasSubstr("exit routine ran"))));
}

INSTANTIATE_TEST_SUITE_P(Faults, FatalFaultTest, ::testing::ValuesIn(faultCases),
                         [](const auto& info) { return std::string(info.param.name); });

#endif  // GTEST_HAS_DEATH_TEST
