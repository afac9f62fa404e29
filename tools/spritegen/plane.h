// Square grids of numbers and RGBA pictures: the working forms of every image made here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A square grid of doubles, row by row: grey levels or ink coverage, as the user says.
struct Plane {
    int size = 0;
    std::vector<double> values;

    explicit Plane(int side = 0, double fill = 0.0)
        : size(side), values(static_cast<std::size_t>(side) * side, fill) {}
    double& at(int x, int y) { return values[static_cast<std::size_t>(y) * size + x]; }
    double at(int x, int y) const { return values[static_cast<std::size_t>(y) * size + x]; }
};

// An RGBA picture, 8 bits a channel, straight alpha, row by row.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    RgbaImage(int w, int h)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}
    std::uint8_t* at(int x, int y) {
        return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    const std::uint8_t* at(int x, int y) const {
        return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};
