// What the four sprites must look like, written out independently of the artwork sources:
// the disc table, each sprite's see-through exceptions, and small helpers over decoded
// images.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ui/canvas.h"
#include "ui/sprites.h"

namespace art {

inline constexpr int Side = SpriteSize;
inline constexpr int KeyLevel = 128;
inline constexpr int DarkCore = 64;        // black and the greys up to 64
inline constexpr int RimTolerance = 11;    // grey levels a drawn sprite's rim may differ by

// For rows 0 to 19: exact KeyGrey pixels at each end, then the rim shades from the outside
// in. Rows 20 to 39 mirror them.
struct DiscRow {
    int keyGrey;
    std::vector<int> shades;
};
inline const DiscRow DiscRows[20] = {
    {13, {136, 176, 204, 232}}, {11, {153, 216}}, {9, {153, 224}}, {8, {200}},
    {6, {136, 232}},            {5, {153, 232}},  {4, {136, 232}}, {4, {232}},
    {3, {200}},                 {2, {153}},       {2, {224}},      {1, {153}},
    {1, {216}},                 {0, {136}},       {0, {176}},      {0, {204}},
    {0, {232}},                 {0, {}},          {0, {}},         {0, {}},
};

inline const DiscRow& discRow(int y) { return DiscRows[y < 20 ? y : Side - 1 - y]; }
inline int fromEdge(int x) { return x < Side - x ? x : Side - 1 - x; }

inline bool inCorner(int x, int y) { return fromEdge(x) < discRow(y).keyGrey; }
inline bool onRim(int x, int y) {
    const DiscRow& row = discRow(y);
    return !inCorner(x, y) && fromEdge(x) < row.keyGrey + static_cast<int>(row.shades.size());
}
inline bool inside(int x, int y) { return !inCorner(x, y) && !onRim(x, y); }
// The table's grey at (x, y): KeyGrey, a rim shade or white.
inline int tableGrey(int x, int y) {
    if (inCorner(x, y)) return KeyLevel;
    if (onRim(x, y)) return discRow(y).shades[fromEdge(x) - discRow(y).keyGrey];
    return 255;
}

using Pixel = std::pair<int, int>;  // (column, row)

// Where a sprite's exact KeyGrey pixels differ from the disc mask.
struct Exceptions {
    std::set<Pixel> added;
    std::set<Pixel> removed;
};
inline Exceptions exceptionsOf(Sprite sprite) {
    switch (sprite) {
        case CatSprite:
            return {{{26, 0}, {30, 6}, {28, 13}, {26, 19}, {25, 24}, {25, 25}, {18, 37}, {19, 37}},
                    {{12, 39}}};
        case ObstacleSprite:
            return {{{31, 12}, {30, 23}, {8, 25}, {10, 29}, {12, 31}}, {}};
        case EmptyCellSprite:
        case FenceSprite:
            break;
    }
    return {};
}

inline std::string nameOf(Sprite sprite) {
    switch (sprite) {
        case EmptyCellSprite: return "EmptyCellSprite";
        case CatSprite: return "CatSprite";
        case FenceSprite: return "FenceSprite";
        case ObstacleSprite: return "ObstacleSprite";
    }
    return "?";
}

inline const Sprite AllSprites[] = {EmptyCellSprite, CatSprite, FenceSprite, ObstacleSprite};

// A decoded sprite that releases itself.
using Decoded = OwnedSprite;
inline Decoded load(Sprite sprite) { return Decoded(loadSprite(sprite)); }

inline std::int32_t colourAt(const SpriteImage& image, int x, int y) { return image.pixels[y * Side + x]; }
inline bool isGrey(std::int32_t colour) {
    const int red = colour & 0xff, green = (colour >> 8) & 0xff, blue = (colour >> 16) & 0xff;
    return red == green && green == blue && (colour >> 24) == 0;
}
// The grey level of a pixel; only meaningful where isGrey holds.
inline int greyAt(const SpriteImage& image, int x, int y) { return colourAt(image, x, y) & 0xff; }
inline std::int32_t grey(int level) { return colourNumber(level, level, level); }

}  // namespace art
