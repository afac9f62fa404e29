// The routines the program asks to run once at shutdown, after the message loop has ended.
#pragma once

// Runs every registered routine once, in order of registration, and forgets them; a second
// call runs nothing. The toolkit calls it when the program entry has returned.
void runExitRoutines();

// Makes sure no exit routine will run: a fatal fault ends the process without them.
void abandonExitRoutines();

// Arranges for runExitRoutines to run when the program entry returns; called once, by
// initialiseToolkit.
void runExitRoutinesAtExit();
