// The board picture a test expects, composed from the decoded sprites by the drawing rules
// without the program's drawing code: keyed leaves exact KeyGrey out, opaque copies all.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/board.h"
#include "ui/canvas.h"
#include "ui/sprites.h"

class ExpectedPicture {
public:
    ExpectedPicture() { pixels_.fill(KeyGrey); }

    void draw(Sprite sprite, int cell, bool keyed) {
        const OwnedSprite image(loadSprite(sprite));
        const int row = (cell - 1) / 11, column = (cell - 1) % 11;
        const int left = column * 48 + (row % 2) * 24, top = row * 40;
        for (int j = 0; j < 40; ++j)
            for (int i = 0; i < 40; ++i) {
                const std::int32_t colour = image->pixels[j * 40 + i];
                if (!keyed || colour != 8421504) pixels_[(top + j) * CanvasWidth + left + i] = colour;
            }
    }

    std::int32_t at(int x, int y) const { return pixels_[y * CanvasWidth + x]; }

    // The number of pixels where the canvas differs, and the first of them.
    int differencesFromCanvas(int& firstX, int& firstY) const {
        int differences = 0;
        for (int y = 0; y < CanvasHeight; ++y)
            for (int x = 0; x < CanvasWidth; ++x)
                if (readPixel(x, y) != at(x, y) && differences++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        return differences;
    }

private:
    std::array<std::int32_t, CanvasWidth * CanvasHeight> pixels_{};
};
