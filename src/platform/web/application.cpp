// The program in the page: start-up, the message loop and closing.
//
// The browser owns the event loop. main() leaves through runMessageLoop with the runtime
// kept alive, and from then on every event of the page calls one of the exported functions
// (here and in main_window.cpp) until the page closes the program.
#include <emscripten.h>

#include "platform/exit_routines.h"
#include "platform/toolkit.h"
#include "web_toolkit.h"

// The page is up before the program starts; there is nothing to prepare.
void initialiseToolkit() {}

int runMessageLoop() {
    // Ends main() without ending the program: the page's events are the message loop.
    emscripten_exit_with_live_runtime();
    return 0;
}

// The page closes the program (its close button, or Escape): the window goes, the loop is
// over, and the exit routines run once, in order. Returns how many there are.
extern "C" EMSCRIPTEN_KEEPALIVE int quenmar_close() {
    forgetMainWindow();
    runExitRoutines();
    return static_cast<int>(programExitRoutines().size());
}
