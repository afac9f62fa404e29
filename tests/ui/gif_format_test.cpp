// The stored form of each embedded sprite, read block by block from its bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "sprite_art.h"

using namespace art;

namespace {

struct Rgb {
    int red, green, blue;
};

// The label is the byte after 0x21; blockSizes records the size of each data sub-block, and data
// joins their bytes in order.
struct Extension {
    int label;
    std::vector<int> blockSizes;
    std::vector<std::uint8_t> data;
};

struct ImageBlock {
    int left, top, width, height, flags, lzwMinimum;
};

// Everything a GIF stream holds, up to its trailer; `fault` names the first thing that
// did not read.
struct GifStream {
    std::string signature;
    // background and aspect stay -1 until the header has been read.
    int width = 0, height = 0, flags = 0, background = -1, aspect = -1;
    std::vector<Rgb> table;
    std::vector<Extension> extensions;
    std::vector<ImageBlock> images;
    std::vector<char> order;  // 'E' extension, 'I' image, in stream order
    bool trailer = false;
    std::size_t bytesAfterTrailer = 0;
    std::string fault;
};

// A single cursor, at, moves forward through the bytes; a failure returns whatever has been read
// so far, with fault set.
GifStream walk(std::span<const std::uint8_t> bytes) {
    GifStream gif;
    std::size_t at = 0;
    // Every read is guarded by has() first, so at never passes the end and the subtraction cannot
    // wrap.
    auto has = [&](std::size_t n) { return bytes.size() - at >= n; };
    auto u8 = [&] { return static_cast<int>(bytes[at++]); };
    // The low byte is read in its own statement because the order of two u8() calls inside one
    // expression would be unspecified; for example, bytes 0x28 0x00 give 40.
    auto u16 = [&] { const int low = u8(); return low | (u8() << 8); };
    // Each sub-block is a size byte followed by that many bytes, and a zero size ends the chain;
    // null pointers skip recording, as for image data. The result is false when the bytes run out
    // before the end.
    auto subBlocks = [&](std::vector<int>* sizes, std::vector<std::uint8_t>* data) {
        for (;;) {
            if (!has(1)) return false;
            const int size = u8();
            if (size == 0) return true;
            if (!has(static_cast<std::size_t>(size))) return false;
            if (sizes) sizes->push_back(size);
            if (data) data->insert(data->end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(at) + size);
            at += static_cast<std::size_t>(size);
        }
    };
    auto failed = [&](const std::string& what) {
        gif.fault = what;
        return gif;
    };
    // 13 bytes are the 6-byte signature plus the 7-byte screen descriptor.
    if (!has(13)) return failed("no header");
    gif.signature.assign(bytes.begin(), bytes.begin() + 6);
    at = 6;
    gif.width = u16();
    gif.height = u16();
    gif.flags = u8();
    gif.background = u8();
    gif.aspect = u8();
    if (gif.flags & 0x80) {
        // The low three flag bits N give 2^(N+1) entries; for example, flags 0xf4 have N = 4,
        // giving 32 entries and 96 bytes.
        const int entries = 1 << ((gif.flags & 7) + 1);
        if (!has(3u * entries)) return failed("short colour table");
        for (int i = 0; i < entries; ++i) {
            const int red = u8(), green = u8(), blue = u8();
            gif.table.push_back({red, green, blue});
        }
    }
    while (has(1)) {
        const int introducer = u8();
        if (introducer == 0x3b) {
            gif.trailer = true;
            // Bytes after the trailer are counted rather than treated as a fault, so a test can
            // demand zero.
            gif.bytesAfterTrailer = bytes.size() - at;
            return gif;
        }
        if (introducer == 0x21) {
            if (!has(1)) break;
            Extension extension{u8(), {}, {}};
            if (!subBlocks(&extension.blockSizes, &extension.data)) break;
            gif.extensions.push_back(extension);
            gif.order.push_back('E');
        } else if (introducer == 0x2c) {
            // The 10 bytes are four 16-bit fields, the flags byte and the LZW minimum code size.
            if (!has(10)) break;
            ImageBlock image{};
            image.left = u16();
            image.top = u16();
            image.width = u16();
            image.height = u16();
            image.flags = u8();
            if (image.flags & 0x80) return failed("local colour table");
            image.lzwMinimum = u8();
            if (!subBlocks(nullptr, nullptr)) break;
            gif.images.push_back(image);
            gif.order.push_back('I');
        } else {
            return failed("unknown block " + std::to_string(introducer));
        }
    }
    // Reached when the bytes run out at an introducer or a short block breaks out of the loop.
    return failed("the stream ends inside a block or before its trailer");
}

class GifFormatTest : public ::testing::TestWithParam<Sprite> {};

TEST_P(GifFormatTest, StreamHasTheStoredShape) {
    const Sprite sprite = GetParam();
    // The empty-cell sprite carries a 16-entry table and the others 32, so their LZW minimum sizes
    // differ too: 4 bits against 5.
    const bool empty = sprite == EmptyCellSprite;
    const GifStream gif = walk(spriteBytes(sprite));
    ASSERT_EQ(gif.fault, "");

    EXPECT_EQ(gif.signature, "GIF89a");
    EXPECT_EQ(gif.width, 40);
    EXPECT_EQ(gif.height, 40);
    EXPECT_TRUE(gif.flags & 0x80) << "no global colour table";
    EXPECT_EQ(gif.table.size(), empty ? 16u : 32u);
    EXPECT_EQ(gif.background, 0);
    EXPECT_EQ(gif.aspect, 0);

    // One graphic control extension, then one image, then the trailer and nothing more.
    EXPECT_EQ(std::string(gif.order.begin(), gif.order.end()), "EI");
    ASSERT_EQ(gif.extensions.size(), 1u);
    const Extension& control = gif.extensions[0];
    EXPECT_EQ(control.label, 0xf9);
    // A single 4-byte block holds the packed flags, a little-endian delay (data[1] low, data[2]
    // high) and the transparent index; with the flag clear, index 255 has no effect.
    ASSERT_EQ(control.blockSizes, std::vector<int>{4});
    EXPECT_EQ(control.data[0] & 0x01, 0) << "transparency flag set";
    EXPECT_EQ((control.data[0] >> 2) & 0x07, 0) << "disposal method";
    EXPECT_EQ(control.data[1] | (control.data[2] << 8), 7) << "delay";
    EXPECT_EQ(control.data[3], 255) << "transparent index";

    ASSERT_EQ(gif.images.size(), 1u);
    const ImageBlock& image = gif.images[0];
    EXPECT_EQ(image.left, 0);
    EXPECT_EQ(image.top, 0);
    EXPECT_EQ(image.width, 40);
    EXPECT_EQ(image.height, 40);
    EXPECT_EQ(image.flags & 0x80, 0) << "local colour table";
    EXPECT_EQ(image.flags & 0x40, 0) << "interlaced";
    EXPECT_EQ(image.lzwMinimum, empty ? 4 : 5);

    EXPECT_TRUE(gif.trailer);
    EXPECT_EQ(gif.bytesAfterTrailer, 0u);
}

TEST_P(GifFormatTest, ColourTableHoldsGreysWithTheUnusedEntriesBlack) {
    const Sprite sprite = GetParam();
    const GifStream gif = walk(spriteBytes(sprite));
    ASSERT_EQ(gif.fault, "");
    const Decoded image = load(sprite);
    ASSERT_NE(image, nullptr);
    // The decoded pixels, gathered into a set, give the distinct colours the sprite uses.
    std::set<std::int32_t> inUse(std::begin(image->pixels), std::end(image->pixels));

    // The colours in use come first, each once; every entry after them is black.
    std::set<std::int32_t> listed;
    // Entries are compared as a set, so a colour listed twice among the leading entries leaves
    // listed short and fails the final equality.
    for (std::size_t i = 0; i < gif.table.size(); ++i) {
        const Rgb& entry = gif.table[i];
        EXPECT_TRUE(entry.red == entry.green && entry.green == entry.blue) << "entry " << i;
        if (i < inUse.size()) {
            listed.insert(colourNumber(entry.red, entry.green, entry.blue));
        } else {
            EXPECT_EQ(entry.red, 0) << "entry " << i << " past the colours in use";
        }
    }
    EXPECT_EQ(listed, inUse);
}

// The name generator gives each instance a readable suffix, such as CatSprite.
INSTANTIATE_TEST_SUITE_P(AllSprites, GifFormatTest, ::testing::ValuesIn(AllSprites),
                         [](const auto& info) { return nameOf(info.param); });

}  // namespace
