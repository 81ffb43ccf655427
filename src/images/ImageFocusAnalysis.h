// Focus analysis of a series of images of one bright aperture: per image
// the intensity centroid, line profiles through it (horizontal, vertical
// and, for a large enough aperture, both diagonals), a rising and a falling
// error-function edge fitted to each profile, and the results written into
// the image's comment. The images are ordered by the sum of their edge
// widths, the sharpest first.
#pragma once

#include "images/ImageFrame.h"

namespace images {

// The edges fitted to one profile: step position C, width D and step size
// (B - T0) of the rising (0) and the falling (1) edge.
struct CEdgePair {
    double position[2] = {0.0, 0.0};
    double width[2] = {0.0, 0.0};
    double step[2] = {0.0, 0.0};
};

// Fits "Step Up" over [0, split] and "Step Down" over [split, end] of a
// profile of `values` with abscissa step `increment`, from the starting
// widths; a profile too short for the optimiser keeps its starting edges.
// False for an empty profile. Region results need the application object.
bool FitProfileEdges(const std::vector<double>& values, double increment, double split, double end,
                     double rising_width, double falling_width, CEdgePair& edges);

// Analyses the selected images in order and returns them in ascending order
// of focus value (equal values: the later image first). An image that is
// missing, not an image or whose values sum to zero ends the analysis: the
// images before it keep their comments and `order` stays empty. The page
// then shows `order` one image per tile.
bool OrderImagesByFocus(CVamasFile* file, const std::vector<int>& selected, std::vector<int>& order);

}  // namespace images
