// Sprites: embedded GIF bytes in, exact palette colours out, drawn onto the backing image.
#include "ui/sprites.h"

#include <algorithm>
#include <new>

#include "core/board.h"
#include "ui/canvas.h"
#include "ui/gif_stream.h"

#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

extern const unsigned char empty_cell_gif[];
extern const unsigned long empty_cell_gif_size;
extern const unsigned char cat_gif[];
extern const unsigned long cat_gif_size;
extern const unsigned char fence_gif[];
extern const unsigned long fence_gif_size;
extern const unsigned char obstacle_gif[];
extern const unsigned long obstacle_gif_size;

namespace {
long decodes = 0;  // diagnostics for tests: one decode per batch of draws
}

std::span<const std::uint8_t> spriteBytes(Sprite sprite) {
    switch (sprite) {
        case EmptyCellSprite: return {empty_cell_gif, empty_cell_gif_size};
        case CatSprite: return {cat_gif, cat_gif_size};
        case FenceSprite: return {fence_gif, fence_gif_size};
        case ObstacleSprite: return {obstacle_gif, obstacle_gif_size};
    }
    return {};
}

SpriteImage* decodeSprite(std::span<const std::uint8_t> gifBytes) {
    if (gifBytes.empty() || gifBytes.size() > 0x7fffffff || !gifStreamIsWhole(gifBytes)) return nullptr;
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* rgb = stbi_load_from_memory(gifBytes.data(), static_cast<int>(gifBytes.size()), &width,
                                         &height, &channels, 3);
    if (rgb == nullptr) return nullptr;
    SpriteImage* image = nullptr;
    if (width == SpriteSize && height == SpriteSize) {
        image = new SpriteImage;
        for (int i = 0; i < SpriteSize * SpriteSize; ++i)
            image->pixels[i] = colourNumber(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    }
    stbi_image_free(rgb);
    return image;
}

SpriteImage* loadSprite(Sprite sprite) {
    ++decodes;
    return decodeSprite(spriteBytes(sprite));
}

long spriteDecodeCount() { return decodes; }

void releaseSprite(SpriteImage* image) { delete image; }

void drawSpriteAt(const SpriteImage* image, int x, int y, bool keyed) {
    if (image == nullptr) return;
    // Wide arithmetic, so that a target far off the canvas clips instead of overflowing.
    const long long left = std::max<long long>(x, 0);
    const long long top = std::max<long long>(y, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + SpriteSize, CanvasWidth);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + SpriteSize, CanvasHeight);
    if (left >= right || top >= bottom) return;
    for (int cy = static_cast<int>(top); cy < bottom; ++cy) {
        for (int cx = static_cast<int>(left); cx < right; ++cx) {
            const std::int32_t colour = image->pixels[(cy - y) * SpriteSize + (cx - x)];
            if (keyed && colour == KeyGrey) continue;
            writePixel(cx, cy, colour);
        }
    }
    canvasChanged({static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                   static_cast<int>(bottom - top)});
}

void drawSpriteAtCell(const SpriteImage* image, int cell, bool keyed) {
    const PixelPoint origin = cellOrigin(cell);
    drawSpriteAt(image, origin.x, origin.y, keyed);
}
