// The backing image of the board canvas.
#include "ui/canvas.h"

#include <algorithm>
#include <array>

namespace {
// Made as zeros and painted grey as the program starts. A grey initialiser would be folded
// into 700 KB of constant data, which a WebAssembly module carries in its file (it has no
// zero-filled section), while zeros cost nothing in any program file.
std::array<std::uint8_t, CanvasRowBytes * CanvasHeight> pixels;
[[maybe_unused]] const bool paintedGrey = [] {
    pixels.fill(128);
    return true;
}();

bool onCanvas(int x, int y) { return x >= 0 && x < CanvasWidth && y >= 0 && y < CanvasHeight; }

std::size_t offsetOf(int x, int y) {
    return static_cast<std::size_t>(y) * CanvasRowBytes + static_cast<std::size_t>(x) * 3;
}
}  // namespace

void resetCanvas() { pixels.fill(128); }

std::int32_t readPixel(int x, int y) {
    // Off the canvas there is only background; a press there must never reach a cell.
    if (!onCanvas(x, y)) return KeyGrey;
    const std::size_t at = offsetOf(x, y);
    return colourNumber(pixels[at], pixels[at + 1], pixels[at + 2]);
}

void writePixel(int x, int y, std::int32_t colour) {
    if (!onCanvas(x, y)) return;
    const std::size_t at = offsetOf(x, y);
    pixels[at] = static_cast<std::uint8_t>(colour & 0xff);
    pixels[at + 1] = static_cast<std::uint8_t>((colour >> 8) & 0xff);
    pixels[at + 2] = static_cast<std::uint8_t>((colour >> 16) & 0xff);
}

void writePixelRun(int x, int y, const std::int32_t* colours, int count, bool keyed) {
    if (y < 0 || y >= CanvasHeight || count <= 0) return;
    // Wide arithmetic, so that a run far off the canvas clips instead of overflowing.
    const long long first = std::max<long long>(x, 0);
    const long long end = std::min<long long>(static_cast<long long>(x) + count, CanvasWidth);
    std::uint8_t* to = pixels.data() + offsetOf(0, y) + first * 3;
    for (long long cx = first; cx < end; ++cx, to += 3) {
        const std::int32_t colour = colours[cx - x];
        if (keyed && colour == KeyGrey) continue;
        to[0] = static_cast<std::uint8_t>(colour & 0xff);
        to[1] = static_cast<std::uint8_t>((colour >> 8) & 0xff);
        to[2] = static_cast<std::uint8_t>((colour >> 16) & 0xff);
    }
}

void canvasChanged(Rect area) { repaintCanvas(area); }

const std::uint8_t* canvasRgbRows() { return pixels.data(); }
