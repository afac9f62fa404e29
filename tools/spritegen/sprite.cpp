// The disc and the symbol's ink meet here; KeyGrey is kept for the disc's corners and the
// pixels the source asks for, and every smoothed shade steers clear of it.
#include "sprite.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "levels.h"
#include "raster.h"

namespace {

// The table row that describes sprite row y: the bottom half mirrors the top.
const DiscTable::Row& rowOf(const DiscTable& table, int y) {
    return table.rows[y < SpriteSide / 2 ? y : SpriteSide - 1 - y];
}

// Ink that moves a pixel by less than half a grey level leaves it as it was.
constexpr double Negligible = 0.5 / 255;

}  // namespace

DiscPart discPart(const DiscTable& table, int x, int y) {
    const DiscTable::Row& row = rowOf(table, y);
    const int fromEdge = std::min(x, SpriteSide - 1 - x);
    if (fromEdge < row.keyGrey) return DiscPart::Corner;
    if (fromEdge < row.keyGrey + static_cast<int>(row.shades.size())) return DiscPart::Rim;
    return DiscPart::Inside;
}

int discGrey(const DiscTable& table, int x, int y) {
    const DiscTable::Row& row = rowOf(table, y);
    const int fromEdge = std::min(x, SpriteSide - 1 - x);
    switch (discPart(table, x, y)) {
        case DiscPart::Corner: return KeyGreyLevel;
        case DiscPart::Rim: return row.shades[fromEdge - row.keyGrey];
        case DiscPart::Inside: break;
    }
    return 255;
}

Composition composeSprite(const DiscTable& table, const SymbolSource& symbol) {
    Plane coverage = symbol.hasShapes()
        ? shapeCoverage(symbol.outlines, symbol.strokes, SpriteSide, 1.0, symbol.filterSigma)
        : Plane(SpriteSide);
    const Plane grid = gridCoverage(symbol.grids);
    for (std::size_t i = 0; i < coverage.values.size(); ++i)
        coverage.values[i] = 1 - (1 - coverage.values[i]) * (1 - grid.values[i]);

    // Exact pixels keep their grey as it is; soft ones are rounded to the palette later.
    Plane ideal(SpriteSide);
    std::vector<int> exact(SpriteSide * SpriteSide, -1);
    for (int y = 0; y < SpriteSide; ++y)
        for (int x = 0; x < SpriteSide; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * SpriteSide + x;
            const int disc = discGrey(table, x, y);
            const double ink = coverage.at(x, y);
            ideal.at(x, y) = disc * (1 - ink);
            if (discPart(table, x, y) == DiscPart::Corner) {
                ideal.at(x, y) = 255 * (1 - ink);
                exact[at] = disc;
            } else if (ink < Negligible) {
                exact[at] = disc;
            } else if (ink > 1 - Negligible) {
                exact[at] = 0;
            }
        }
    for (const FixedPixel& p : symbol.fixed) exact[static_cast<std::size_t>(p.y) * SpriteSide + p.x] = p.grey;

    std::set<int> fixedLevels;
    std::vector<double> soft;
    for (std::size_t at = 0; at < exact.size(); ++at) {
        if (exact[at] >= 0) fixedLevels.insert(exact[at]);
        else soft.push_back(ideal.values[at]);
    }
    int freeLevels = symbol.colours - static_cast<int>(fixedLevels.size());
    if (symbol.colours == 0) {
        std::set<long> distinct;
        for (double v : soft) distinct.insert(std::lround(v));
        freeLevels = static_cast<int>(distinct.size());
    }
    std::set<int> levels = chooseLevels(soft, fixedLevels, freeLevels, KeyGreyLevel);
    levels.insert(fixedLevels.begin(), fixedLevels.end());

    std::vector<int> greys(exact.size());
    for (std::size_t at = 0; at < exact.size(); ++at)
        greys[at] = exact[at] >= 0 ? exact[at] : nearestLevel(ideal.values[at], levels, KeyGreyLevel);

    // The palette: KeyGrey first, as the background colour, then the rest from dark to light.
    std::set<int> used(greys.begin(), greys.end());
    Composition result{{}, std::move(ideal), {}};
    for (int grey : exact) result.soft.push_back(grey < 0);
    IndexedSprite& sprite = result.sprite;
    if (used.contains(KeyGreyLevel)) sprite.palette.push_back(KeyGreyLevel);
    for (int grey : used)
        if (grey != KeyGreyLevel) sprite.palette.push_back(grey);
    sprite.coloursUsed = static_cast<int>(sprite.palette.size());
    if (sprite.coloursUsed > symbol.paletteSize)
        throw std::runtime_error("the sprite needs " + std::to_string(sprite.coloursUsed) +
                                 " colours, its palette holds " + std::to_string(symbol.paletteSize));
    sprite.palette.resize(symbol.paletteSize, 0);
    for (int grey : greys) {
        const auto entry = std::find(sprite.palette.begin(), sprite.palette.end(), grey);
        sprite.indices.push_back(static_cast<std::uint8_t>(entry - sprite.palette.begin()));
    }
    return result;
}
