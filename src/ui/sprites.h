// The four cell sprites: embedded GIF bytes, decoded on demand, drawn keyed or opaque.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

enum class Sprite { EmptyCellSprite, CatSprite, FenceSprite, ObstacleSprite };
using enum Sprite;

inline constexpr int SpriteSize = 40;

// A decoded sprite: SpriteSize x SpriteSize colour numbers, row by row. Owned by the
// handler that loaded it, until releaseSprite.
struct SpriteImage {
    std::int32_t pixels[SpriteSize * SpriteSize];
};

// Decodes a sprite's embedded GIF stream; no image (nullptr) when it does not decode.
SpriteImage* loadSprite(Sprite sprite);

// Decodes any GIF stream the same way; no image unless the stream is whole and 40 x 40.
SpriteImage* decodeSprite(std::span<const std::uint8_t> gifBytes);

// Frees an image; releasing no image does nothing.
void releaseSprite(SpriteImage* image);

// An image that releases itself when its owner goes, on every path out.
struct SpriteRelease {
    void operator()(SpriteImage* image) const { releaseSprite(image); }
};
using OwnedSprite = std::unique_ptr<SpriteImage, SpriteRelease>;

// Draws with the top-left pixel at canvas (x, y); keyed leaves exact KeyGrey pixels out.
// Pixels that fall off the canvas are skipped; no image draws nothing.
void drawSpriteAt(const SpriteImage* image, int x, int y, bool keyed);

// The same at cellOrigin(cell).
void drawSpriteAtCell(const SpriteImage* image, int cell, bool keyed);

// The embedded GIF bytes of a sprite, as compiled into the program.
std::span<const std::uint8_t> spriteBytes(Sprite sprite);

// How many times loadSprite has decoded since the program started; read by tests.
long spriteDecodeCount();

// How many blocks of memory the GIF decoder holds now: none once a decode has returned,
// whichever way it returned. Read by tests.
long decoderBlocksHeld();
