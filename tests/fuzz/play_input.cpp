// Decoding a fuzz input into presses, menu commands and the draws of each new game.
#include "play_input.h"

#include <algorithm>

#include "core/board.h"
#include "core/state.h"
#include "route_model.h"
#include "ui/canvas.h"
#include "ui/sprites.h"
#include "ui/window.h"

namespace fuzz {

namespace {

// Half a sprite side; added to a cell box's origin, it gives the pixel the centre presses use.
constexpr int SpriteHalf = SpriteSize / 2;
constexpr std::size_t HeaderBytes = 5;  // the seed and the number of draw bytes

// Reads up to four leading bytes little-endian; missing bytes stay zero, so the input 01 02 gives
// the seed 0x0201.
std::uint32_t seedFrom(std::span<const std::uint8_t> bytes) {
    std::uint32_t seed = 0;
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i) seed |= std::uint32_t{bytes[i]} << (8 * i);
    return seed;
}

Event pressAt(int x, int y, int keys) { return {Event::Press, x, y, keys, 0}; }

Event pressCentreOf(int cell, int keys) {
    const PixelPoint origin = cellOrigin(cell);
    return pressAt(origin.x + SpriteHalf, origin.y + SpriteHalf, keys);
}

}  // namespace

// Events run from after the header up to back_, and the draw bytes take the tail. The draw count
// is capped by what follows the header: a 10-byte input whose fifth byte is 200 gets front_ 5 and
// back_ 5. That leaves no events and makes all five trailing bytes draws.
PlayInput::PlayInput(std::span<const std::uint8_t> bytes) : bytes_(bytes), fallback_(seedFrom(bytes)) {
    front_ = std::min<std::size_t>(bytes.size(), HeaderBytes);
    const std::size_t drawBytes = bytes.size() > 4 ? bytes[4] : 0;
    back_ = bytes.size() - std::min(drawBytes, bytes.size() - front_);
    draw_ = back_;
}

// Stopping at back_ keeps events from ever eating into the draw bytes.
std::uint8_t PlayInput::frontByte() { return front_ < back_ ? bytes_[front_++] : 0; }

std::uint16_t PlayInput::front16() {
    const std::uint16_t low = frontByte();
    return static_cast<std::uint16_t>(low | (frontByte() << 8));
}

std::uint32_t PlayInput::front32() {
    const std::uint32_t low = front16();
    return low | (std::uint32_t{front16()} << 16);
}

// The low three bits pick the operation and the top five give keys from 0 to 31.
std::optional<Event> PlayInput::nextEvent() {
    if (front_ >= back_) return std::nullopt;
    const std::uint8_t operation = frontByte();
    const int keys = operation >> 3;
    switch (operation & 7) {
        case 0: return pressCentreOf(1 + frontByte() % CellCount, keys);
        case 1: return Event{Event::MenuCommand, 0, 0, 0, AboutCommand};
        case 2: {
            const int cell = 1 + frontByte() % CellCount;
            const int dx = frontByte() % SpriteSize;
            const int dy = frontByte() % SpriteSize;
            const PixelPoint origin = cellOrigin(cell);
            return pressAt(origin.x + dx, origin.y + dy, keys);
        }
        case 3: {
            // x is read in its own statement because the order in which function arguments are
            // evaluated is unspecified; this keeps x's bytes before y's.
            const int x = front16() % CanvasWidth;
            return pressAt(x, front16() % CanvasHeight, keys);
        }
        case 4: {
            const int x = static_cast<std::int16_t>(front16());
            const int y = static_cast<std::int16_t>(front16());
            // Keys come from the four bytes after x and y and may be negative.
            return pressAt(x, y, static_cast<std::int32_t>(front32()));
        }
        case 5: {
            // What a player hemming the cat in does: block its next step, or a cell beside it.
            const int slot = frontByte() % 7;
            const int cat = gameState.catCell >= 1 && gameState.catCell <= CellCount ? gameState.catCell : CatStartCell;
            if (slot == 6 && count(gameState.route) > 1) return pressCentreOf(at(gameState.route, 2), keys);
            const int beside = model::neighbours(cat)[static_cast<std::size_t>(slot % 6)];
            // A missing neighbour, given as 0, falls back to the cat's own cell, which the referee
            // expects to change nothing.
            return pressCentreOf(beside != 0 ? beside : cat, keys);
        }
        case 6: return Event{Event::MenuCommand, 0, 0, 0, StartGameCommand};
        default: return Event{Event::MenuCommand, 0, 0, 0, static_cast<std::int32_t>(front32())};
    }
}

// The span is computed in 64 bits so that the full int range gives 2^32 without overflow. A byte
// is used only when the span is at most 256: draw(0, 9) with byte 23 gives 3. Wider ranges leave
// the byte unread.
int PlayInput::draw(int low, int high) {
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
    if (draw_ < bytes_.size() && span <= 256) return low + static_cast<int>(bytes_[draw_++] % span);
    return std::uniform_int_distribution<int>(low, high)(fallback_);
}

}  // namespace fuzz
