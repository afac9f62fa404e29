// Supersampled scanline filling, then a separable filter from subsamples to pixels.
#include "raster.h"

#include <algorithm>
#include <cmath>

namespace {

// 16 x 16 = 256 subsamples make up each pixel.
constexpr int Subsamples = 16;  // per pixel, in each direction

// A square grid of subsamples, each 1 if some shape covers its centre.
struct Mask {
    int side = 0;    // subsamples across
    // Negative when shapeCoverage adds a margin around the picture.
    double origin;   // picture position (in pixels) of the mask's left and top edge
    std::vector<std::uint8_t> bits;

    Mask(int subsamples, double at) : side(subsamples), origin(at),
        bits(static_cast<std::size_t>(subsamples) * subsamples, 0) {}
    // The picture position of subsample i's centre: with origin 0, subsample 16 is centred at
    // 1.03125 pixels.
    double centre(int i) const { return origin + (i + 0.5) / Subsamples; }
    std::uint8_t& at(int i, int j) { return bits[static_cast<std::size_t>(j) * side + i]; }
};

// Where an edge meets a scanline: winding +1 for an edge running down (y growing), -1 for one
// running up.
struct Crossing {
    double x;
    int winding;
};

// Fills each subsample row by the nonzero winding rule over all contours of the outline together,
// so a contour running the other way can cut a hole.
void fillOutline(Mask& mask, const Outline& outline, double scale) {
    std::vector<Crossing> crossings;
    for (int j = 0; j < mask.side; ++j) {
        const double y = mask.centre(j);
        crossings.clear();
        for (const Polyline& contour : outline.contours) {
            for (std::size_t k = 0; k < contour.size(); ++k) {
                const Point a{contour[k].x * scale, contour[k].y * scale};
                // Contours are closed: the last point joins the first.
                const Point& next = contour[(k + 1) % contour.size()];
                const Point b{next.x * scale, next.y * scale};
                // Horizontal edges never cross a scanline at one point and would divide by zero
                // below.
                if (a.y == b.y) continue;
                const bool down = a.y < b.y;
                const double top = down ? a.y : b.y;
                const double bottom = down ? b.y : a.y;
                // Half open, so a scanline through a vertex shared by two edges counts it once.
                if (y < top || y >= bottom) continue;
                const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
                crossings.push_back({x, down ? 1 : -1});
            }
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        int winding = 0;
        // Each span between neighbouring crossings is filled where the running winding is nonzero;
        // the last crossing starts no span.
        for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
            winding += crossings[k].winding;
            if (winding == 0) continue;
            // Subsamples whose centre lies in [x0, x1).
            const double x0 = (crossings[k].x - mask.origin) * Subsamples - 0.5;
            const double x1 = (crossings[k + 1].x - mask.origin) * Subsamples - 0.5;
            const int first = std::max(0, static_cast<int>(std::ceil(x0)));
            // Clamped to the mask, so shapes reaching past it are clipped.
            const int last = std::min(mask.side, static_cast<int>(std::ceil(x1)));
            for (int i = first; i < last; ++i) mask.at(i, j) = 1;
        }
    }
}

// Whether p lies within the stroke's reach of segment a-b, whose ends have the half widths
// ra and rb: the half width at the nearest point of the segment, taken along its length.
bool nearSegment(Point p, Point a, Point b, double ra, double rb) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // Projection of p onto the segment, clamped to its ends; a zero-length segment measures from
    // a.
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    // The half width varies linearly along the segment.
    const double reach = ra + (rb - ra) * t;
    return ex * ex + ey * ey <= reach * reach;
}

// Marks every subsample within a tapered stroke: the line is scaled, then the box around it,
// widened by the widest half width, is tested point by point.
void fillStroke(Mask& mask, const Stroke& stroke, double scale) {
    Polyline line;
    for (const Point& p : stroke.line) line.push_back({p.x * scale, p.y * scale});
    // Half widths at every point, changing in proportion to the length drawn so far.
    std::vector<double> reach(line.size());
    double total = 0;
    std::vector<double> along(line.size(), 0.0);
    for (std::size_t k = 1; k < line.size(); ++k)
        total = along[k] = total + std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
    for (std::size_t k = 0; k < line.size(); ++k) {
        const double f = total > 0 ? along[k] / total : 0;
        // A width of 2 tapering to 0 gives, halfway along, a half width of 1 * scale / 2.
        reach[k] = (stroke.width + (stroke.endWidth - stroke.width) * f) * scale / 2;
    }
    const double widest = std::max(stroke.width, stroke.endWidth) * scale / 2;
    double left = line[0].x, right = left, top = line[0].y, bottom = top;
    for (const Point& p : line) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Clamped so a box reaching past the mask is cut to it.
    auto index = [&](double at) {
        return std::clamp(static_cast<int>(std::floor((at - mask.origin) * Subsamples)), 0,
                          mask.side - 1);
    };
    for (int j = index(top - widest); j <= index(bottom + widest); ++j) {
        for (int i = index(left - widest); i <= index(right + widest); ++i) {
            const Point p{mask.centre(i), mask.centre(j)};
            // A single point draws a disc.
            bool inside = line.size() == 1 && nearSegment(p, line[0], line[0], reach[0], reach[0]);
            for (std::size_t k = 0; !inside && k + 1 < line.size(); ++k)
                inside = nearSegment(p, line[k], line[k + 1], reach[k], reach[k + 1]);
            if (inside) mask.at(i, j) = 1;
        }
    }
}

