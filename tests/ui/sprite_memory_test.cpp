// A sprite whose image cannot be had: the decoder keeps none of its memory, and the next
// decode works. A binary of its own, since it replaces the global operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "ui/sprites.h"

namespace {

// Allocations of exactly this many bytes fail while it is not 0.
std::size_t failingSize = 0;

void* allocate(std::size_t size) {
    if (failingSize != 0 && size == failingSize) return nullptr;
    return std::malloc(size != 0 ? size : 1);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* block = allocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

TEST(SpriteMemoryTest, AnImageThatCannotBeHadLeavesNothingOfTheDecoderBehind) {
    for (const Sprite sprite : {EmptyCellSprite, CatSprite, FenceSprite, ObstacleSprite}) {
        failingSize = sizeof(SpriteImage);
        bool threw = false;
        try {
            const OwnedSprite image(loadSprite(sprite));
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        failingSize = 0;
        EXPECT_TRUE(threw) << "the image's allocation did not fail: the test proves nothing";
        EXPECT_EQ(decoderBlocksHeld(), 0) << "the decoded pixels were kept";

        const OwnedSprite image(loadSprite(sprite));
        EXPECT_NE(image, nullptr) << "with memory back, the sprite decodes again";
        EXPECT_EQ(decoderBlocksHeld(), 0);
    }
}

}  // namespace
