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
    // Started: the page may hand over the input that came while the program was loading.
    inputHandled();
    // Ends main() without ending the program: the page's events are the message loop.
    emscripten_exit_with_live_runtime();
    return 0;
}

// The page closes the program (its close button, or Escape): the window goes, the loop is
// over, and the exit routines run once, in order.
extern "C" EMSCRIPTEN_KEEPALIVE void quenmar_close() {
    forgetMainWindow();
    runExitRoutines();
}

// How many exit routines have run: after closing, all of them; after a fatal fault, none.
// The page reads it once the program has ended, whichever way.
extern "C" EMSCRIPTEN_KEEPALIVE int quenmar_exit_routines_run() {
    return static_cast<int>(programExitRoutines().ranCount());
}
