// The committed icon files: the Windows .ico holds the same 16 and 32 pixel pictures as the
// PNGs, the right way up and in the right channel order, and every size shows a dark cat
// facing right on a white disc whose corners are transparent.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path Assets = QUENMAR_ASSETS_DIR;

// A missing file yields an empty vector, which the size assertions below then reject.
Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian reads, as the icon format stores them: bytes 0x20 0x00 give 32. b.at throws on a
// short file rather than reading past its end.
unsigned u16(const Bytes& b, std::size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
unsigned u32(const Bytes& b, std::size_t at) { return u16(b, at) | (u16(b, at + 2) << 16); }

// A side of 0 marks a picture that could not be read.
struct Picture {
    int side = 0;
    Bytes rgba;  // row by row, top row first
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * side + x) * 4]; }
};

// Returns side 0 if libpng cannot read the file or the picture is not square, so the caller's size
// assertion fails instead of indexing out of range.
Picture readPng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) return picture;
    image.format = PNG_FORMAT_RGBA;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 lets libpng use the packed stride, top row first, matching Picture::at.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return picture;
    if (image.width != image.height) return picture;
    picture.side = static_cast<int>(image.width);
    picture.rgba = std::move(pixels);
    return picture;
}

TEST(IconTest, IcoHoldsThe16And32PixelPicturesOfThePngs) {
    const Bytes ico = readFile(Assets / "quenmar.ico");
    // The 6-byte header plus the two 16-byte directory entries read below.
    ASSERT_GE(ico.size(), 6u + 2 * 16);
    EXPECT_EQ(u16(ico, 0), 0u);
    EXPECT_EQ(u16(ico, 2), 1u) << "not an icon";
    // An assertion, not an expectation: the loop reads exactly two entries.
    ASSERT_EQ(u16(ico, 4), 2u) << "pictures";
    for (int entry = 0; entry < 2; ++entry) {
        const std::size_t e = 6 + 16 * static_cast<std::size_t>(entry);
        // The width byte; 16 and 32 fit in it directly.
        const int side = ico[e];
        SCOPED_TRACE("entry of " + std::to_string(side) + " pixels");
        EXPECT_EQ(ico[e + 1], side);
        EXPECT_EQ(u16(ico, e + 4), 1u) << "planes";
        EXPECT_EQ(u16(ico, e + 6), 32u) << "bits per pixel";
        const std::size_t size = u32(ico, e + 8), offset = u32(ico, e + 12);
        // Stops before any read that would fall outside the file.
        ASSERT_LE(offset + size, ico.size());

        // BITMAPINFOHEADER, colour rows bottom up as BGRA, then the AND mask.
        EXPECT_EQ(u32(ico, offset), 40u);
        EXPECT_EQ(u32(ico, offset + 4), static_cast<unsigned>(side));
        // The height counts the colour rows and the mask rows together.
        EXPECT_EQ(u32(ico, offset + 8), 2u * side);
        EXPECT_EQ(u16(ico, offset + 14), 32u);
        EXPECT_EQ(u32(ico, offset + 16), 0u) << "compressed";
        // One bit a pixel, each row padded to 32 bits: 4 bytes for both 16 and 32 pixels.
        const std::size_t maskStride = (side + 31) / 32 * 4;
        // For 16 pixels: 40 + 1024 + 4 * 16 = 1128 bytes; for 32: 40 + 4096 + 128 = 4264.
        ASSERT_EQ(size, 40 + 4u * side * side + maskStride * side);

        const Picture png = readPng(Assets / "icons" / ("quenmar-" + std::to_string(side) + ".png"));
        ASSERT_EQ(png.side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // Rows are stored bottom up, so PNG row y sits at stored row side - 1 - y; at 16
                // pixels, row 0 is the sixteenth stored row.
                const std::size_t from = offset + 40 + (static_cast<std::size_t>(side - 1 - y) * side + x) * 4;
                const std::uint8_t* expected = png.at(x, y);
                // The file holds BGRA, so red is compared with byte 2 and blue with byte 0.
                ASSERT_EQ(ico[from + 2], expected[0]) << x << ", " << y;
                ASSERT_EQ(ico[from + 1], expected[1]) << x << ", " << y;
                ASSERT_EQ(ico[from + 0], expected[2]) << x << ", " << y;
                ASSERT_EQ(ico[from + 3], expected[3]) << x << ", " << y;
                const std::size_t maskRow = offset + 40 + 4u * side * side + static_cast<std::size_t>(side - 1 - y) * maskStride;
                // The leftmost pixel of each byte is bit 7: x = 9 reads byte 1 with mask 0x40.
                const bool masked = ico[maskRow + x / 8] & (0x80 >> (x % 8));
                // The mask must be set exactly where alpha is under half, the same threshold
                // encodeIco uses.
                ASSERT_EQ(masked, expected[3] < 128) << "mask at " << x << ", " << y;
            }
    }
}

class IconSizeTest : public ::testing::TestWithParam<int> {};

TEST_P(IconSizeTest, ShowsADarkCatFacingRightOnAWhiteDiscWithTransparentCorners) {
    const int side = GetParam();
    const Picture icon = readPng(Assets / "icons" / ("quenmar-" + std::to_string(side) + ".png"));
    ASSERT_EQ(icon.side, side);
    // Also the disc's radius.
    const double centre = side / 2.0;
    int white = 0, dark = 0, topDarkRow = side, topDarkColumn = -1;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::uint8_t* p = icon.at(x, y);
            // Every pixel must have equal red, green and blue.
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << "not a grey at " << x << ", " << y;
            // Distances from the disc's centre to the pixel's nearest and farthest points.
            const double dx = std::abs(x + 0.5 - centre), dy = std::abs(y + 0.5 - centre);
            // The pixel square's nearest and farthest distances from the centre decide whether it
            // lies wholly outside or wholly inside the disc; pixels the edge crosses are not
            // checked.
            const double nearest = std::hypot(std::max(dx - 0.5, 0.0), std::max(dy - 0.5, 0.0));
            const double farthest = std::hypot(dx + 0.5, dy + 0.5);
            if (nearest >= centre) {
                EXPECT_EQ(p[3], 0) << "outside the disc at " << x << ", " << y;
            }
            if (farthest <= centre) {
                EXPECT_EQ(p[3], 255) << "inside the disc at " << x << ", " << y;
            }
            // White counts only pure opaque white; dark means opaque and at most 64.
            if (p[3] == 255 && p[0] == 255) ++white;
            if (p[3] == 255 && p[0] <= 64) {
                ++dark;
                // Rows are scanned top down and left to right and the comparison is strict, so
                // this keeps the leftmost dark pixel of the highest dark row.
                if (y < topDarkRow) {
                    topDarkRow = y;
                    topDarkColumn = x;
                }
            }
        }
    // Plenty of white disc and of black cat, and the ear, the cat's highest point, lies
    // right of the middle: the cat faces right.
    EXPECT_GT(white, side * side / 5);
    // At 32 pixels, more than 128 dark pixels; with none, topDarkColumn stays -1 and the next
    // check fails as well.
    EXPECT_GT(dark, side * side / 8);
    EXPECT_GT(topDarkColumn, side / 2);
}

// The same sizes main writes to icons/.
INSTANTIATE_TEST_SUITE_P(AllSizes, IconSizeTest, ::testing::Values(16, 32, 48, 64, 128));

}  // namespace
