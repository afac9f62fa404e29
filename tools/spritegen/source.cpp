// Reads the artwork sources: a line-based text format, '#' starts a comment.
#include "source.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace {

// Carries the open stream, its path and the count of lines read, so every error can name file and
// line.
struct LineReader {
    std::ifstream in;
    std::filesystem::path file;
    int number = 0;

    explicit LineReader(const std::filesystem::path& path) : in(path), file(path) {
        if (!in) throw std::runtime_error(path.string() + ": cannot be read");
    }

    // The next line with its comment removed, split into words; false at the end.
    bool next(std::vector<std::string>& words) {
        std::string line;
        while (std::getline(in, line)) {
            // Every line is counted, blank and comment lines too, so the number in an error
            // matches the file.
            ++number;
            // Everything from the first '#' to the end of the line is dropped before splitting on
            // whitespace.
            if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
            std::istringstream split(line);
            words.clear();
            for (std::string word; split >> word;) words.push_back(word);
            // Lines left empty are skipped, so a true return always leaves words[0] present for
            // callers.
            if (!words.empty()) return true;
        }
        return false;
    }

    // The message uses the number of the last line read, which is the line being parsed while a
    // command is handled.
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(file.string() + ":" + std::to_string(number) + ": " + what);
    }

    double numberAt(const std::vector<std::string>& words, std::size_t i) const {
        if (i >= words.size()) fail("a number is missing after '" + words[0] + "'");
        std::size_t used = 0;
        double value = 0;
        try {
            // The whole word must be consumed. "3px" parses only 1 of its 3 characters and fails.
            // A word with no number in front makes stod throw, which is turned into the same
            // failure.
            value = std::stod(words[i], &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != words[i].size()) fail("'" + words[i] + "' is not a number");
        return value;
    }

    int wholeAt(const std::vector<std::string>& words, std::size_t i) const {
        const double value = numberAt(words, i);
        // "3.0" passes as 3, while "2.5" fails because it differs from its floor.
        if (value != std::floor(value)) fail("'" + words[i] + "' is not a whole number");
        return static_cast<int>(value);
    }
};

// Curves become this many straight pieces: fine enough at 128 pixels, and fixed, so the
// output never depends on anything but the source.
constexpr int CurvePieces = 24;

// The curve starts at the polyline's last point, which must already exist. Points for t = 1/24 to
// 24/24 are appended, so the start is not repeated and the last point is exactly `end`.
void addQuadratic(Polyline& line, Point c, Point end) {
    const Point start = line.back();
    for (int i = 1; i <= CurvePieces; ++i) {
        const double t = static_cast<double>(i) / CurvePieces;
        const double u = 1 - t;
        line.push_back({u * u * start.x + 2 * u * t * c.x + t * t * end.x,
                        u * u * start.y + 2 * u * t * c.y + t * t * end.y});
    }
}

// The four Bernstein weights sum to 1 for any t. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8 of
// start, c1, c2 and end.
void addCubic(Polyline& line, Point c1, Point c2, Point end) {
    const Point start = line.back();
    for (int i = 1; i <= CurvePieces; ++i) {
        const double t = static_cast<double>(i) / CurvePieces;
        const double u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        line.push_back({a * start.x + b * c1.x + c * c2.x + d * end.x,
                        a * start.y + b * c1.y + c * c2.y + d * end.y});
    }
}

// Path commands up to 'end': M, L, Q and C with absolute coordinates, Z closes.
std::vector<Polyline> readPath(LineReader& reader) {
    std::vector<Polyline> lines;
    std::vector<std::string> words;
    while (reader.next(words)) {
        const std::string& op = words[0];
        if (op == "end") return lines;
        // Reads words i and i+1 as x and y. If either is missing or not a number, reading fails.
        auto point = [&](std::size_t i) {
            return Point{reader.numberAt(words, i), reader.numberAt(words, i + 1)};
        };
        // Each M starts a new polyline. L, Q and C extend the latest one, so one path can yield
        // several contours.
        if (op == "M") {
            lines.push_back({point(1)});
            continue;
        }
        // A drawing command before any M has no polyline to extend.
        if (lines.empty()) reader.fail("a path must start with M");
        Polyline& line = lines.back();
        if (op == "L") {
            line.push_back(point(1));
        } else if (op == "Q") {
            addQuadratic(line, point(1), point(3));
        } else if (op == "C") {
            addCubic(line, point(1), point(3), point(5));
        } else if (op == "Z") {
            // Contours are always closed; Z only reads well.
        } else {
            reader.fail("unknown path command '" + op + "'");
        }
    }
    // Reaching the end of the file inside a path always fails. Because fail is [[noreturn]], no
    // return is needed here.
    reader.fail("'end' is missing");
}

}  // namespace

// Samples 96 points, 3.75 degrees apart, starting at (cx + rx, cy). The start point is not
// repeated at the end.
Polyline ellipse(Point centre, double rx, double ry) {
    constexpr int pieces = 4 * CurvePieces;
    Polyline line;
    for (int i = 0; i < pieces; ++i) {
        const double angle = 2 * std::numbers::pi * i / pieces;
        line.push_back({centre.x + rx * std::cos(angle), centre.y + ry * std::sin(angle)});
    }
    return line;
}


