// Bytes that do not make a whole 40 x 40 GIF give no image, and no image draws nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scripted_toolkit.h"
#include "sprite_art.h"

using namespace art;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the read-only span so a case can damage its own bytes.
Bytes bytesOf(Sprite sprite) {
    const auto span = spriteBytes(sprite);
    return Bytes(span.begin(), span.end());
}

// A complete, valid GIF89a of a single black pixel: decodable, but not a sprite's size.
const Bytes OnePixelGif = {
    'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,  // screen 1 x 1, 2-entry table
    0, 0, 0, 255, 255, 255,                                 // black, white
    0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0,                        // image at (0, 0), 1 x 1
    2, 2, 0x44, 0x01, 0,                                    // LZW: clear, 0, end
    0x3b};

TEST(SpriteDecodingTest, UndecodableBytesGiveNoImage) {
    Bytes damagedSignature = bytesOf(FenceSprite);
    // Index 5 is the last character of the signature.
    damagedSignature[5] = 'x';
    Bytes noTrailer = bytesOf(FenceSprite);
    // The stream's final byte is its trailer; replacing it leaves the stream unterminated.
    noTrailer.back() = 0x00;
    Bytes wrongBlock = bytesOf(CatSprite);
    // 6 signature bytes, 7 descriptor bytes and a 32-entry table of 3 bytes each put offset 109 at
    // the first block after the table; 0x42 is no valid introducer.
    wrongBlock[6 + 7 + 3 * 32] = 0x42;  // where the graphic control extension starts
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"garbage", Bytes(300, 0xab)},
        {"signature alone", {'G', 'I', 'F', '8', '9', 'a'}},
        {"PNG signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}},
        {"damaged signature", damagedSignature},
        {"no trailer", noTrailer},
        {"unknown block", wrongBlock},
        {"whole GIF of the wrong size", OnePixelGif},
    };
    // Each case must give null and leave no decoder blocks held; releasing the null result is
    // exercised as well.
    for (const auto& c : cases) {
        SpriteImage* image = decodeSprite(c.bytes);
        EXPECT_EQ(image, nullptr) << c.name;
        EXPECT_EQ(decoderBlocksHeld(), 0) << c.name << ": the decoder kept memory";
        releaseSprite(image);
    }
}

TEST(SpriteDecodingTest, EveryProperPrefixOfASpriteStreamIsRejected) {
    for (Sprite sprite : AllSprites) {
        const auto bytes = spriteBytes(sprite);
        // Every length from 0 up to one short of the whole stream is tried.
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            SpriteImage* image = decodeSprite(bytes.first(length));
            EXPECT_EQ(image, nullptr) << nameOf(sprite) << " cut to " << length << " bytes";
            releaseSprite(image);
        }
        // Decoded releases the whole image when it goes out of scope.
        Decoded whole(decodeSprite(bytes));
        EXPECT_NE(whole, nullptr) << nameOf(sprite) << " in full";
        EXPECT_EQ(decoderBlocksHeld(), 0) << nameOf(sprite) << ": the decoder kept memory";
    }
}

TEST(SpriteDecodingTest, NoImageDrawsNothingAndReleasesQuietly) {
    scripted::reset();
    for (bool keyed : {true, false}) {
        drawSpriteAt(nullptr, 0, 0, keyed);
        drawSpriteAt(nullptr, 264, 200, keyed);
        drawSpriteAtCell(nullptr, 61, keyed);
    }
    releaseSprite(nullptr);
    // After reset the canvas is all KeyGrey, so any pixel written by a null draw would show up
    // here.
    for (int y = 0; y < CanvasHeight; ++y)
        for (int x = 0; x < CanvasWidth; ++x) ASSERT_EQ(readPixel(x, y), KeyGrey) << x << ", " << y;
    EXPECT_TRUE(scripted::repaints().empty());
}

}  // namespace
