// Sprites: embedded GIF bytes in, exact palette colours out, drawn onto the backing image.
#include "ui/sprites.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "core/board.h"
#include "ui/canvas.h"
#include "ui/gif_stream.h"

namespace {

// The decoder's memory, counted, so that a test can see that none is kept.
long decoderBlocks = 0;

// Counts a block only when malloc succeeds, so a failed allocation leaves the count unchanged.
void* decoderAllocate(std::size_t size) {
    void* block = std::malloc(size);
    if (block != nullptr) ++decoderBlocks;
    return block;
}

// realloc on a null block is a fresh allocation and is counted once; moving an existing block
// keeps the count as it was.
void* decoderReallocate(void* block, std::size_t size) {
    void* moved = std::realloc(block, size);
    if (block == nullptr && moved != nullptr) ++decoderBlocks;
    return moved;
}

// Only non-null blocks were counted, so only they are uncounted.
void decoderFree(void* block) {
    if (block != nullptr) --decoderBlocks;
    std::free(block);
}

}  // namespace

// Routes the decoder's allocations through the counting functions above, which is what
// decoderBlocksHeld reports.
#define STBI_MALLOC(size) decoderAllocate(size)
#define STBI_REALLOC(block, size) decoderReallocate(block, size)
#define STBI_FREE(block) decoderFree(block)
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

// The decoder's pixels, given back to it on every path out.
struct DecodedPixelsRelease {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};
using DecodedPixels = std::unique_ptr<stbi_uc, DecodedPixelsRelease>;

}  // namespace

// Maps each sprite to its embedded bytes; a value outside the enum yields an empty span, which
// decodeSprite turns into no image.
std::span<const std::uint8_t> spriteBytes(Sprite sprite) {
    switch (sprite) {
        case EmptyCellSprite: return {empty_cell_gif, empty_cell_gif_size};
        case CatSprite: return {cat_gif, cat_gif_size};
        case FenceSprite: return {fence_gif, fence_gif_size};
        case ObstacleSprite: return {obstacle_gif, obstacle_gif_size};
    }
    return {};
}

// Rejects streams longer than 0x7fffffff because the decoder takes the length as an int, and
// incomplete ones because the decoder would fill them in. Asking for 3 channels makes the pixels
// come back as RGB triples whatever the file holds; channels only receives the file's own count.
SpriteImage* decodeSprite(std::span<const std::uint8_t> gifBytes) {
    if (gifBytes.empty() || gifBytes.size() > 0x7fffffff || !gifStreamIsWhole(gifBytes)) return nullptr;
    int width = 0;
    int height = 0;
    int channels = 0;
    // Owned from here on: the image's allocation below may throw.
    const DecodedPixels rgb(stbi_load_from_memory(gifBytes.data(), static_cast<int>(gifBytes.size()), &width,
                                                  &height, &channels, 3));
    // Any size but exactly 40 x 40 gives no image, and rgb still hands the decoder's pixels back
    // on that return.
    if (rgb == nullptr || width != SpriteSize || height != SpriteSize) return nullptr;
    // Held as OwnedSprite until every pixel is filled; release then hands the raw pointer to the
    // caller, who must pass it to releaseSprite.
    OwnedSprite image(new SpriteImage);
    const stbi_uc* pixels = rgb.get();
    for (int i = 0; i < SpriteSize * SpriteSize; ++i)
        image->pixels[i] = colourNumber(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]);
    return image.release();
}

SpriteImage* loadSprite(Sprite sprite) {
    ++decodes;
    return decodeSprite(spriteBytes(sprite));
}

long spriteDecodeCount() { return decodes; }

long decoderBlocksHeld() { return decoderBlocks; }

void releaseSprite(SpriteImage* image) { delete image; }

// Clips the sprite's box to the canvas and copies each visible row. For x = -10, y = 5 the box
// clips to left 0, right 30, top 5, bottom 45, and each row starts at sprite column left - x = 10
// of sprite row cy - y. A box wholly off the canvas returns before any write or change report.
void drawSpriteAt(const SpriteImage* image, int x, int y, bool keyed) {
    if (image == nullptr) return;
    // Wide arithmetic, so that a target far off the canvas clips instead of overflowing.
    const long long left = std::max<long long>(x, 0);
    const long long top = std::max<long long>(y, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + SpriteSize, CanvasWidth);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + SpriteSize, CanvasHeight);
    if (left >= right || top >= bottom) return;
    for (int cy = static_cast<int>(top); cy < bottom; ++cy) {
        const std::int32_t* row = &image->pixels[(cy - y) * SpriteSize + (left - x)];
        writePixelRun(static_cast<int>(left), cy, row, static_cast<int>(right - left), keyed);
    }
    // One change report for the whole clipped rectangle, sent after all rows are written.
    canvasChanged({static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                   static_cast<int>(bottom - top)});
}

void drawSpriteAtCell(const SpriteImage* image, int cell, bool keyed) {
    const PixelPoint origin = cellOrigin(cell);
    drawSpriteAt(image, origin.x, origin.y, keyed);
}
