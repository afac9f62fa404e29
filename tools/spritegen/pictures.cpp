// The icon is drawn afresh at each size from the same shapes, so small sizes stay crisp
// instead of being scaled down from a large one.
#include "pictures.h"

#include <algorithm>
#include <cmath>

#include "raster.h"

namespace {

// The icon's rim: a grey ring that keeps the disc visible on a white background.
constexpr double RimGrey = 150;
// The rim is side / 40 pixels wide, but never under MinimumRimWidth: 16 pixels give 0.4, raised to
// 0.75; 128 give 3.2.
constexpr double RimWidthPerSide = 1.0 / 40;  // one sprite pixel
constexpr double MinimumRimWidth = 0.75;      // pixels

// Background pixels around and between the pictures of either sheet.
constexpr int Gap = 16;

// Rounds to the nearest whole value and clamps it to a byte.
std::uint8_t byte(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

RgbaImage renderIcon(const SymbolSource& symbol, int side) {
    const double radius = side / 2.0;
    const double rim = std::max(MinimumRimWidth, side * RimWidthPerSide);
    // A sigma of 0 gives plain area coverage; scale 1 because the disc is given in icon pixels.
    const Plane outer = shapeCoverage({{{ellipse({radius, radius}, radius, radius)}}}, {}, side, 1.0, 0.0);
    const Plane inner =
        shapeCoverage({{{ellipse({radius, radius}, radius - rim, radius - rim)}}}, {}, side, 1.0, 0.0);
    // Plain area coverage: at 16 and 32 pixels any further smoothing blurs the ear away.
    const Plane ink = shapeCoverage(symbol.outlines, symbol.strokes, side, side / double(SpriteSide), 0.0);
    RgbaImage icon(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double alpha = outer.at(x, y);
            // Pixels wholly outside the disc keep the zeroed, transparent colour and alpha.
            if (alpha <= 0) continue;
            // Taking the minimum keeps the rim's share, alpha - white, from going negative.
            const double white = std::min(inner.at(x, y), alpha);
            // The colour premultiplied by alpha: white inside the rim, RimGrey on it, darkened by
            // the ink's coverage. An edge pixel half covered, all of it rim and no ink, gives 150
            // * 0.5 = 75.
            const double premultiplied = (255 * white + RimGrey * (alpha - white)) * (1 - ink.at(x, y));
            // Dividing by alpha gives the straight colour RgbaImage stores: 75 / 0.5 = 150, with
            // alpha 128.
            const std::uint8_t grey = byte(premultiplied / alpha);
            std::uint8_t* p = icon.at(x, y);
            p[0] = p[1] = p[2] = grey;
            p[3] = byte(255 * alpha);
        }
    return icon;
}

RgbaImage spriteSheet(const std::vector<IndexedSprite>& sprites, int scale) {
    const int count = static_cast<int>(sprites.size());
    // Each sprite takes SpriteSide * scale pixels across, with a gap before, between and after
    // them, and one gap above and below.
    RgbaImage sheet(count * SpriteSide * scale + (count + 1) * Gap, SpriteSide * scale + 2 * Gap);
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x) {
            std::uint8_t* p = sheet.at(x, y);
            p[0] = p[1] = p[2] = KeyGreyLevel;
            p[3] = 255;
        }
    for (int s = 0; s < count; ++s) {
        const int left = Gap + s * (SpriteSide * scale + Gap);
        for (int y = 0; y < SpriteSide * scale; ++y)
            for (int x = 0; x < SpriteSide * scale; ++x) {
                std::uint8_t* p = sheet.at(left + x, Gap + y);
                // Nearest-neighbour enlargement: each sprite pixel fills a scale x scale block,
                // and alpha stays at the background's 255.
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(sprites[s].grey(x / scale, y / scale));
            }
    }
    return sheet;
}

RgbaImage iconSheet(const std::vector<RgbaImage>& icons, int scale) {
    // Width starts with the leading gap; height is that of the tallest enlarged icon.
    int width = Gap, height = 0;
    for (const RgbaImage& icon : icons) {
        width += icon.width * scale + Gap;
        height = std::max(height, icon.height * scale);
    }
    RgbaImage sheet(width, height + 2 * Gap);
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x) {
            std::uint8_t* p = sheet.at(x, y);
            // Squares of 8 sheet pixels alternating between two light greys.
            p[0] = p[1] = p[2] = ((x / 8 + y / 8) % 2) ? 204 : 238;
            p[3] = 255;
        }
    int left = Gap;
    for (const RgbaImage& icon : icons) {
        // Centres each icon vertically against the tallest one.
        const int top = Gap + (height - icon.height * scale) / 2;
        for (int y = 0; y < icon.height * scale; ++y)
            for (int x = 0; x < icon.width * scale; ++x) {
                const std::uint8_t* from = icon.at(x / scale, y / scale);
                std::uint8_t* to = sheet.at(left + x, top + y);
                for (int c = 0; c < 3; ++c)
                    to[c] = byte((from[c] * from[3] + to[c] * (255 - from[3])) / 255.0);
            }
        left += icon.width * scale + Gap;
    }
    return sheet;
}
