// The program icon and the enlarged renders for the documentation.
#pragma once

#include <vector>

#include "plane.h"
#include "source.h"
#include "sprite.h"

// The icon at side x side pixels: the symbol's shapes in black on a white disc with a thin
// grey rim, the corners outside the disc transparent.
RgbaImage renderIcon(const SymbolSource& symbol, int side);

// The sprites side by side on KeyGrey, each pixel a scale x scale block.
RgbaImage spriteSheet(const std::vector<IndexedSprite>& sprites, int scale);

// Icon pictures side by side, enlarged, on a light checkerboard that shows transparency.
RgbaImage iconSheet(const std::vector<RgbaImage>& icons, int scale);