// All 20 rows must appear exactly once, in any order.
DiscTable readDiscTable(const std::filesystem::path& file) {
    LineReader reader(file);
    DiscTable table;
    bool seen[SpriteSide / 2] = {};
    std::vector<std::string> words;
    while (reader.next(words)) {
        if (words[0] != "row") reader.fail("expected 'row'");
        const int row = reader.wholeAt(words, 1);
        // The range is checked before seen[row] is read, so no row index outside 0..19 is ever
        // used.
        if (row < 0 || row >= SpriteSide / 2 || seen[row]) reader.fail("bad or repeated row");
        seen[row] = true;
        table.rows[row].keyGrey = reader.wholeAt(words, 2);
        for (std::size_t i = 3; i < words.size(); ++i)
            table.rows[row].shades.push_back(reader.wholeAt(words, i));
        // The KeyGrey run plus the rim shades must fit in half a row. For example, keyGrey 5 with
        // 16 shades makes 21, which fails.
        if (table.rows[row].keyGrey + static_cast<int>(table.rows[row].shades.size()) > SpriteSide / 2)
            reader.fail("the row is wider than half the sprite");
    }
    for (int row = 0; row < SpriteSide / 2; ++row)
        if (!seen[row]) reader.fail("row " + std::to_string(row) + " is missing");
    return table;
}

SymbolSource readSymbolSource(const std::filesystem::path& file) {
    LineReader reader(file);
    SymbolSource source;
    std::vector<std::string> words;
    while (reader.next(words)) {
        const std::string& op = words[0];
        // A palette, colours or smooth line overwrites any earlier one; the last in the file wins.
        if (op == "palette") {
            source.paletteSize = reader.wholeAt(words, 1);
        } else if (op == "colours") {
            source.colours = reader.wholeAt(words, 1);
        } else if (op == "smooth") {
            source.filterSigma = reader.numberAt(words, 1);
        } else if (op == "outline") {
            // All subpaths of one outline block become contours of a single filled shape.
            source.outlines.push_back({readPath(reader)});
        } else if (op == "ellipse") {
            source.outlines.push_back(
                {{ellipse({reader.numberAt(words, 1), reader.numberAt(words, 2)},
                          reader.numberAt(words, 3), reader.numberAt(words, 4))}});
        } else if (op == "stroke") {
            const double width = reader.numberAt(words, 1);
            // With no second width, the stroke keeps one width throughout.
            const double endWidth = words.size() > 2 ? reader.numberAt(words, 2) : width;
            // Each subpath becomes its own stroke, and all of them share the same two widths.
            for (Polyline& line : readPath(reader))
                source.strokes.push_back({width, endWidth, std::move(line)});
        } else if (op == "grid") {
            PixelGrid grid{reader.wholeAt(words, 1), reader.wholeAt(words, 2), {}, {}};
            for (;;) {
                if (!reader.next(words)) reader.fail("'end' is missing");
                // "end" is tested first, so it always closes the grid and can never be a pixel
                // row.
                if (words[0] == "end") break;
                // Only a three-word line with a one-character name is a shade. Any other line of
                // one word is taken as a row.
                if (words.size() == 3 && words[0] == "shade" && words[1].size() == 1) {
                    grid.shades[words[1][0]] = reader.wholeAt(words, 2);
                } else if (words.size() == 1) {
                    grid.rows.push_back(words[0]);
                } else {
                    reader.fail("expected a row of pixels or 'shade C GREY'");
                }
            }
            // Characters are checked after the whole grid is read, so shade lines may come before
            // or after the rows that use them.
            for (const std::string& row : grid.rows)
                for (char c : row)
                    if (c != '.' && !grid.shades.contains(c))
                        reader.fail(std::string("no shade for '") + c + "'");
            source.grids.push_back(std::move(grid));
        } else if (op == "see-through") {
            source.fixed.push_back({reader.wholeAt(words, 1), reader.wholeAt(words, 2), KeyGreyLevel});
        } else if (op == "pixel") {
            source.fixed.push_back(
                {reader.wholeAt(words, 1), reader.wholeAt(words, 2), reader.wholeAt(words, 3)});
        } else {
            reader.fail("unknown command '" + op + "'");
        }
    }
    // The palette size is checked once the file is read, so a file with no palette line keeps the
    // default of 32.
    if (source.paletteSize != 2 && source.paletteSize != 4 && source.paletteSize != 8 &&
        source.paletteSize != 16 && source.paletteSize != 32 && source.paletteSize != 64 &&
        source.paletteSize != 128 && source.paletteSize != 256)
        reader.fail("the palette must hold a power of two entries, 2 to 256");
    // Fixed pixels are checked only after reading ends, so an error here names the last line read.
    for (const FixedPixel& p : source.fixed)
        if (p.x < 0 || p.x >= SpriteSide || p.y < 0 || p.y >= SpriteSide || p.grey < 0 || p.grey > 255)
            reader.fail("a fixed pixel lies outside the sprite or is no grey");
    return source;
}
