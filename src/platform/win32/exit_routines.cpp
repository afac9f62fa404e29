// Exit routines: registered in order, each once, run after the program entry returns.
#include "exit_routines.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/toolkit.h"

namespace {

using Routine = void (*)();

std::vector<Routine>& routines() {
    // Never destroyed, so that it is still there when the C runtime calls us at exit.
    static auto* registered = new std::vector<Routine>;
    return *registered;
}

}  // namespace

void registerExitRoutine(void (*routine)()) {
    if (routine == nullptr) return;
    std::vector<Routine>& list = routines();
    if (std::find(list.begin(), list.end(), routine) == list.end()) list.push_back(routine);
}

void runExitRoutines() {
    // Taken out first: a routine that ends up here again finds nothing left to run.
    std::vector<Routine> due;
    due.swap(routines());
    for (const Routine routine : due) routine();
}

void abandonExitRoutines() { routines().clear(); }

void runExitRoutinesAtExit() {
    static bool arranged = false;
    if (arranged) return;
    arranged = true;
    std::atexit(runExitRoutines);
}
