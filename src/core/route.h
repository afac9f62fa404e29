// The cat's route finder: distances from the cat, the target on the border, the route.
#pragma once

#include <cstdint>

inline constexpr std::int32_t Walled = -1;
inline constexpr std::int32_t Unreached = 99;

// Rebuilds distance and route for the cat's cell; reports the trapped outcome when the
// chosen target cannot be reached, and leaves route empty when there is no target.
void planRoute();

// Settles the six neighbours of `cell`, then descends into every one that improved.
void relaxFrom(int cell);

// Prepends the route back from `cell` to the cat, earliest direction first.
void traceBack(int cell);

// How many times relaxFrom has run since the program started; read by benchmarks.
long relaxCallCount();
