// Writes RGBA pictures as PNG files with libpng.
#pragma once

#include <cstdint>
#include <vector>

#include "plane.h"

// 8-bit RGBA, no interlacing, no time stamp or other chunk that would change between runs.
// Throws std::runtime_error if libpng reports a fault.
std::vector<std::uint8_t> encodePng(const RgbaImage& image);
