// A structural check of a GIF stream, block by block, up to its trailer.
#pragma once

#include <cstdint>
#include <span>

// True when the stream is a GIF87a/GIF89a file whose every block is complete and which
// ends with the trailer. The decoder accepts truncated streams and fills in the rest, so
// this is what keeps a damaged sprite from being drawn half-made.
bool gifStreamIsWhole(std::span<const std::uint8_t> bytes);
