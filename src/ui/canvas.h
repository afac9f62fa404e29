// The picture the board canvas keeps: 544 x 440 pixels, 8 bits a channel.
//
// Every drawing goes here first and is then shown through the toolkit; a repaint copies
// from here, and readPixel reads here, never the screen, so colours stay exact.
#pragma once

#include <cstdint>

#include "platform/toolkit.h"

inline constexpr int CanvasWidth = 544;
inline constexpr int CanvasHeight = 440;
inline constexpr std::int32_t KeyGrey = 8421504;  // red = green = blue = 128

// Colour number: red + green * 256 + blue * 65536.
constexpr std::int32_t colourNumber(int red, int green, int blue) {
    return red + green * 256 + blue * 65536;
}

// Fills the whole backing image with KeyGrey, as when the canvas is made.
void resetCanvas();

// The colour number of canvas pixel (x, y); both must lie on the canvas.
std::int32_t readPixel(int x, int y);

// Sets one pixel without telling the toolkit; callers report their rectangle once.
void writePixel(int x, int y, std::int32_t colour);

// Sets `count` pixels of row y from x on, like writePixel each (nothing off the canvas),
// leaving out those of colour KeyGrey when `keyed`: a sprite's row in one call.
void writePixelRun(int x, int y, const std::int32_t* colours, int count, bool keyed);

// Tells the toolkit that `area` of the backing image changed.
void canvasChanged(Rect area);

// Rows of packed RGB bytes, 3 * CanvasWidth bytes a row, for the front ends to paint from.
const std::uint8_t* canvasRgbRows();
inline constexpr int CanvasRowBytes = 3 * CanvasWidth;
