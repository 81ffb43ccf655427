// Look-up ranges and zones written into an image block's history as
// "Image LUT %lg , %lg RGB(%d,%d,%d)", "Image ZONE (%d,%d) (%d,%d)" and
// "Image CZONE (%d,%d) (%d,%d)" lines, read back by the tile drawing, the
// statistics and the image pages.
#pragma once

#include "platform/Colour.h"
#include "vamas/VamasBlock.h"

#include <array>
#include <string>
#include <vector>

namespace images {

// The colour scales of the look-up ranges (others act as kLutBiColour).
enum ELutScale { kLutBiColour = 0, kLutSpectrum = 1, kLutSingle = 2 };

struct CLutRequest {
    double intensity1 = 0.0;
    double intensity2 = 0.0;
    int steps = 1;  // brought into 1..64
    bool equalise = true;
    int scale = kLutBiColour;
    qx::COLORREF colour = 0;
};

// Bins of the histogram that equalised ranges are cut from.
constexpr int kLutHistogramBins = 4001;

// Appends the ranges of `request` over the block's active variable, lower
// bound first: equal steps between the intensities ("Single Colour", or
// without equalisation), or steps of about equal pixel counts over the
// histogram (equalisation; fewer when one bin holds most pixels). Bi-colour
// ranges take their colours from `bicolour` (256 entries); the block's
// ranges are then recoloured by ascending upper bound after spectrum-colour
// ranges. Returns the number of lines appended.
int AddImageLutRanges(CVamasBlock& block, const CLutRequest& request, const std::array<qx::COLORREF, 257>& bicolour);

// The "Image LUT" line of a range.
std::string ImageLutLine(double lower, double upper, qx::COLORREF colour);

// The number of "Image LUT" lines of the block.
int CountImageLuts(const CVamasBlock& block);

// Appends a zone from pixel (x1, y1) to (x2, y2) on an image of `columns` x
// `rows`: a click (equal points) takes the remembered size, a drag becomes
// the remembered size; a drag wholly outside the image takes the image less
// a border of one pixel; the corners are kept inside the image (not
// reordered). The corners written are returned in x1 .. y2. False (nothing
// written) without a size.
bool DefineImageZone(CVamasBlock& block, int columns, int rows, bool circular, int& x1, int& y1, int& x2, int& y2,
                     int& remembered_width, int& remembered_height);

}  // namespace images
