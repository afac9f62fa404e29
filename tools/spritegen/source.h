// The artwork sources kept in assets/sources: the shared disc and each sprite's symbol.
//
// disc.txt holds one line a row: "row R KEYGREY SHADE...". A symbol file holds commands,
// one a line, '#' starting a comment:
//   palette N            entries of the GIF colour table (a power of two)
//   colours N            colours to round the smoothed edges to, all told
//   smooth SIGMA         Gaussian edge smoothing in pixels (0 or absent: plain coverage)
//   outline ... end      a filled shape: M x y, L x y, Q cx cy x y, C c1x c1y c2x c2y x y, Z
//   stroke W [W2] ... end  a line of width W (tapering to W2) along M/L/Q/C commands
//   ellipse CX CY RX RY  a filled ellipse
//   grid LEFT TOP ... end  pixels by hand: "shade C GREY" lines, then rows of characters
//   see-through X Y      a pixel left exactly KeyGrey
//   pixel X Y GREY       a pixel set to this grey whatever else is drawn
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

inline constexpr int SpriteSide = 40;
inline constexpr int KeyGreyLevel = 128;

// The disc: for each of the top 20 rows, the run of KeyGrey at each end and the rim
// shades from the outside in. The bottom half mirrors the top.
struct DiscTable {
    struct Row {
        int keyGrey = 0;
        std::vector<int> shades;
    };
    Row rows[SpriteSide / 2];
};

struct Point {
    double x = 0;
    double y = 0;
};
using Polyline = std::vector<Point>;

// A filled shape: closed contours under the nonzero winding rule.
struct Outline {
    std::vector<Polyline> contours;
};

// A line with round ends and joins, its width changing evenly from start to end.
struct Stroke {
    double width = 0;
    double endWidth = 0;
    Polyline line;
};

// Pixels drawn by hand: each character names a grey, as it shows on white; '.' is bare.
struct PixelGrid {
    int left = 0;
    int top = 0;
    std::vector<std::string> rows;
    std::map<char, int> shades;
};

struct FixedPixel {
    int x = 0;
    int y = 0;
    int grey = 0;
};

// One sprite's symbol. Shapes are in sprite pixels: (0, 0) the top-left corner of the
// box, (40, 40) its bottom-right corner, so pixel (i, j) covers [i, i+1] x [j, j+1].
struct SymbolSource {
    int paletteSize = 32;     // entries of the global colour table
    int colours = 0;          // colours to aim for; 0 keeps every distinct shade
    double filterSigma = 0;   // Gaussian smoothing of edges in pixels; 0 is plain coverage
    std::vector<Outline> outlines;
    std::vector<Stroke> strokes;
    std::vector<PixelGrid> grids;
    std::vector<FixedPixel> fixed;  // pixels set last, whatever the shapes say

    bool hasShapes() const { return !outlines.empty() || !strokes.empty(); }
};

// An ellipse as a closed polygon fine enough for any size drawn here.
Polyline ellipse(Point centre, double rx, double ry);

// Both throw std::runtime_error naming the file and line of the first fault.
DiscTable readDiscTable(const std::filesystem::path& file);
SymbolSource readSymbolSource(const std::filesystem::path& file);
