// Writes a sprite as a GIF89a stream with giflib's encoder.
#pragma once

#include <cstdint>
#include <vector>

#include "sprite.h"

// One logical screen and one image of SpriteSide x SpriteSide, the palette as the global
// colour table, one graphic control extension (no transparency, delay 7), the trailer.
// Throws std::runtime_error if giflib reports a fault.
std::vector<std::uint8_t> encodeGif(const IndexedSprite& sprite);
