// Exit routines: run in order of registration, each once, and not at all after a fatal fault.
#include <gtest/gtest.h>

#include <string>

#include "exit_routines.h"
#include "platform/toolkit.h"

namespace {

std::string ran;
void first() { ran += "1"; }
void second() { ran += "2"; }
void third() { ran += "3"; }

class ExitRoutinesTest : public testing::Test {
protected:
    void SetUp() override {
        abandonExitRoutines();
        ran.clear();
    }
};

TEST_F(ExitRoutinesTest, RunInOrderOfRegistrationEachOnce) {
    registerExitRoutine(second);
    registerExitRoutine(first);
    registerExitRoutine(second);  // already there: changes nothing
    registerExitRoutine(third);
    runExitRoutines();
    EXPECT_EQ(ran, "213");
}

TEST_F(ExitRoutinesTest, RunOnlyOnceEvenWhenAskedTwice) {
    registerExitRoutine(first);
    runExitRoutines();
    runExitRoutines();
    EXPECT_EQ(ran, "1");
}

TEST_F(ExitRoutinesTest, AbandonedRoutinesNeverRun) {
    registerExitRoutine(first);
    registerExitRoutine(second);
    abandonExitRoutines();
    runExitRoutines();
    EXPECT_EQ(ran, "");
}

}  // namespace
