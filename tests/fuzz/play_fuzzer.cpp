// libFuzzer entry: plays each input through the real handlers on the scripted toolkit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "core/state.h"
#include "picture.h"
#include "play_input.h"
#include "referee.h"
#include "scripted_toolkit.h"
#include "ui/window.h"

namespace {

fuzz::Referee referee;
bool playing = false;  // inside one input's session
bool tracing = false;

void trace(const fuzz::Event& event) {
    if (event.kind == fuzz::Event::Press)
        std::fprintf(stderr, "press %d,%d keys %d", event.x, event.y, event.keys);
    else
        std::fprintf(stderr, "menu %d", event.command);
    std::fprintf(stderr, " -> phase %d, cat %d, boxes %zu\n", gameState.phase, gameState.catCell,
                 scripted::boxes().size());
}

}  // namespace

// The scripted toolkit ends the process with _exit(255) when the game meets a fatal fault.
// The link redirects that call here, so that a fault during play becomes a crash that
// libFuzzer records together with the input that caused it.
extern "C" [[noreturn]] void __real__exit(int status);
extern "C" [[noreturn]] void __wrap__exit(int status) {
    if (playing) {
        std::fprintf(stderr, "\nquenmar fuzz: the game met a fatal fault during play (exit status %d)\n", status);
        std::abort();
    }
    __real__exit(status);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!fuzz::preparePictures()) {
        std::fprintf(stderr, "quenmar fuzz: a compiled-in sprite does not decode\n");
        std::abort();
    }
    tracing = std::getenv("QUENMAR_FUZZ_TRACE") != nullptr;
    scripted::reset();
    createMainWindow(mainWindowDescription());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PlayInput input({data, size});
    scripted::setRandomSource([&input](int low, int high) { return input.draw(low, high); });
    referee.newSession();
    playing = true;
    while (const auto event = input.nextEvent()) {
        referee.before(*event);
        if (event->kind == fuzz::Event::Press)
            scripted::press(event->x, event->y, event->keys);
        else
            scripted::chooseMenu(event->command);
        if (tracing) trace(*event);
        referee.after();
    }
    playing = false;
    // A fresh game state and canvas for the next input. Freeing what this input took now
    // keeps libFuzzer's malloc and free counts level, so it does not run it again to look
    // for a leak.
    referee.endSession();
    scripted::reset();
    return 0;
}
