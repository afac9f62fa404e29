// The program entry: brings the game up in its fixed order and runs until the window closes.
#include "core/state.h"
#include "platform/toolkit.h"
#include "ui/window.h"

int main() {
    initialiseToolkit();
    createGameState();
    registerExitRoutine(releaseGameState);
    createMainWindow(mainWindowDescription());
    return runMessageLoop();
}
