// Statistics of images and of the zones of a zone map (labels row after
// row, -1 for none), and the table of percentage concentrations per zone of
// a set of element images. Standard deviations divide by n - 1.
#pragma once

#include "images/ImageFrame.h"
#include "platform/Colour.h"

namespace images {

struct CImageStats {
    double mean = 0.0;
    double deviation = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
};

// Over the values of the block's active variable; false for fewer than 2.
bool ImageStatistics(const CVamasFile* file, int block, CImageStats& stats);
// "Mean: %lg     St Dev: %lg     Min: %lg     Max %lg".
std::string FormatImageStatistics(const CImageStats& stats);

// One line per zone 0..largest label with more than 2 pixels (with
// `positive_only`, negative values are left out), and its mean. Returns the
// number of zones reported; 0 when the image is not of the map's size.
int ZoneStatistics(const CVamasFile* file, int block, const std::vector<int>& labels, int width, int height,
                   std::vector<std::string>& lines, std::vector<double>& means, bool positive_only = true);

// The look-up colouring of the block's image (its active variable) by its
// "Image ZONE", "Image CZONE" and "Image LUT" lines: each value's level
// 0..255 between the image's extremes takes the colour of the last range
// whose bounds' levels hold it (its own grey without one), within the zones
// when the image has any (outside them its grey). One colour per pixel, and
// a line "LUT %d #Pixels %d: Mean: ..." per range of more than 2 pixels.
// False for fewer than 2 values or values that do not fill the grid.
bool CalculateLutStatistics(const CVamasFile* file, int block, std::vector<std::string>& texts,
                            std::vector<qx::COLORREF>& colours);

// "%Concentration" table of the zone means of the images (at least 2): per
// zone, each image's share of the zone's total in percent, then its zone
// line. Empty when the images do not report the same zones.
std::string ZoneQuantificationTable(const CVamasFile* file, const std::vector<int>& blocks,
                                    const std::vector<int>& labels, int width, int height);

// Replaces the block's comment by the lines of `text` (CR LF separated, at
// most 100; a trailing empty line is dropped).
void SetCommentFromText(CVamasBlock& block, const std::string& text);

}  // namespace images
