// The exit-routine list every toolkit shares: each routine once, in order of registration,
// none after a fatal fault, and sound when a routine comes back to the list while it runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/exit_routines.h"
#include "platform/toolkit.h"

namespace {

// The list under test and what its routines did, in order.
ExitRoutineList* list = nullptr;
std::string ran;

void first() { ran += "1"; }
void second() { ran += "2"; }
void third() { ran += "3"; }
void runsTheListAgain() {
    ran += "R";
    list->runAll();
}
void addsThird() {
    ran += "A";
    list->add(third);
}
void addsItselfAgain() {
    ran += "S";
    list->add(addsItselfAgain);
}
void abandonsTheList() {
    ran += "X";
    list->abandon();
}

class ExitRoutineListTest : public testing::Test {
protected:
    void SetUp() override {
        list = &routines;
        ran.clear();
    }
    void TearDown() override { list = nullptr; }

    ExitRoutineList routines;
};

TEST_F(ExitRoutineListTest, RunInOrderOfRegistrationEachOnceAndNoRoutineIsNoRoutine) {
    routines.add(second);
    routines.add(nullptr);
    routines.add(first);
    routines.add(second);  // already there: changes nothing
    routines.add(third);
    EXPECT_EQ(routines.size(), 3u);
    EXPECT_EQ(routines.ranCount(), 0u);
    routines.runAll();
    EXPECT_EQ(ran, "213");
    EXPECT_EQ(routines.ranCount(), 3u);
}

TEST_F(ExitRoutineListTest, RunOnlyOnceEvenWhenAskedTwiceOrAddedAgainAfterwards) {
    routines.add(first);
    routines.runAll();
    routines.add(first);
    routines.runAll();
    EXPECT_EQ(ran, "1");
}

TEST_F(ExitRoutineListTest, AbandonedRoutinesNeverRunNorDoThoseAddedLater) {
    routines.add(first);
    routines.add(second);
    routines.abandon();
    routines.add(third);
    routines.runAll();
    EXPECT_EQ(ran, "");
    EXPECT_EQ(routines.ranCount(), 0u);  // what a fatal fault's page reports
}

// A routine that comes back to the list while it runs: each routine still runs once, in
// order, and an abandoned list stops at once.
TEST_F(ExitRoutineListTest, RoutinesThatComeBackToTheListWhileItRuns) {
    const struct {
        const char* name;
        std::vector<ExitRoutineList::Routine> added;
        std::string expected;
    } cases[] = {
        {"runs the list again", {first, runsTheListAgain, second, third}, "1R23"},
        {"adds a routine, which runs last", {first, addsThird, second}, "1A23"},
        {"adds itself again", {addsItselfAgain, first}, "S1"},
        {"abandons the list", {first, abandonsTheList, second}, "1X"},
    };
    for (const auto& c : cases) {
        ExitRoutineList fresh;
        list = &fresh;
        ran.clear();
        for (const auto routine : c.added) fresh.add(routine);
        fresh.runAll();
        fresh.runAll();
        EXPECT_EQ(ran, c.expected) << c.name;
    }
}

// The program's list through the seam: once the program entry returns, each registered
// routine runs once, in order, however often the toolkit arranged it.
void sayFirst() { std::fputs("first\n", stderr); }
void saySecond() { std::fputs("second\n", stderr); }

TEST(ProgramExitRoutinesDeathTest, RunOnceEachInOrderAfterTheEntryReturns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            runExitRoutinesAtExit();
            runExitRoutinesAtExit();
            registerExitRoutine(sayFirst);
            registerExitRoutine(nullptr);
            registerExitRoutine(saySecond);
            registerExitRoutine(sayFirst);
            std::exit(0);  // what returning 0 from main does
        },
        testing::ExitedWithCode(0), testing::Eq("first\nsecond\n"));
}

TEST(ProgramExitRoutinesDeathTest, NoneRunOnceAbandoned) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            runExitRoutinesAtExit();
            registerExitRoutine(sayFirst);
            abandonExitRoutines();
            registerExitRoutine(saySecond);
            std::exit(0);
        },
        testing::ExitedWithCode(0), testing::Eq(""));
}

}  // namespace
