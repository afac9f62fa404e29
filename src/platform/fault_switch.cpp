// The desktop program's test build (quenmar_fault_switch, never shipped): lets an end-to-end
// test make the running program meet one of its fatal faults, as the page's test build does,
// and says when the exit routines ran, which a fatal fault must never let them do.
//
// It stands between the program entry and the toolkit, without a line of either changed: the
// test build is linked with --wrap on createMainWindow, so the entry's call comes here, and
// the window is made from the program's own description with one difference. A press on the
// canvas first reads the switch, the file that QUENMAR_FAULT_SWITCH names, and meets the
// fault whose number it holds (platform/test_faults.h) inside the press's handling, as a
// fault of the game would meet it; with no number there, the press goes on to the game.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/test_faults.h"
#include "platform/toolkit.h"

// The linker's names under --wrap=_Z16createMainWindowRK17WindowDescription (the mangled
// createMainWindow(const WindowDescription&)): the toolkit's own, and this file's in its place.
extern "C" void __real__Z16createMainWindowRK17WindowDescription(const WindowDescription& description);
extern "C" void __wrap__Z16createMainWindowRK17WindowDescription(const WindowDescription& description);

namespace {

// The program's description with the press through the switch; the toolkit keeps using it
// for as long as the window lives.
WindowDescription switched{};
void (*gamePress)(int x, int y, int keys) = nullptr;

// The number the switch holds now; 0 (no fault) when it names no file or the file no number.
int faultAsked() {
    const char* path = std::getenv("QUENMAR_FAULT_SWITCH");
    if (path == nullptr) return 0;
    std::ifstream file(path);
    int which = 0;
    return file >> which ? which : 0;
}

void pressThroughSwitch(int x, int y, int keys) {
    meetFault(faultAsked());
    gamePress(x, y, keys);
}

// Registered after the game's own routine, so it runs last: once it has, they all have.
void sayExitRoutinesRan() {
    std::fputs("quenmar: the exit routines ran\n", stderr);
    std::fflush(stderr);
}

}  // namespace

extern "C" void __wrap__Z16createMainWindowRK17WindowDescription(const WindowDescription& description) {
    registerExitRoutine(sayExitRoutinesRan);
    switched = description;
    gamePress = description.onCanvasPress;
    switched.onCanvasPress = pressThroughSwitch;
    __real__Z16createMainWindowRK17WindowDescription(switched);
}
