// Exit routines: registered in order, each once, run after the program entry returns.
#include "platform/exit_routines.h"

#include <algorithm>
#include <cstdlib>

#include "platform/toolkit.h"

void ExitRoutineList::add(Routine routine) {
    if (routine == nullptr || abandoned_) return;
    if (std::find(routines_.begin(), routines_.end(), routine) != routines_.end()) return;
    routines_.push_back(routine);
}

void ExitRoutineList::runAll() {
    // The place is moved on before the call: a routine that comes back here (or that
    // throws) is never run a second time, and one added meanwhile lands after the rest.
    while (!abandoned_ && next_ < routines_.size()) {
        const Routine routine = routines_[next_];
        ++next_;
        ++ran_;
        routine();
    }
}

void ExitRoutineList::abandon() {
    abandoned_ = true;
    next_ = routines_.size();
}

ExitRoutineList& programExitRoutines() {
    static auto* list = new ExitRoutineList;
    return *list;
}

void registerExitRoutine(void (*routine)()) { programExitRoutines().add(routine); }

void runExitRoutines() { programExitRoutines().runAll(); }

void abandonExitRoutines() { programExitRoutines().abandon(); }

void runExitRoutinesAtExit() {
    static bool arranged = false;
    if (arranged) return;
    arranged = true;
    std::atexit(runExitRoutines);
}
