// The picture a board must leave on the canvas, built from the sprites as the player sees them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/board.h"
#include "platform/toolkit.h"

namespace fuzz {

// Cell contents as the picture needs them; index = cell number, 0 unused.
using BoardPicture = std::array<std::int32_t, CellCount + 1>;

// Cells the cat has been drawn on since the canvas was cleared and that no fence has been
// drawn on since. Where the cat reaches past the shared disc into the grey corners, the
// keyed disc that wipes it leaves those pixels behind.
using CatTraces = std::array<bool, CellCount + 1>;

// What one cell box shows: a grey box before any game, else a disc, the cat, a fence or an
// obstacle, each with or without the cat's traces.
using Tile = int;
inline constexpr Tile BlankTile = 0;
using Tiles = std::array<Tile, CellCount + 1>;

// Decodes the four sprites once; false when one of them does not decode.
bool preparePictures();

// The tile of every cell for `board`, the cat on `catCell` and its traces.
Tiles tilesFor(const BoardPicture& board, int catCell, const CatTraces& traces);

// The first canvas pixel that differs from the grey background with `tiles` in the cell
// boxes; none when the canvas is right.
std::optional<PixelPoint> firstWrongPixel(const Tiles& tiles);

// The smallest rectangle, relative to the cell box, holding every pixel that differs
// between two tiles; width 0 when they are the same picture.
Rect changedArea(Tile from, Tile to);

}  // namespace fuzz
