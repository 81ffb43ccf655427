// Maps from spectra measured at stage positions: the position of each
// spectrum is read from its comment lines in one of five instrument
// layouts, a pixel grid is laid over the points, and each distinct region
// or component name gets a map whose pixel nearest each point holds that
// point's quantity (intensity, position, FWHM or block index). The maps
// open as a new document "_image"; the source is only read.
#pragma once

#include "images/ImageFrame.h"

namespace images {

enum class PositionLayout { StageRadiusAngle, StageXY, BracketXY, PositionText, FoVPosition };

// A spectrum's place in map coordinates (millimetres for the layouts that
// give metres or micrometres); for the position-text layout also the pixel
// column and row (when the line gave them) and the scan-type marker.
struct CStagePoint {
    double x = 0.0;
    double y = 0.0;
    bool has_pixel = false;
    int column = 0;
    int row = 0;
    bool marker = false;
    // The block had a parenthesised position line; `marker` is that of the
    // last one (both set even when no position was read).
    bool parenthesised = false;
};

// A pixel grid of nx x ny over [xmin, xmin + width] x [ymin, ymin + height].
struct CMapGrid {
    int nx = 0;
    int ny = 0;
    double xmin = 0.0;
    double ymin = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// The range of the points of a map or mosaic: empty at first, grown by Add.
struct CMapRange {
    double xmin = 1e100;
    double xmax = -1e100;
    double ymin = 1e100;
    double ymax = -1e100;
    double width = 0.0;
    double height = 0.0;
    void Add(double x0, double x1, double y0, double y1);
    // Widens each side by 5 % of the extent; with `centre_thin` an extent of
    // zero becomes a tenth of the other, centred. False when the range is
    // empty or has no extent either way.
    bool Widen(bool centre_thin);
};

// The layout of a caller's mode: 2 radius-angle, 3 stage x y, 4 bracketed
// x y, 5 position text, 6..8 field-of-view position; false otherwise.
bool LayoutOfMode(int mode, PositionLayout& layout);

// The block's position in the layout; false when no comment line gives one
// or it is not a number (the position-text marker is still filled in).
bool ReadStagePosition(const CVamasBlock& block, PositionLayout layout, CStagePoint& point);

// A map block of nx x ny zero values (one variable "Intensity") from the
// template's source, technique and analyser mode: field of view (fov_x,
// fov_y), `comment` as its first comment line, the title as its sample
// identifier, 1 scan of 1 s. Null when its values cannot be had.
double* SetUpMapBlock(CVamasBlock& map, const CVamasBlock& tpl, int nx, int ny, double fov_x, double fov_y,
                      const std::string& comment, const std::string& title);

// The maps of the listed spectra by the caller's mode and default quantity
// (0 intensity, 1 position, 2 FWHM; a region or component may ask for
// another by its tag "position", "fwhm" or "block", an "SP2SP3" region for
// its FWHM). False with nothing opened when no position or no name is
// found, the grid is empty or above the size limit. Spectra that share a
// position paint the same pixel: intensities add while they exceed what is
// there, other quantities keep the largest.
bool CreatePositionMaps(int mode, int quantity, const CImageSource& source, const std::vector<int>& blocks);

}  // namespace images
