// One-dimensional k-means: an exact dynamic programme for the start, then a few rounds of
// Lloyd's method with the fixed levels taking their share.
#include "levels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Optimal partition of sorted values into k contiguous groups; returns the group means.
std::vector<double> optimalMeans(const std::vector<double>& sorted, int k) {
    const int n = static_cast<int>(sorted.size());
    std::vector<double> sum(n + 1, 0.0), sum2(n + 1, 0.0);
    for (int i = 0; i < n; ++i) {
        sum[i + 1] = sum[i] + sorted[i];
        sum2[i + 1] = sum2[i] + sorted[i] * sorted[i];
    }
    auto cost = [&](int from, int to) {  // values [from, to)
        const double s = sum[to] - sum[from];
        return (sum2[to] - sum2[from]) - s * s / (to - from);
    };
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::vector<double>> best(k + 1, std::vector<double>(n + 1, inf));
    std::vector<std::vector<int>> cut(k + 1, std::vector<int>(n + 1, 0));
    best[0][0] = 0;
    for (int g = 1; g <= k; ++g)
        for (int to = g; to <= n; ++to)
            for (int from = g - 1; from < to; ++from) {
                const double c = best[g - 1][from] + cost(from, to);
                if (c < best[g][to]) {
                    best[g][to] = c;
                    cut[g][to] = from;
                }
            }
    std::vector<double> means;
    for (int g = k, to = n; g > 0; --g) {
        const int from = cut[g][to];
        means.push_back((sum[to] - sum[from]) / (to - from));
        to = from;
    }
    std::reverse(means.begin(), means.end());
    return means;
}

}  // namespace

int nearestLevel(double value, const std::set<int>& levels, int forbidden) {
    int best = -1;
    double distance = std::numeric_limits<double>::infinity();
    for (int level : levels) {
        if (level == forbidden) continue;
        const double d = std::abs(value - level);
        if (d < distance) {
            distance = d;
            best = level;
        }
    }
    return best;
}

std::set<int> chooseLevels(const std::vector<double>& values, const std::set<int>& fixed,
                           int count, int forbidden) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    if (count <= 0 || sorted.empty()) return {};
    count = std::min(count, static_cast<int>(sorted.size()));
    std::vector<double> free = optimalMeans(sorted, count);

    // Let the fixed levels take the values nearest to them, and move the free ones.
    for (int round = 0; round < 50; ++round) {
        std::vector<double> total(free.size(), 0.0);
        std::vector<int> taken(free.size(), 0);
        for (double v : sorted) {
            double nearest = std::numeric_limits<double>::infinity();
            int owner = -1;
            for (int level : fixed)
                if (level != forbidden) nearest = std::min(nearest, std::abs(v - level));
            for (std::size_t f = 0; f < free.size(); ++f) {
                if (std::abs(v - free[f]) < nearest) {
                    nearest = std::abs(v - free[f]);
                    owner = static_cast<int>(f);
                }
            }
            if (owner >= 0) {
                total[owner] += v;
                ++taken[owner];
            }
        }
        bool moved = false;
        for (std::size_t f = 0; f < free.size(); ++f) {
            if (taken[f] == 0) continue;
            const double mean = total[f] / taken[f];
            moved = moved || std::abs(mean - free[f]) > 1e-9;
            free[f] = mean;
        }
        if (!moved) break;
    }

    // Whole levels, each distinct and clear of the fixed and forbidden ones: the nearest
    // whole number that is still free.
    std::set<int> chosen;
    for (double level : free) {
        int best = -1;
        for (int candidate = 0; candidate <= 255; ++candidate) {
            if (candidate == forbidden || fixed.contains(candidate) || chosen.contains(candidate))
                continue;
            if (best < 0 || std::abs(candidate - level) < std::abs(best - level)) best = candidate;
        }
        if (best >= 0) chosen.insert(best);
    }
    return chosen;
}
