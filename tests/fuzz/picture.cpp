// Builds the expected board picture by layering sprites and compares it with the canvas.
#include "picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/state.h"
#include "ui/canvas.h"
#include "ui/sprites.h"

namespace fuzz {

namespace {

constexpr int SpriteRowBytes = 3 * SpriteSize;
using Pixels = std::array<std::uint8_t, SpriteRowBytes * SpriteSize>;
using Canvas = std::array<std::uint8_t, CanvasRowBytes * CanvasHeight>;

// Tiles after the blank one: a disc, the cat, a fence, an obstacle, then the same four
// with the cat's traces.
enum Shown { DiscShown, CatShown, FenceShown, ObstacleShown, ShownKinds };
constexpr int TileCount = 1 + 2 * ShownKinds;
constexpr Tile tileOf(Shown content, bool traced) { return 1 + content + (traced ? ShownKinds : 0); }

std::array<Pixels, TileCount> tilePixels;
std::array<std::array<Rect, TileCount>, TileCount> changes;
Canvas expected;

void layer(Pixels& tile, const SpriteImage& sprite, bool keyed) {
    for (int i = 0; i < SpriteSize * SpriteSize; ++i) {
        const std::int32_t colour = sprite.pixels[i];
        if (keyed && colour == KeyGrey) continue;
        tile[3 * i] = static_cast<std::uint8_t>(colour & 0xff);
        tile[3 * i + 1] = static_cast<std::uint8_t>((colour >> 8) & 0xff);
        tile[3 * i + 2] = static_cast<std::uint8_t>((colour >> 16) & 0xff);
    }
}

Rect difference(const Pixels& a, const Pixels& b) {
    int left = SpriteSize, top = SpriteSize, right = -1, bottom = -1;
    for (int y = 0; y < SpriteSize; ++y) {
        for (int x = 0; x < SpriteSize; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * SpriteRowBytes + 3 * x);
            if (std::memcmp(&a[i], &b[i], 3) == 0) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

bool preparePictures() {
    const Sprite sprites[ShownKinds] = {EmptyCellSprite, CatSprite, FenceSprite, ObstacleSprite};
    std::vector<SpriteImage*> images;
    for (Sprite sprite : sprites) images.push_back(decodeSprite(spriteBytes(sprite)));
    const bool whole = std::none_of(images.begin(), images.end(), [](const SpriteImage* i) { return i == nullptr; });
    for (Pixels& tile : tilePixels) tile.fill(128);
    if (whole) {
        // The cat's pixels where the disc is KeyGrey: no keyed disc draws over them.
        SpriteImage traces = *images[CatShown];
        for (int i = 0; i < SpriteSize * SpriteSize; ++i)
            if (images[DiscShown]->pixels[i] != KeyGrey) traces.pixels[i] = KeyGrey;
        // Every disc is drawn keyed over the grey background first; what stands on a cell
        // is drawn over its disc, keyed, except the fence, which the turn draws opaque.
        for (const bool traced : {false, true}) {
            for (int content = DiscShown; content < ShownKinds; ++content) {
                Pixels& tile = tilePixels[static_cast<std::size_t>(tileOf(static_cast<Shown>(content), traced))];
                if (traced) layer(tile, traces, true);
                layer(tile, *images[DiscShown], true);
                if (content != DiscShown) layer(tile, *images[content], content != FenceShown);
            }
        }
    }
    for (SpriteImage* image : images) releaseSprite(image);
    for (int from = 0; from < TileCount; ++from)
        for (int to = 0; to < TileCount; ++to) changes[from][to] = difference(tilePixels[from], tilePixels[to]);
    expected.fill(128);
    return whole;
}

Tiles tilesFor(const BoardPicture& board, int catCell, const CatTraces& traces) {
    Tiles tiles{};
    for (int cell = 1; cell <= CellCount; ++cell) {
        Shown content = DiscShown;
        if (cell == catCell) content = CatShown;
        else if (board[cell] == Fence) content = FenceShown;
        else if (board[cell] == Obstacle) content = ObstacleShown;
        tiles[cell] = tileOf(content, traces[cell]);
    }
    return tiles;
}

std::optional<PixelPoint> firstWrongPixel(const Tiles& tiles) {
    // The sprite boxes never overlap, so the gaps between them stay grey from preparePictures.
    for (int cell = 1; cell <= CellCount; ++cell) {
        const PixelPoint origin = cellOrigin(cell);
        const Pixels& tile = tilePixels[static_cast<std::size_t>(tiles[cell])];
        for (int row = 0; row < SpriteSize; ++row) {
            std::memcpy(&expected[static_cast<std::size_t>(origin.y + row) * CanvasRowBytes + 3u * origin.x],
                        &tile[static_cast<std::size_t>(row) * SpriteRowBytes], SpriteRowBytes);
        }
    }
    const std::uint8_t* shown = canvasRgbRows();
    if (std::memcmp(shown, expected.data(), expected.size()) == 0) return std::nullopt;
    std::size_t i = 0;
    while (shown[i] == expected[i]) ++i;
    return PixelPoint{static_cast<int>(i % CanvasRowBytes) / 3, static_cast<int>(i / CanvasRowBytes)};
}

Rect changedArea(Tile from, Tile to) {
    return changes[static_cast<std::size_t>(from)][static_cast<std::size_t>(to)];
}

}  // namespace fuzz