// The filter's weight for a subsample `d` pixels from a pixel's centre.
double weight(double d, double sigma) {
    // A box filter: subsamples within half a pixel count fully, exactly 16 per pixel along each
    // axis.
    if (sigma <= 0) return std::abs(d) < 0.5 ? 1.0 : 0.0;
    // A Gaussian cut off at three sigma.
    if (std::abs(d) > 3 * sigma) return 0.0;
    return std::exp(-d * d / (2 * sigma * sigma));
}

}  // namespace

// Rasterises the shapes into a subsample mask with a margin, then filters rows and columns
// separately and normalises to coverage between 0 and 1.
Plane shapeCoverage(const std::vector<Outline>& outlines, const std::vector<Stroke>& strokes,
                    int side, double scale, double sigma) {
    // Enough whole pixels for the filter to reach beyond the picture's edges: sigma 0.5 gives
    // ceil(1.5) + 1 = 3.
    const int margin = sigma > 0 ? static_cast<int>(std::ceil(3 * sigma)) + 1 : 0;
    // The mask covers side + 2 * margin pixels, starting margin pixels left of and above the
    // picture.
    Mask mask((side + 2 * margin) * Subsamples, -margin);
    for (const Outline& outline : outlines) fillOutline(mask, outline, scale);
    for (const Stroke& stroke : strokes) fillStroke(mask, stroke, scale);

    // Each pixel's weights, the same along both axes: subsamples first[p] onwards.
    std::vector<std::vector<double>> weights(side);
    std::vector<int> first(side);
    // Only nonzero weights are kept, from subsample first[p] on; first[p] stays mask.side if none
    // is found.
    for (int p = 0; p < side; ++p) {
        first[p] = mask.side;
        for (int i = 0; i < mask.side; ++i) {
            const double w = weight(mask.centre(i) - (p + 0.5), sigma);
            if (w == 0.0) continue;
            if (weights[p].empty()) first[p] = i;
            // Growing the vector also zero-fills any gap back to the previous nonzero weight.
            weights[p].resize(i - first[p] + 1, 0.0);
            weights[p][i - first[p]] = w;
        }
    }
    double total = 0;
    // Every pixel's centre sits at the same offsets from its subsamples, and the margin holds each
    // pixel's full set of weights, so pixel 0's total serves them all; for sigma 0 it is 16.
    for (double w : weights[0]) total += w;

    std::vector<double> across(static_cast<std::size_t>(mask.side) * side, 0.0);
    // Horizontal pass: for each subsample row, the weighted count of covered subsamples under each
    // pixel column.
    for (int j = 0; j < mask.side; ++j)
        for (int p = 0; p < side; ++p) {
            double sum = 0;
            for (std::size_t k = 0; k < weights[p].size(); ++k)
                if (mask.at(first[p] + static_cast<int>(k), j)) sum += weights[p][k];
            across[static_cast<std::size_t>(j) * side + p] = sum;
        }
    Plane coverage(side);
    // Vertical pass over the row results.
    for (int q = 0; q < side; ++q)
        for (int p = 0; p < side; ++p) {
            double sum = 0;
            for (std::size_t k = 0; k < weights[q].size(); ++k)
                sum += weights[q][k] * across[(first[q] + k) * side + p];
            // Divides by the weight of a fully covered pixel, 256 for the box filter; the clamp
            // absorbs rounding.
            coverage.at(p, q) = std::clamp(sum / (total * total), 0.0, 1.0);
        }
    return coverage;
}

// Pixel grids drawn cell by cell: '.' leaves a cell blank, other names are looked up in shades,
// and cells outside the sprite are skipped.
Plane gridCoverage(const std::vector<PixelGrid>& grids) {
    Plane coverage(SpriteSide);
    for (const PixelGrid& grid : grids)
        for (std::size_t r = 0; r < grid.rows.size(); ++r)
            for (std::size_t c = 0; c < grid.rows[r].size(); ++c) {
                const char name = grid.rows[r][c];
                const int x = grid.left + static_cast<int>(c), y = grid.top + static_cast<int>(r);
                if (name == '.' || x < 0 || y < 0 || x >= SpriteSide || y >= SpriteSide) continue;
                // A grey of 255 gives no ink and 0 gives full ink.
                const double ink = (255.0 - grid.shades.at(name)) / 255.0;
                // Overlapping grids combine like stacked inks: two layers of 0.5 give 1 - 0.5 *
                // 0.5 = 0.75.
                coverage.at(x, y) = 1 - (1 - coverage.at(x, y)) * (1 - ink);
            }
    return coverage;
}
