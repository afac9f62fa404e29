// Watches a session event by event and aborts, saying why, when the game breaks a rule
// the player relies on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture.h"
#include "play_input.h"

namespace fuzz {

class Referee {
public:
    // A fresh session: no game started yet, no box shown.
    void newSession();
    // Drops what the last event left behind, so that a session frees all it took.
    void endSession();

    // Around every event handed to the game: `before` notes what the event may change and
    // whether a press should count; `after` checks the result.
    void before(const Event& event);
    void after();

private:
    struct Snapshot {
        std::int32_t phase = 0;
        std::int32_t catCell = 0;
        BoardPicture board{};
        std::vector<std::int32_t> route;
        std::size_t boxes = 0;
        std::size_t repaints = 0;
    };
    static Snapshot take();

    void checkStart() const;
    void checkAbout() const;
    void checkAcceptedPress() const;
    void checkNothingChanged(const char* why) const;
    void checkSession() const;
    void checkPicture();

    [[noreturn]] void fail(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    bool started_ = false;  // a game has been started in this session
    int accepted_ = 0;      // presses that counted in the current game
    long index_ = -1;       // of the event being checked
    Event event_;
    Snapshot before_;
    bool accepts_ = false;  // the press should place a fence
    int cell_ = 0;          // the cell it presses, when it lands on a disc
    CatTraces traces_{};    // what the cat has left on the canvas
    Tiles tiles_{};         // what each cell box shows
};

}  // namespace fuzz
