// Turns outlines and strokes into ink coverage per pixel, smoothed by a chosen filter.
#pragma once

#include "plane.h"
#include "source.h"

// Coverage from 0 (bare) to 1 (fully inked) of each pixel of a side x side picture
// showing the shapes drawn at `scale` picture pixels per source unit. The edge filter is
// plain area coverage when sigma is 0, otherwise a Gaussian of that many pixels.
Plane shapeCoverage(const std::vector<Outline>& outlines, const std::vector<Stroke>& strokes,
                    int side, double scale, double sigma);

// The same for pixel grids, which are drawn at sprite size only.
Plane gridCoverage(const std::vector<PixelGrid>& grids);
