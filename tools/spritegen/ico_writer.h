// Writes a Windows icon file holding several sizes of one picture.
#pragma once

#include <cstdint>
#include <vector>

#include "plane.h"

// Each picture becomes a 32-bit BMP entry with its alpha and a 1-bit mask for the systems
// that ignore alpha. Pictures must be square, 1 to 256 pixels.
std::vector<std::uint8_t> encodeIco(const std::vector<RgbaImage>& pictures);
