// Dark runs are the symbol's core as the artwork binds it: black and greys up to 64.
#include "report.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
// Greys at or below this count as dark, so a pixel of exactly 64 still belongs to a run.
constexpr int DarkCore = 64;
}

void describeSprite(std::ostream& out, const char* name, const SymbolSource& symbol,
                    const Composition& made, std::size_t gifBytes) {
    const IndexedSprite& sprite = made.sprite;
    out << name << ": " << gifBytes << " bytes, " << sprite.coloursUsed << " colours:";
    for (int i = 0; i < sprite.coloursUsed; ++i) out << ' ' << sprite.palette[i];
    out << "\n";
    for (const FixedPixel& p : symbol.fixed)
        out << "  fixed (" << p.x << ", " << p.y << ") = " << p.grey << ", shapes gave "
            << std::lround(made.ideal.at(p.x, p.y)) << "\n";
    // Only soft pixels are measured, since exact ones keep a set grey that is not a rounding of
    // the ideal. The corners, whose ideal is taken on white, are therefore left out.
    double worst = 0;
    for (int y = 0; y < SpriteSide; ++y)
        for (int x = 0; x < SpriteSide; ++x)
            if (made.soft[static_cast<std::size_t>(y) * SpriteSide + x])
                worst = std::max(worst, std::abs(made.ideal.at(x, y) - sprite.grey(x, y)));
    out << "  largest rounding error " << worst << "\n";
    for (int y = 0; y < SpriteSide; ++y) {
        bool any = false;
        for (int x = 0; x < SpriteSide; ++x) {
            const bool dark = sprite.grey(x, y) <= DarkCore;
            // A run begins at a dark pixel whose left neighbour is light, or at column 0. For
            // example, greys 0, 0, 200, 30 in columns 0 to 3 of row 5 print "row 5: 0-1, 3".
            const bool startsRun = dark && (x == 0 || sprite.grey(x - 1, y) > DarkCore);
            if (!startsRun) continue;
            int end = x;
            while (end + 1 < SpriteSide && sprite.grey(end + 1, y) <= DarkCore) ++end;
            // Only a row's first run prints the "row N:" prefix; later runs follow after a comma.
            out << (any ? ", " : "  row " + std::to_string(y) + ": ") << x;
            if (end > x) out << "-" << end;
            any = true;
        }
        if (any) out << "\n";
    }
}
