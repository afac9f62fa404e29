// Picks the few grey levels that the smoothed edges of a symbol are rounded to.
#pragma once

#include <set>
#include <vector>

// Chooses up to `count` new grey levels, none of them in `fixed` nor `forbidden`, that
// together with `fixed` represent `values` with the least squared error.
std::set<int> chooseLevels(const std::vector<double>& values, const std::set<int>& fixed,
                           int count, int forbidden);

// The level of `levels` nearest to `value`, never `forbidden`; ties go to the darker.
int nearestLevel(double value, const std::set<int>& levels, int forbidden);
