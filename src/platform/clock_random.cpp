// The random source both front ends share: a Mersenne twister seeded from the clock.
#include <chrono>
#include <random>

#include "platform/toolkit.h"

namespace {

std::mt19937& generator() {
    // Seeded on first use, so every run scatters the obstacles differently.
    static std::mt19937 engine(static_cast<std::mt19937::result_type>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    return engine;
}

}  // namespace

int randomNumber(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(generator());
}
