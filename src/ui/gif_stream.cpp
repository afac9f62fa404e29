// Walks a GIF stream's blocks without decoding the image data.
#include "ui/gif_stream.h"

#include <cstring>

namespace {


// A read position over the stream. at never passes bytes.size(), because only skip moves it by
// more than one and skip checks has first. byte does no check, so every caller tests has(1) before
// it.
struct Cursor {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;

    bool has(std::size_t n) const { return bytes.size() - at >= n; }
    std::uint8_t byte() { return bytes[at++]; }
    bool skip(std::size_t n) {
        if (!has(n)) return false;
        at += n;
        return true;
    }
    // Data sub-blocks: a length byte, that many bytes, until a zero length.
    bool skipSubBlocks() {
        for (;;) {
            if (!has(1)) return false;
            const std::uint8_t length = byte();
            if (length == 0) return true;
            if (!skip(length)) return false;
        }
    }
};

// The size of the colour table that a packed flags byte announces. It is none unless the top bit
// is set; otherwise it is 3 bytes per entry with 2^(N+1) entries for the low three bits N, so N =
// 7 gives 3 * 256 = 768 bytes.
std::size_t colourTableBytes(std::uint8_t packed) {
    return (packed & 0x80) ? 3u * (1u << ((packed & 0x07) + 1)) : 0u;
}

}  // namespace

bool gifStreamIsWhole(std::span<const std::uint8_t> bytes) {
    Cursor in{bytes};
    // 13 bytes cover the 6-byte signature, 4 bytes of screen width and height, the flags byte and
    // 2 more, which keeps the unchecked skips and byte read below inside the stream.
    if (!in.has(13)) return false;
    if (std::memcmp(bytes.data(), "GIF87a", 6) != 0 && std::memcmp(bytes.data(), "GIF89a", 6) != 0)
        return false;
    in.skip(10);
    const std::uint8_t screenFlags = in.byte();
    in.skip(2);
    if (!in.skip(colourTableBytes(screenFlags))) return false;

    bool sawImage = false;
    for (;;) {
        if (!in.has(1)) return false;
        const std::uint8_t introducer = in.byte();
        if (introducer == 0x3b) return sawImage;  // trailer
        if (introducer == 0x21) {                 // extension: label, then sub-blocks
            if (!in.skip(1) || !in.skipSubBlocks()) return false;
        } else if (introducer == 0x2c) {          // image descriptor
            // 9 bytes: eight of position and size, then the flags byte read below.
            if (!in.has(9)) return false;
            in.skip(8);
            const std::uint8_t imageFlags = in.byte();
            if (!in.skip(colourTableBytes(imageFlags))) return false;
            if (!in.skip(1) || !in.skipSubBlocks()) return false;  // LZW minimum code size, data
            sawImage = true;
        } else {
            return false;
        }
    }
}
