// The routines the program asks to run once at shutdown, after the message loop has ended.
//
// Every toolkit keeps them in this one list: registerExitRoutine (platform/toolkit.h) is
// defined beside it, and a toolkit arranges for runExitRoutines to run at the end and for
// abandonExitRoutines to run before a fatal exit.
#pragma once

#include <cstddef>
#include <vector>

// An ordered list of routines, each run at most once, never after it has been abandoned.
class ExitRoutineList {
public:
    using Routine = void (*)();

    // Adds `routine` at the end. No routine (null), one added before (whether it has run or
    // not), or any routine once the list is abandoned, changes nothing.
    void add(Routine routine);

    // Runs every routine not run yet, in order of registration, those that the routines
    // themselves add included. A routine that runs the list again, or abandons it, is safe:
    // the routines after it run at most once, from whichever call reaches them first.
    void runAll();

    // From now on nothing runs: neither the routines not run yet nor any added later.
    void abandon();

    // How many routines have been added; read by tests.
    std::size_t size() const { return routines_.size(); }

    // How many routines have been run so far.
    std::size_t ranCount() const { return ran_; }

private:
    std::vector<Routine> routines_;
    std::size_t next_ = 0;  // the first routine not yet run
    std::size_t ran_ = 0;   // counted apart from next_, which abandon() moves past the rest
    bool abandoned_ = false;
};

// The program's list. Never destroyed, so that it is still there when the C runtime calls
// its exit handlers.
ExitRoutineList& programExitRoutines();

// Runs the program's list; the toolkit calls it once the program entry has returned.
void runExitRoutines();

// Makes sure no exit routine will run: a fatal fault ends the process without them.
void abandonExitRoutines();

// Arranges for runExitRoutines to run when the program entry returns (a C runtime exit
// handler). Later calls do nothing, so a toolkit may call it from every start-up.
void runExitRoutinesAtExit();
