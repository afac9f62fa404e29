// A fuzz input read as a player's session: a seed, the events, and the draws of new games.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <span>

namespace fuzz {

struct Event {
    enum Kind { Press, MenuCommand } kind = Press;
    int x = 0;
    int y = 0;
    int keys = 0;
    int command = 0;
};

// The layout: four bytes that seed a generator, one byte n, the events, and last the n
// bytes (fewer if the input is short) that the obstacles of new games are drawn from, one
// byte a draw; once they are used up the seeded generator takes over. Each event is one
// operation byte (low three bits) with its arguments after it:
//   0  press a cell's centre: cell     1  About
//   2  press in a cell: cell, dx, dy   3  press anywhere on the canvas: x16, y16
//   4  press at any int16 x, y with any int32 keys
//   5  press beside the cat: slot      6  Start game
//   7  any menu command id: int32
// Presses from operations 0, 2, 3 and 5 take their keys from the operation byte's top
// five bits. Missing argument bytes read as 0, so a run of zeros presses cell 1 again
// and again rather than starting game after game. Every run of one input plays the same.
class PlayInput {
public:
    explicit PlayInput(std::span<const std::uint8_t> bytes);

    // The next event, or none once the event bytes are used up.
    std::optional<Event> nextEvent();

    // A whole number from low to high, both included: the random source of a new game.
    int draw(int low, int high);

private:
    std::uint8_t frontByte();  // 0 when none is left
    std::uint16_t front16();
    std::uint32_t front32();

    std::span<const std::uint8_t> bytes_;
    std::size_t front_ = 0;
    std::size_t back_ = 0;  // one past the last event byte: the draws start here
    std::size_t draw_ = 0;  // the next draw byte
    std::mt19937 fallback_;
};

}  // namespace fuzz
