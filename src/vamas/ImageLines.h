// The image lines of a block's history: colour-table bands
// ("Image LUT lower , upper RGB(r,g,b)") and zones, rectangular
// ("Image ZONE ( x1 , y1 ) ( x2 , y2 )") or circular ("Image CZONE ...").
// Every reading returns the lines as a list, in history order.
#pragma once

#include "platform/Colour.h"
#include "platform/Geometry.h"

#include <vector>

class CVamasBlock;

namespace image_lines {

struct LutBand {
    double lower = 0.0;
    double upper = 0.0;
    qx::COLORREF colour = 0;
};

// Corners ordered: `first` holds the smaller x and y.
struct Zone {
    qx::CPoint first;
    qx::CPoint second;
};

// The bands that read, colours limited to 0..255.
std::vector<LutBand> LutBands(const CVamasBlock& block);

// The rectangular zones, or the circular ones; a zone line whose corners do
// not read gives (-1, -1) for both.
std::vector<Zone> Zones(const CVamasBlock& block, bool circular);

// The first `count` band colours (each of r, g, b taken modulo 256); the
// entries after them up to the 16th are grey-violet with the last band's
// green. Returns the number of bands.
int LutColours(const CVamasBlock& block, qx::COLORREF* colours, int count);

// Sorts the band lines by their upper bound (in their places in the history)
// and gives them the display settings' spectrum colours in turn; nothing
// without display settings, no colours for a single band.
void RecolourLuts(CVamasBlock& block);

}  // namespace image_lines
