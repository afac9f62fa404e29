// Makes one cell sprite: the shared disc, the symbol's ink on it, rounded to a palette.
#pragma once

#include <cstdint>
#include <vector>

#include "plane.h"
#include "source.h"

enum class DiscPart { Corner, Rim, Inside };

// Where pixel (x, y) lies on the disc, and its grey there: KeyGrey, a rim shade or white.
DiscPart discPart(const DiscTable& table, int x, int y);
int discGrey(const DiscTable& table, int x, int y);

// A sprite as it is stored: a palette of greys and one palette index per pixel.
struct IndexedSprite {
    std::vector<int> palette;           // every entry; those past the colours in use are 0
    int coloursUsed = 0;
    std::vector<std::uint8_t> indices;  // SpriteSide x SpriteSide, row by row

    int grey(int x, int y) const { return palette[indices[static_cast<std::size_t>(y) * SpriteSide + x]]; }
};

struct Composition {
    IndexedSprite sprite;
    Plane ideal;             // the grey each pixel would have before rounding (on white in the corners)
    std::vector<bool> soft;  // pixels rounded to the nearest palette grey
};

// Throws std::runtime_error when the picture needs more colours than the palette holds.
Composition composeSprite(const DiscTable& table, const SymbolSource& symbol);
