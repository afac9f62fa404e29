// The fatal faults a test build of the program can be told to meet in the middle of a game,
// shared by the page's fault switch (web/fault_switch.cpp) and the desktop's (fault_switch.cpp).
// No shipped program links this.
#pragma once

// 1: position 0 of the board; 2: the position past the end of the route; 3: memory that
// cannot be had. Any other number does nothing.
void meetFault(int which);
