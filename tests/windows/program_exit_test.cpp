// Shutdown through the real toolkit: once the program entry returns, the exit routines run
// once each, in the order they were registered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/toolkit.h"

namespace {

void first() { std::fputs("first\n", stderr); }
void second() { std::fputs("second\n", stderr); }

TEST(ProgramExitDeathTest, ExitRoutinesRunOnceEachInOrderAfterTheEntryReturns) {
    EXPECT_EXIT(
        {
            initialiseToolkit();
            initialiseToolkit();  // a second start-up must not run them twice
            registerExitRoutine(first);
            registerExitRoutine(second);
            registerExitRoutine(first);
            std::exit(0);  // what returning 0 from main does
        },
        testing::ExitedWithCode(0), testing::Eq("first\nsecond\n"));
}

}  // namespace
